#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "graphics/font_store.h"

// A font's glyph atlas read back from GL, one alpha byte per texel, rows from the top.
inline std::vector<uint8_t> atlasTexels(const Font& font)
{
    std::vector<uint8_t> texels(static_cast<size_t>(font.atlasWidth) * font.atlasHeight);
    glBindTexture(GL_TEXTURE_2D, font.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}
