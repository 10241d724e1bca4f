#include "graphics/font_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/text_file.h"

namespace
{

const char* const definitionsPath = "data/defines/fonts.txt";
const char* const fontFolder = "data/fonts/";

// Only the printable ASCII range is rasterised; everything else draws nothing.
constexpr FT_ULong firstCode = 32;
constexpr FT_ULong lastCode = 127;
constexpr FT_Int32 loadFlags = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;
// The same load without rendering. FreeType still sets the slot's bitmap width, rows and
// bearings to those the monochrome rendering would give (checked against rendering for the
// game's faces at every size up to 1200 pixels), at a cost that does not grow with the size.
constexpr FT_Int32 outlineFlags = FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;

// One row of glyph bitmaps, each followed by a blank column.
struct AtlasSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Past this the 16-bit indices of a mesh would wrap and point back at its first quads.
constexpr size_t maxQuads = 16384;

const Glyph emptyGlyph {};

const Glyph& glyphOf(const Font& font, unsigned char code)
{
    return code < 128 ? font.glyphs[code] : emptyGlyph;
}

// The decimal number at the start of the piece, or false when there is none or it lies
// outside the sizes a font may have.
bool readPixelSize(const std::string& piece, int32_t& size)
{
    const char* start = piece.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value < minPixelSize || value > maxPixelSize)
        return false;
    size = static_cast<int32_t>(value);
    return true;
}

} // namespace

std::vector<FontDefinition> parseFontDefinitions(const char* text)
{
    std::vector<FontDefinition> definitions;
    for (const std::string& line : split(text, '\n')) {
        std::vector<std::string> pieces = split(trim(line), ':');
        if (pieces.size() < 3)
            continue;
        if (pieces[0] == "font") {
            FontDefinition definition;
            definition.name = pieces[1];
            definition.file = pieces[2];
            definition.hasFile = true;
            definitions.push_back(std::move(definition));
        } else if (pieces[0] == "size") {
            int32_t size = 0;
            if (!readPixelSize(pieces[2], size))
                continue;
            if (definitions.empty())
                definitions.emplace_back();
            definitions.back().sizes.push_back({ pieces[1], size });
        }
    }
    return definitions;
}

FontStore::FontStore(FontStore&& other) noexcept
    : library(std::exchange(other.library, nullptr))
    , fonts(std::move(other.fonts))
    , faceFiles(std::move(other.faceFiles))
{
}

FontStore& FontStore::operator=(FontStore&& other) noexcept
{
    std::swap(library, other.library);
    std::swap(fonts, other.fonts);
    std::swap(faceFiles, other.faceFiles);
    return *this;
}

FontStore::~FontStore()
{
    // Closes every face opened through it too.
    if (library)
        FT_Done_FreeType(library);
}

void FontStore::loadFonts()
{
    std::unique_ptr<char[]> text(readFile(definitionsPath));
    if (!text)
        return;
    std::vector<FontDefinition> definitions = parseFontDefinitions(text.get());
    text.reset();

    for (const FontDefinition& definition : definitions) {
        FT_Face face = nullptr;
        if (definition.hasFile) {
            face = openFace(fontFolder + definition.file);
        }
        for (const FontDefinition::Size& size : definition.sizes) {
            Font font;
            font.face = face;
            buildGlyphAtlas(size.pixelSize, font);
            // A later line with the same key wins; its predecessor's atlas is no longer drawn.
            std::string key = definition.name + "_" + size.label;
            auto found = fonts.find(key);
            if (found != fonts.end()) {
                glDeleteTextures(1, &found->second.texture);
                found->second = font;
            } else {
                fonts.emplace(std::move(key), font);
            }
        }
    }
}

FT_Face FontStore::openFace(const std::string& path)
{
    // FreeType would open the path itself and wait on a FIFO: the file is opened here, as a
    // regular file only, and FreeType gets its bytes.
    if (!library)
        return nullptr;
    std::FILE* file = openDataFile(path.c_str());
    if (!file)
        return nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    std::vector<FT_Byte> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    const bool read = length > 0 && std::fseek(file, 0, SEEK_SET) == 0
        && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);

    FT_Face face = nullptr;
    if (!read || FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        return nullptr;
    // Moving the vector keeps its buffer where the face reads it.
    faceFiles.push_back(std::move(bytes));
    return face;
}

TextMesh FontStore::buildTextMesh(const char* text, int32_t x, int32_t y, const std::string& fontName,
    const std::string& sizeLabel, const std::map<int32_t, glm::vec3>& colours) const
{
    TextMesh mesh;
    auto found = fonts.find(fontName + "_" + sizeLabel);
    if (found == fonts.end())
        return mesh;
    const Font& font = found->second;

    const float startX = static_cast<float>(x);
    float penX = startX;
    // In 64 bits: a size near the 32-bit limit would overflow the sum.
    float penY = static_cast<float>(static_cast<int64_t>(y) + font.pixelSize);
    const float atlasWidth = static_cast<float>(font.atlasWidth);
    const float atlasHeight = static_cast<float>(font.atlasHeight);
    glm::vec3 colour(1.0f, 1.0f, 1.0f);
    size_t quads = 0;
    // One allocation per array for the whole string, whatever part of it draws.
    const size_t length = std::strlen(text);
    mesh.vertices.reserve(28 * std::min(length, maxQuads));
    mesh.indices.reserve(6 * std::min(length, maxQuads));

    for (int32_t i = 0; text[i] != '\0'; ++i) {
        const Glyph& glyph = glyphOf(font, static_cast<unsigned char>(text[i]));
        float left = penX + glyph.bearingLeft;
        float top = penY - glyph.bearingTop;
        penX += glyph.advanceX;
        penY += glyph.advanceY;
        if (glyph.width == 0 || glyph.rows == 0 || quads == maxQuads)
            continue;

        auto entry = colours.find(i);
        if (entry != colours.end())
            colour = entry->second;

        float right = left + glyph.width;
        float bottom = top + glyph.rows;
        float u0 = glyph.u;
        float u1 = glyph.u + glyph.width / atlasWidth;
        float v1 = glyph.rows / atlasHeight;
        const float corners[4][4] = {
            { left, top, u0, 0.0f },
            { left, bottom, u0, v1 },
            { right, bottom, u1, v1 },
            { right, top, u1, 0.0f },
        };
        for (const auto& corner : corners) {
            mesh.vertices.insert(mesh.vertices.end(), corner, corner + 4);
            mesh.vertices.insert(mesh.vertices.end(), { colour.r, colour.g, colour.b });
        }
        uint16_t b = static_cast<uint16_t>(4 * quads);
        mesh.indices.insert(
            mesh.indices.end(), { b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b });
        ++quads;
    }

    mesh.width = penX - startX;
    mesh.texture = font.texture;
    return mesh;
}

int32_t FontStore::textWidth(
    const std::string& fontName, const std::string& sizeLabel, const std::string& text) const
{
    auto found = fonts.find(fontName + "_" + sizeLabel);
    if (found == fonts.end())
        return 0;
    float sum = 0;
    for (char c : text)
        sum += glyphOf(found->second, static_cast<unsigned char>(c)).advanceX;
    return static_cast<int32_t>(sum);
}

void expandMonoBitmap(
    const unsigned char* buffer, int pitch, unsigned width, unsigned rows, std::vector<uint8_t>& out)
{
    out.assign(static_cast<size_t>(width) * rows, 0);
    // A blank's bitmap is empty and may have no buffer at all.
    if (out.empty())
        return;
    const size_t stride = static_cast<size_t>(std::abs(pitch));
    for (unsigned j = 0; j < rows; ++j) {
        const unsigned char* row = buffer + j * stride;
        for (unsigned k = 0; k < width; ++k) {
            if (row[k / 8] & (0x80 >> (k % 8)))
                out[static_cast<size_t>(j) * width + k] = 255;
        }
    }
}

namespace
{

// The atlas that the characters which load with these flags would fill.
AtlasSize measureAtlas(FT_Face face, FT_Int32 flags)
{
    AtlasSize size;
    for (FT_ULong code = firstCode; face && code <= lastCode; ++code) {
        if (FT_Load_Char(face, code, flags) != 0)
            continue;
        size.width += face->glyph->bitmap.width + 1;
        size.height = std::max<uint32_t>(size.height, face->glyph->bitmap.rows);
    }
    return size;
}

// A new GL_ALPHA texture of the size, bound, filled from texels (or left undefined by null).
GLuint createAtlasTexture(uint32_t width, uint32_t height, const void* texels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Glyph rows are tightly packed bytes; left in force for every later upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
        GL_ALPHA, GL_UNSIGNED_BYTE, texels);
    return texture;
}

// The record of the glyph in the slot, whose bitmap starts at the atlas column.
Glyph glyphRecord(const FT_GlyphSlotRec& slot, uint32_t column, uint32_t atlasWidth)
{
    Glyph glyph;
    glyph.advanceX = static_cast<float>(slot.advance.x >> 6);
    glyph.advanceY = static_cast<float>(slot.advance.y >> 6);
    glyph.bearingLeft = static_cast<float>(slot.bitmap_left);
    glyph.bearingTop = static_cast<float>(slot.bitmap_top);
    glyph.width = static_cast<float>(slot.bitmap.width);
    glyph.rows = static_cast<float>(slot.bitmap.rows);
    glyph.u = static_cast<float>(column) / static_cast<float>(atlasWidth);
    return glyph;
}

// Glyph records only, from the outlines, for an atlas too big to exist (so the face is set);
// the texture is one clear texel. An empty (0 x 0) texture would not do: sampling an incomplete texture gives
// opaque black, so every quad would show as a box. Nothing is rasterised, whatever the size.
void buildUnrasterisedAtlas(const AtlasSize& size, Font& font)
{
    FT_Face face = font.face;
    font.atlasWidth = size.width;
    font.atlasHeight = size.height;
    const uint8_t clear = 0;
    font.texture = createAtlasTexture(1, 1, &clear);
    uint32_t column = 0;
    for (FT_ULong code = firstCode; code <= lastCode; ++code) {
        if (FT_Load_Char(face, code, outlineFlags) != 0)
            continue;
        font.glyphs[code] = glyphRecord(*face->glyph, column, size.width);
        column += face->glyph->bitmap.width + 1;
    }
}

} // namespace

void buildGlyphAtlas(int32_t pixelSize, Font& font)
{
    FT_Face face = font.face;
    if (face)
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    font.pixelSize = static_cast<uint32_t>(pixelSize);

    // Whether the atlas fits the driver's textures is known from the outlines alone. Past
    // that nothing is rendered: at 32768 pixels one pass over DejaVu's glyphs takes minutes,
    // and a single glyph's expanded texels near a gigabyte.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const uint32_t limit = static_cast<uint32_t>(std::max(maxTextureSize, 0));
    const AtlasSize outlines = measureAtlas(face, outlineFlags);
    if (outlines.width > limit || outlines.height > limit) {
        buildUnrasterisedAtlas(outlines, font);
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }

    // Rendered sizes: a character whose rendering fails takes no column.
    const AtlasSize size = measureAtlas(face, loadFlags);
    font.atlasWidth = size.width;
    font.atlasHeight = size.height;
    font.texture = createAtlasTexture(size.width, size.height, nullptr);

    std::vector<uint8_t> texels;
    uint32_t column = 0;
    for (FT_ULong code = firstCode; face && code <= lastCode; ++code) {
        if (FT_Load_Char(face, code, loadFlags) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        expandMonoBitmap(bitmap.buffer, bitmap.pitch, bitmap.width, bitmap.rows, texels);
        glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(column), 0, static_cast<GLsizei>(bitmap.width),
            static_cast<GLsizei>(bitmap.rows), GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
        font.glyphs[code] = glyphRecord(*slot, column, size.width);
        column += bitmap.width + 1;
    }

    glBindTexture(GL_TEXTURE_2D, 0);
}
