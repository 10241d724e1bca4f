#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/glm.hpp>

#include "graphics/instance.h"

// The metrics of one rasterised character, in whole pixels; all zero for a character that
// was not rasterised (codes 0 to 31, a failed load).
struct Glyph {
    float advanceX = 0; // pen movement, rounded towards minus infinity
    float advanceY = 0; // 0 for horizontal text
    float bearingLeft = 0; // pen to the bitmap's left column
    float bearingTop = 0; // baseline up to the bitmap's top row
    float width = 0; // bitmap size
    float rows = 0;
    float u = 0; // the glyph's first atlas column / atlas width
};

// One font at one pixel size: the characters 32 to 127 side by side in a single-row GL_ALPHA
// atlas, each bitmap's top row on atlas row 0 and one blank column after each.
struct Font {
    FT_Face face = nullptr; // shared by every size of one "font" line; null when it did not open
    uint32_t pixelSize = 0; // nominal height; a text line's baseline lies this far below its top
    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;
    GLuint texture = 0;
    Glyph glyphs[128] = {}; // by character code
};

// Sizes a "size" line may ask for, in pixels: every positive size of 32 bits. Anything else
// skips the line. FreeType scales no face beyond 65535 pixels: a larger size gets the glyphs
// of 65535, though the text's baseline still lies the size asked for below its top.
constexpr int32_t minPixelSize = 1;
constexpr int32_t maxPixelSize = std::numeric_limits<int32_t>::max();

// One "font" line of the definition file and the "size" lines that follow it. A "size" line
// before any "font" line belongs to an entry with an empty name and no file.
struct FontDefinition {
    std::string name;
    std::string file; // below "data/fonts/"
    bool hasFile = false;
    struct Size {
        std::string label;
        int32_t pixelSize;
    };
    std::vector<Size> sizes;
};

// Reads the text of a font definition file into its entries, in file order.
std::vector<FontDefinition> parseFontDefinitions(const char* text);

// Every font the game draws with, built once at start-up, keyed by name + "_" + size label.
// It owns the FreeType library, which closes every face with it; so it moves but never copies.
struct FontStore final {
    FT_Library library = nullptr;
    std::map<std::string, Font> fonts;
    // The bytes of every open face's file. FreeType reads a face from them for as long as the
    // face lives, so they go only after the library, at the end of the run.
    std::vector<std::vector<FT_Byte>> faceFiles;

    FontStore() = default;
    FontStore(FontStore&& other) noexcept;
    FontStore& operator=(FontStore&& other) noexcept;
    FontStore(const FontStore&) = delete;
    FontStore& operator=(const FontStore&) = delete;
    ~FontStore();

    // Reads "data/defines/fonts.txt" and builds every font it lists. Needs the GL context.
    void loadFonts();

    // The face of the font file at the path, face index 0, or null when the file is not a
    // regular file or FreeType cannot read it.
    FT_Face openFace(const std::string& path);

    // The mesh of a NUL-terminated text whose line has its top-left at (x, y) in screen units.
    // colours maps a byte index to the colour used from that character on; an entry counts
    // only when the character at its index draws a quad. White until the first entry applies.
    TextMesh buildTextMesh(const char* text, int32_t x, int32_t y, const std::string& fontName,
        const std::string& sizeLabel, const std::map<int32_t, glm::vec3>& colours) const;

    // The sum of the text's advances in whole units; 0 for a font the store does not hold.
    int32_t textWidth(
        const std::string& fontName, const std::string& sizeLabel, const std::string& text) const;
};

// Rasterises the characters 32 to 127 of font.face (which may be null: no glyphs) at the
// pixel size into a new atlas texture, and fills the font's sizes and glyph records. An atlas
// wider or taller than GL_MAX_TEXTURE_SIZE is not rasterised: the glyph records are filled
// all the same, so text measures right, but the texture holds one clear texel and text in
// the font draws nothing. Needs the GL context.
void buildGlyphAtlas(int32_t pixelSize, Font& font);

// Expands a 1-bit, most significant bit first bitmap into width x rows bytes of 0 or 255,
// row by row from the top. Row j starts |pitch| x j bytes into the buffer, whatever the
// pitch's sign.
void expandMonoBitmap(
    const unsigned char* buffer, int pitch, unsigned width, unsigned rows, std::vector<uint8_t>& out);
