#pragma once

#include "graphics/font_store.h"
#include "graphics/texture_cache.h"

// The one resource object: every decoded image (uploaded together as one texture array) and
// every font with its glyph atlas.
struct Assets {
    TextureCache textureCache;
    FontStore fontStore;

    // Starts FreeType and builds every font of "data/defines/fonts.txt".
    void init();
    // Deletes the glyph atlases; needs the GL context. A second release deletes nothing.
    void release();
};

extern Assets assets;
