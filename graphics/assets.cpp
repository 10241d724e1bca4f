#include "graphics/assets.h"

Assets::~Assets()
{
    release();
}

void Assets::init()
{
    textureCache = TextureCache();
    textureCache.limits = queryTextureLimits();
    FT_Init_FreeType(&fontStore.library);
    fontStore.fonts.clear();
    fontStore.loadFonts();
}

void Assets::release()
{
    // Only names that exist are deleted: the release at the end of the process runs after the
    // GL context is gone and must make no GL call.
    for (auto& [key, font] : fontStore.fonts) {
        if (font.texture != 0) {
            glDeleteTextures(1, &font.texture);
            font.texture = 0;
        }
    }
}
