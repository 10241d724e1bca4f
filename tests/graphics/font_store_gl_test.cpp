// Glyph atlases built from real faces on Mesa, read back from the GL textures.
#include "graphics/font_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "tests/graphics/atlas_texels.h"
#include "tests/graphics/data_tree.h"
#include "tests/graphics/test_window.h"

namespace
{

const char* const sansFile = "data/fonts/DejaVuSans-Bold.ttf";
constexpr FT_Int32 monoFlags = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;

// A FreeType library of the test's own, closed with it.
struct Library {
    FT_Library handle = nullptr;
    // FT_Init_FreeType's result is not checked here; FT_Done_FreeType in the destructor also
    // discards every face opened from this library, which is why the tests never call
    // FT_Done_Face.
    Library() { FT_Init_FreeType(&handle); }
    ~Library() { FT_Done_FreeType(handle); }
};

// Reads one pixel of a monochrome FreeType bitmap, where each row packs eight pixels per byte with
// the leftmost pixel in the top bit. For example, column 10 is in byte 1, shifted right by 7 - 2 =
// 5.
bool bitSet(const FT_Bitmap& bitmap, unsigned row, unsigned column)
{
    // Rows are taken in buffer order with a stride of |pitch|, so a negative pitch does not
    // reverse the row order here.
    const unsigned char* line = bitmap.buffer + row * static_cast<unsigned>(std::abs(bitmap.pitch));
    return (line[column / 8] >> (7 - column % 8)) & 1;
}

// An atlas as its definition gives it, from FreeType's own rendering of the face at a size.
struct RenderedAtlas {
    uint32_t width = 0, height = 0;
    Glyph glyphs[128] = {};
};

// Uses two passes because u needs the finished atlas width. The first pass lays the glyphs out
// left to right, each followed by one blank column, and takes the tallest bitmap as the height.
// The second pass fills the records. For example, widths 3 and 5 give columns 0 and 4, an atlas 10
// wide, and a u of 0.4 for the second glyph.
RenderedAtlas renderAtlas(FT_Face face, int32_t size)
{
    RenderedAtlas atlas;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    uint32_t columns[128] = {};
    for (int code = 32; code <= 127; ++code) {
        // A code that fails to load gets no column and keeps its zeroed record.
        if (FT_Load_Char(face, code, monoFlags) != 0)
            continue;
        columns[code] = atlas.width;
        atlas.width += face->glyph->bitmap.width + 1;
        atlas.height = std::max<uint32_t>(atlas.height, face->glyph->bitmap.rows);
    }
    for (int code = 32; code <= 127; ++code) {
        if (FT_Load_Char(face, code, monoFlags) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        // Advances are in 26.6 fixed point, so the shift by 6 turns them into whole pixels.
        atlas.glyphs[code]
            = { static_cast<float>(slot->advance.x >> 6), static_cast<float>(slot->advance.y >> 6),
                  static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top),
                  static_cast<float>(slot->bitmap.width), static_cast<float>(slot->bitmap.rows),
                  static_cast<float>(columns[code]) / static_cast<float>(atlas.width) };
    }
    return atlas;
}

// The text's width at the size from the glyphs' advances, loaded without rendering.
int32_t advancesOf(FT_Face face, int32_t size, const std::string& text)
{
    // FT_LOAD_RENDER is cleared, so each glyph is loaded for its metrics only. This keeps huge
    // sizes affordable, since no bitmap is rasterised.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    int32_t width = 0;
    for (char c : text)
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), monoFlags & ~FT_LOAD_RENDER) == 0)
            width += static_cast<int32_t>(face->glyph->advance.x >> 6);
    return width;
}

void expectZeroGlyph(const Glyph& g, int code)
{
    EXPECT_EQ(g.advanceX, 0) << code;
    EXPECT_EQ(g.width, 0) << code;
    EXPECT_EQ(g.rows, 0) << code;
    EXPECT_EQ(g.bearingTop, 0) << code;
    EXPECT_EQ(g.u, 0) << code;
}

// Checks the atlas built from the sans face at 16 pixels against FreeType's own rendering. It
// compares every glyph record and every texel inside each glyph's cell, and requires the codes
// below 32 to stay zero.
TEST(GlyphAtlas, HoldsEveryGlyphInCodeOrderWithOneBlankColumnAfterEach)
{
    Library library;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library.handle, sansFile, 0, &face), 0);
    Font font;
    font.face = face;
    buildGlyphAtlas(16, font);
    EXPECT_EQ(font.pixelSize, 16u);
    ASSERT_NE(font.texture, 0u);
    const std::vector<uint8_t> texels = atlasTexels(font);

    // Walk the face the way an atlas reader would: each glyph's bitmap from its own column.
    uint32_t column = 0, height = 0;
    for (int code = 32; code <= 127; ++code) {
        // Every printable code must load, so the column sum below covers all 96 glyphs.
        ASSERT_EQ(FT_Load_Char(face, code, monoFlags), 0) << code;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const Glyph& g = font.glyphs[code];
        EXPECT_EQ(g.width, bitmap.width) << code;
        EXPECT_EQ(g.rows, bitmap.rows) << code;
        EXPECT_EQ(g.advanceX, slot->advance.x >> 6) << code;
        EXPECT_EQ(g.advanceY, 0) << code;
        EXPECT_EQ(g.bearingLeft, slot->bitmap_left) << code;
        EXPECT_EQ(g.bearingTop, slot->bitmap_top) << code;
        EXPECT_EQ(g.u, static_cast<float>(column) / static_cast<float>(font.atlasWidth)) << code;
        // Row r of the texture starts at r * atlasWidth, and the glyph's cell starts at its
        // column. A set bit must be 255 and a clear bit 0.
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned k = 0; k < bitmap.width; ++k)
                ASSERT_EQ(texels[row * font.atlasWidth + column + k], bitSet(bitmap, row, k) ? 255 : 0)
                    << "code " << code << " row " << row << " column " << k;
        // One blank column follows each glyph, matching the layout that renderAtlas reproduces.
        column += bitmap.width + 1;
        height = std::max<uint32_t>(height, bitmap.rows);
    }
    EXPECT_EQ(font.atlasWidth, column);
    EXPECT_EQ(font.atlasHeight, height);
    // The space has no bitmap, but it must still move the pen.
    EXPECT_GT(font.glyphs[' '].advanceX, 0);
    for (int code = 0; code < 32; ++code)
        expectZeroGlyph(font.glyphs[code], code);
    glDeleteTextures(1, &font.texture);
}

// Each loaded glyph's own texels, in code order: the atlas's other texels are undefined.
std::vector<uint8_t> glyphTexels(const Font& font)
{
    const std::vector<uint8_t> atlas = atlasTexels(font);
    std::vector<uint8_t> texels;
    for (const Glyph& g : font.glyphs) {
        // Adding 0.5 rounds the float u back to the integer column it was derived from.
        const size_t column = static_cast<size_t>(g.u * static_cast<float>(font.atlasWidth) + 0.5f);
        // Only cells inside each glyph's width and rows are copied, so padding columns and the
        // rows below shorter glyphs are never compared. Empty glyphs add nothing.
        for (size_t row = 0; row < static_cast<size_t>(g.rows); ++row)
            for (size_t k = 0; k < static_cast<size_t>(g.width); ++k)
                texels.push_back(atlas[row * font.atlasWidth + column + k]);
    }
    return texels;
}

// Every font defined in fonts.txt is built twice: once by the store, once from a face opened by
// path. Both the glyph records and the glyph texels must match.
TEST(GlyphAtlas, GameFontsReadFromTheirBytesMatchFacesOpenedByPath)
{
    // The store hands FreeType the font file's bytes; nothing of an atlas may differ from what
    // a face that FreeType opened from the path itself gives.
    FontStore store;
    // The store needs its FreeType library in place before loadFonts runs.
    FT_Init_FreeType(&store.library);
    store.loadFonts();
    std::unique_ptr<char[]> text(readFile("data/defines/fonts.txt"));
    ASSERT_NE(text, nullptr);
    Library library;
    size_t compared = 0;
    for (const FontDefinition& definition : parseFontDefinitions(text.get())) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library.handle, ("data/fonts/" + definition.file).c_str(), 0, &face), 0);
        for (const FontDefinition::Size& size : definition.sizes) {
            const std::string key = definition.name + "_" + size.label;
            Font byPath;
            byPath.face = face;
            buildGlyphAtlas(size.pixelSize, byPath);
            // at() fails the test with an exception if the store skipped a size that the parser
            // returned.
            const Font& loaded = store.fonts.at(key);
            EXPECT_EQ(loaded.atlasWidth, byPath.atlasWidth) << key;
            EXPECT_EQ(loaded.atlasHeight, byPath.atlasHeight) << key;
            // The records are compared byte for byte, so even differences in float bits count.
            EXPECT_EQ(std::memcmp(loaded.glyphs, byPath.glyphs, sizeof byPath.glyphs), 0) << key;
            EXPECT_EQ(glyphTexels(loaded), glyphTexels(byPath)) << key;
            glDeleteTextures(1, &byPath.texture);
            ++compared;
        }
    }
    // Each key seen above is counted once, so the store can hold no font that the definitions do
    // not produce.
    EXPECT_EQ(compared, store.fonts.size());
    for (auto& [key, font] : store.fonts)
        glDeleteTextures(1, &font.texture);
}

// Without a face, the atlas still gets a texture name but no size, and every glyph record stays
// zero.
TEST(GlyphAtlas, WithoutAFaceIsEmpty)
{
    Font font;
    buildGlyphAtlas(12, font);
    EXPECT_NE(font.texture, 0u);
    EXPECT_EQ(font.pixelSize, 12u);
    EXPECT_EQ(font.atlasWidth, 0u);
    EXPECT_EQ(font.atlasHeight, 0u);
    for (int code = 0; code < 128; ++code)
        expectZeroGlyph(font.glyphs[code], code);
    glDeleteTextures(1, &font.texture);
}

// A store loaded from a definition file in a data tree of its own, with the sans face.
class LoadFonts : public testing::Test
{
protected:
    // Builds a private data tree holding only the sans face and, unless the text is empty, a
    // fonts.txt. It then loads the store from that tree.
    void load(const std::string& definitions)
    {
        std::filesystem::create_directories(tree.root / "data" / "defines");
        std::filesystem::create_directories(tree.root / "data" / "fonts");
        std::filesystem::copy_file(tree.previous / sansFile, tree.root / sansFile);
        // An empty string writes no fonts.txt at all, which is the case
        // WithoutADefinitionFileThereAreNoFonts checks.
        if (!definitions.empty())
            std::ofstream(tree.root / "data" / "defines" / "fonts.txt", std::ios::binary) << definitions;
        FT_Init_FreeType(&store.library);
        store.loadFonts();
    }

    // Every font holds a texture name, even one whose face did not open, so all of them are
    // deleted.
    void TearDown() override
    {
        for (auto& [key, font] : store.fonts)
            glDeleteTextures(1, &font.texture);
    }

    DataTree tree;
    FontStore store;
};

// Checks which font each size line attaches to, and how a font whose file is missing behaves when
// measured and drawn.
TEST_F(LoadFonts, FollowsTheNearestFontLine)
{
    load("size:early:10\r\n"
         "font:gone:missing.ttf\r\n"
         "size:small:12\r\n"
         "font:sans\r\n" // ignored: gone stays current
         "size:mid:14\r\n"
         "font:sans:DejaVuSans-Bold.ttf\r\n"
         "size:big:16\r\n"
         "size:big:20\r\n" // the later one stays
         "size:zero:0\r\n"); // skipped
    std::vector<std::string> keys;
    for (const auto& [key, font] : store.fonts)
        keys.push_back(key);
    // Keys come out in sorted order. A size before any font line has an empty name, hence
    // "_early". "zero" is absent because a size of 0 is skipped, and only one "big" entry remains.
    EXPECT_EQ(keys, (std::vector<std::string> { "_early", "gone_mid", "gone_small", "sans_big" }));

    for (const char* name : { "_early", "gone_mid", "gone_small" }) {
        const Font& font = store.fonts.at(name);
        EXPECT_EQ(font.face, nullptr) << name;
        EXPECT_EQ(font.atlasWidth, 0u) << name;
        // The key is split at its first underscore, so "_early" looks up the empty font name with
        // the label "early".
        const std::string fontName = std::string(name).substr(0, std::string(name).find('_'));
        const std::string label = std::string(name).substr(std::string(name).find('_') + 1);
        EXPECT_EQ(store.textWidth(fontName, label, "Hello"), 0) << name;
        EXPECT_TRUE(store.buildTextMesh("Hello", 0, 0, fontName, label, {}).vertices.empty()) << name;
    }
    const Font& big = store.fonts.at("sans_big");
    EXPECT_NE(big.face, nullptr);
    EXPECT_EQ(big.pixelSize, 20u);
    EXPECT_GT(store.textWidth("sans", "big", "Hello"), 0);
    // The measured width must equal the width of the mesh drawn at an arbitrary position.
    EXPECT_EQ(store.textWidth("sans", "big", "Hello"),
        static_cast<int32_t>(store.buildTextMesh("Hello", 3, 4, "sans", "big", {}).width));
}

TEST_F(LoadFonts, SpecialFilesReadAsFontFilesThatCannotBeOpened)
{
    // FreeType opening the FIFO by its name would wait for a writer that never comes; the
    // test's time limit ends such a hang.
    std::filesystem::create_directories(tree.root / "data" / "fonts" / "folder.ttf");
    // The FIFO and the directory both carry a .ttf name, so only their kind of file separates them
    // from the good font. The sans line shows that loading continues past them.
    ASSERT_EQ(mkfifo((tree.root / "data" / "fonts" / "fifo.ttf").c_str(), 0600), 0);
    load("font:fifo:fifo.ttf\nsize:s:12\n"
         "font:folder:folder.ttf\nsize:s:12\n"
         "font:sans:DejaVuSans-Bold.ttf\nsize:s:12\n");
    for (const char* name : { "fifo", "folder" }) {
        const Font& font = store.fonts.at(std::string(name) + "_s");
        EXPECT_EQ(font.face, nullptr) << name;
        EXPECT_EQ(font.atlasWidth, 0u) << name;
        EXPECT_EQ(store.textWidth(name, "s", "Hello"), 0) << name;
    }
    EXPECT_GT(store.textWidth("sans", "s", "Hello"), 0);
}

TEST_F(LoadFonts, EverySizeKeepsItsGlyphsAndAnAtlasTooBigForTheDriverDrawsNothing)
{
    // The driver's own texture limit decides which sizes can have an atlas, so the expected
    // outcome of each case is computed, not fixed.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const uint32_t limit = static_cast<uint32_t>(maxTextureSize);
    Library library;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library.handle, (tree.previous / sansFile).c_str(), 0, &face), 0);
    auto fits = [&](int32_t size) {
        const RenderedAtlas atlas = renderAtlas(face, size);
        return atlas.width <= limit && atlas.height <= limit;
    };
    // The driver's limit case: the largest size whose atlas it takes.
    int32_t fitting = 1;
    // Searches upward from 1, one size at a time, for the last size whose rendered atlas fits.
    while (fits(fitting + 1))
        ++fitting;

    struct Case {
        std::string label;
        int32_t size;
        bool rasterised;
    } cases[] = {
        { "a", 256, fits(256) },
        { "b", 257, fits(257) },
        { "c", 300, fits(300) },
        { "fitting", fitting, true },
        { "over", fitting + 1, false },
        // FreeType scales these as 65535 pixels, rows taller than any driver's textures.
        { "hostile", 2000000000, false },
        { "largest", 2147483647, false },
    };
    std::string definitions = "font:sans:DejaVuSans-Bold.ttf\n";
    for (const Case& c : cases)
        definitions += "size:" + c.label + ":" + std::to_string(c.size) + "\n";
    load(definitions);
    tree.copyShaders();
    renderer = Renderer();
    renderer.init();

    const std::string text = "Hello";
    for (const Case& c : cases) {
        ASSERT_EQ(store.fonts.count("sans_" + c.label), 1u) << c.size;
        const Font& font = store.fonts.at("sans_" + c.label);
        EXPECT_EQ(font.pixelSize, static_cast<uint32_t>(c.size));
        // Widths come from the glyph advances, so even a font with no drawable atlas must measure
        // the same as FreeType's unrendered load, and more than zero.
        EXPECT_EQ(store.textWidth("sans", c.label, text), advancesOf(face, c.size, text)) << c.size;
        EXPECT_GT(store.textWidth("sans", c.label, text), 0) << c.size;
        // An atlas that fits the limit is exactly the case that draws.
        EXPECT_EQ(font.atlasWidth <= limit && font.atlasHeight <= limit, c.rasterised) << c.size;
        // Sizes above fitting + 1 include the two near the 32-bit limit. Rendering those here
        // would cost far more than the check is worth.
        if (c.size <= fitting + 1) { // cheap enough to render here
            const RenderedAtlas rendered = renderAtlas(face, c.size);
            EXPECT_EQ(font.atlasWidth, rendered.width) << c.size;
            EXPECT_EQ(font.atlasHeight, rendered.height) << c.size;
            EXPECT_EQ(std::memcmp(font.glyphs, rendered.glyphs, sizeof rendered.glyphs), 0) << c.size;
        }

        // Drawn with the H's left edge at x 10 and the baseline at y 300, so the H crosses the
        // view whatever the size.
        const int32_t left = 10 - static_cast<int32_t>(font.glyphs['H'].bearingLeft);
        // The subtraction is done in 64 bits. For 2147483647 the result, -2147483347, still fits
        // in 32 bits, and it puts the baseline at top plus the pixel size, which is 300.
        const int32_t top = static_cast<int32_t>(300 - static_cast<int64_t>(c.size));
        renderer.queueText(store.buildTextMesh(text.c_str(), left, top, "sans", c.label, {}));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.flush();
        // The picture is read before the swap, while the back buffer still holds this frame.
        const Picture picture = Picture::read();
        glfwSwapBuffers(TestWindow::window);
        const std::array<int, 4> lit = picture.boxOf({ 255, 255, 255 });
        // lit[2] >= lit[0] is taken as at least one white pixel found. It must hold exactly for
        // the sizes that are rasterised.
        EXPECT_EQ(lit[2] >= lit[0], c.rasterised) << c.size << " drew white pixels";
    }
    renderer.release();
}

TEST_F(LoadFonts, WithoutADefinitionFileThereAreNoFonts)
{
    load("");
    EXPECT_TRUE(store.fonts.empty());
}

// Works on the global assets. It resets them first, so the image planted just before must be gone
// after init, and it resets them again at the end so later tests start fresh.
TEST(Assets, InitBuildsTheGameFontsAndReleaseDeletesTheirAtlases)
{
    assets.textureCache.images["left over.png"] = Image();
    assets = Assets();
    assets.init();
    EXPECT_TRUE(assets.textureCache.images.empty());
    ASSERT_NE(assets.fontStore.library, nullptr);

    // The title and the menu items fit the view and the menu's line spacing.
    struct Case {
        const char* name;
        const char* label;
        const char* widest;
        int32_t maxWidth;
        uint32_t maxSize;
    } cases[] = {
        { "reliquiae", "huge", "VESKARIN", 640, 96 },
        { "pentagram", "large", "Close", 320, 32 },
        { "pentagram", "default", "Waking up in 5...", 636, 32 },
    };
    std::vector<GLuint> textures;
    for (const Case& c : cases) {
        const std::string key = std::string(c.name) + "_" + c.label;
        ASSERT_EQ(assets.fontStore.fonts.count(key), 1u) << key;
        const Font& font = assets.fontStore.fonts.at(key);
        EXPECT_NE(font.face, nullptr) << key;
        // pixelSize and the widest string's width bound how big each game font may be.
        EXPECT_LE(font.pixelSize, c.maxSize) << key;
        const int32_t width = assets.fontStore.textWidth(c.name, c.label, c.widest);
        EXPECT_GT(width, 0) << key;
        EXPECT_LE(width, c.maxWidth) << key;
        EXPECT_TRUE(glIsTexture(font.texture)) << key;
        textures.push_back(font.texture);
    }

    // release must zero each font's texture name and delete the GL texture. The names were saved
    // first so that glIsTexture can confirm the deletion.
    assets.release();
    for (const auto& [key, font] : assets.fontStore.fonts)
        EXPECT_EQ(font.texture, 0u) << key;
    for (GLuint texture : textures)
        EXPECT_FALSE(glIsTexture(texture));
    // A second release must tolerate the zeroed names.
    assets.release(); // nothing left to delete
    assets = Assets();
}

} // namespace

// Registered before gtest's own main runs the tests.
testing::Environment* const window = testing::AddGlobalTestEnvironment(new TestWindow());
