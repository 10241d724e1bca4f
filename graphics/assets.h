#pragma once

#include "graphics/font_store.h"
#include "graphics/texture_cache.h"

// The one resource object: every decoded image (uploaded together as one texture array) and
// every font with its glyph atlas.
struct Assets {
    TextureCache textureCache;
    FontStore fontStore;

    Assets() = default;
    // Both members own what they hold (pixels, atlases, the FreeType library): resetting the
    // global from a fresh record moves, nothing is ever copied.
    Assets(Assets&&) = default;
    Assets& operator=(Assets&&) = default;
    // Deletes the atlases that are left, then frees the fonts and the images.
    ~Assets();

    // Empties the texture cache and gives it the GL context's limits, then starts FreeType and
    // builds every font of "data/defines/fonts.txt". Needs the GL context.
    void init();
    // Deletes the glyph atlases; needs the GL context. A second release deletes nothing.
    void release();
};

extern Assets assets;
