// The font store's logic without a GL context: bitmap expansion, the definition parser, text
// meshes and widths built from hand-made glyph records.
#include "graphics/font_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

TEST(ExpandMonoBitmap, SetBitsBecomeOpaqueTexels)
{
    struct Case {
        const char* name;
        Bytes buffer;
        int pitch;
        unsigned width, rows;
        Bytes texels;
    } cases[] = {
        { "first bits of a byte", { 0xA0 }, 1, 3, 1, { 255, 0, 255 } },
        { "a row across two bytes", { 0x80, 0x80 }, 2, 9, 1, { 255, 0, 0, 0, 0, 0, 0, 0, 255 } },
        // Bits past the width and padding bytes past the row are not read as texels.
        { "padded rows", { 0xC1, 0xFF, 0x40, 0x00 }, 2, 2, 2, { 255, 255, 0, 255 } },
        // Row 0 is still the first row in the buffer; only the stride is |pitch|.
        { "negative pitch", { 0x80, 0x00, 0x40, 0x00 }, -2, 2, 2, { 255, 0, 0, 255 } },
        { "blank", {}, 0, 0, 0, {} },
    };
    for (const Case& c : cases) {
        Bytes out = { 1, 2, 3 }; // left over from the previous glyph
        expandMonoBitmap(c.buffer.empty() ? nullptr : c.buffer.data(), c.pitch, c.width, c.rows, out);
        EXPECT_EQ(out, c.texels) << c.name;
    }
}

struct SizeLine {
    std::string label;
    int32_t pixelSize;
    bool operator==(const SizeLine& o) const { return label == o.label && pixelSize == o.pixelSize; }
};

struct Entry {
    std::string name, file;
    bool hasFile;
    std::vector<SizeLine> sizes;
    bool operator==(const Entry& o) const
    {
        return name == o.name && file == o.file && hasFile == o.hasFile && sizes == o.sizes;
    }
};

std::vector<Entry> parse(const char* text)
{
    std::vector<Entry> entries;
    for (const FontDefinition& d : parseFontDefinitions(text)) {
        Entry e { d.name, d.file, d.hasFile, {} };
        for (const FontDefinition::Size& s : d.sizes)
            e.sizes.push_back({ s.label, s.pixelSize });
        entries.push_back(e);
    }
    return entries;
}

TEST(ParseFontDefinitions, ReadsFontAndSizeLines)
{
    const char* text = "size:early:10\r\n" // before any font: no name, no file
                       "font:pentagram:a.ttf\r\n"
                       "  size:default:12  \r\n"
                       "font:lonely\r\n" // two pieces: ignored, pentagram stays current
                       "size:large:16:extra\n" // pieces past the third are ignored
                       "Size:x:9\n" // keys are case-sensitive
                       "\n"
                       "comment line\n"
                       "font:reliquiae:b.ttf\n"
                       "size:huge:44\n"
                       "size:huge:40";
    const std::vector<Entry> expected = {
        { "", "", false, { { "early", 10 } } },
        { "pentagram", "a.ttf", true, { { "default", 12 }, { "large", 16 } } },
        { "reliquiae", "b.ttf", true, { { "huge", 44 }, { "huge", 40 } } },
    };
    EXPECT_EQ(parse(text), expected);
}

TEST(ParseFontDefinitions, PiecesAreNotTrimmed)
{
    const std::vector<Entry> expected = { { " sans ", " a.ttf", true, { { "big ", 20 } } } };
    EXPECT_EQ(parse("font: sans : a.ttf\nsize:big : 20"), expected);
}

TEST(ParseFontDefinitions, SizeLinesWithoutAUsablePixelSizeAreSkipped)
{
    struct Case {
        const char* piece;
        int32_t size; // 0: the line is skipped
    } cases[] = {
        { "", 0 },
        { "abc", 0 },
        { "0", 0 },
        { "-12", 0 },
        { "2147483648", 0 }, // past 32 bits
        { "4294967308", 0 },
        { "99999999999999999999", 0 },
        { "1", 1 },
        { "256", 256 },
        { "257", 257 },
        { "2147483647", 2147483647 },
        { "12px", 12 },
        { "+14", 14 },
        { "2.000000", 2 },
    };
    for (const Case& c : cases) {
        std::string text = std::string("font:f:f.ttf\nsize:s:") + c.piece;
        std::vector<Entry> expected = { { "f", "f.ttf", true, {} } };
        if (c.size != 0)
            expected[0].sizes.push_back({ "s", c.size });
        EXPECT_EQ(parse(text.c_str()), expected) << "third piece '" << c.piece << "'";
    }
}

// A 32-pixel font of three glyphs in a 30 x 20 atlas.
class TextMeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Font font;
        font.pixelSize = 32;
        font.atlasWidth = 30;
        font.atlasHeight = 20;
        font.texture = 7;
        font.glyphs['A'] = { 8, 0, 1, 20, 5, 10, 0 };
        font.glyphs['B'] = { 9, 0, -1, 12, 7, 12, 6.0f / 30 };
        font.glyphs[' '] = { 4, 0, 0, 0, 0, 0, 14.0f / 30 };
        store.fonts["f_default"] = font;
        Font empty; // its file did not open
        empty.texture = 9;
        store.fonts["missing_default"] = empty;
    }

    TextMesh mesh(const char* text, std::map<int32_t, glm::vec3> colours = {}, int32_t x = 0, int32_t y = 0,
        const std::string& name = "f")
    {
        return store.buildTextMesh(text, x, y, name, "default", colours);
    }

    // Vertex v of the mesh: x, y, u, v, r, g, b.
    static std::vector<float> vertex(const TextMesh& m, size_t v)
    {
        return std::vector<float>(m.vertices.begin() + 7 * v, m.vertices.begin() + 7 * v + 7);
    }
    static glm::vec3 colourOfQuad(const TextMesh& m, size_t quad)
    {
        std::vector<float> v = vertex(m, 4 * quad);
        return { v[4], v[5], v[6] };
    }

    FontStore store;
};

const glm::vec3 white(1, 1, 1), red(1, 0, 0), green(0, 1, 0);

TEST_F(TextMeshTest, QuadsIndicesAndWidth)
{
    struct Case {
        const char* text;
        size_t quads;
        float width;
    } cases[] = {
        { "", 0, 0 }, { "A", 1, 8 }, { "A B", 2, 21 },
        { "A\nB", 2, 17 }, // a line feed neither draws nor moves the pen
        { "A\x80\xff"
          "B",
            2, 17 }, // nor do bytes past ASCII
        { "   ", 0, 12 }, { "ZZ", 0, 0 }, // not rasterised
    };
    for (const Case& c : cases) {
        const TextMesh m = mesh(c.text);
        EXPECT_EQ(m.vertices.size(), 28 * c.quads) << c.text;
        ASSERT_EQ(m.indices.size(), 6 * c.quads) << c.text;
        for (size_t q = 0; q < c.quads; ++q) {
            const uint16_t b = static_cast<uint16_t>(4 * q);
            EXPECT_EQ(std::vector<uint16_t>(m.indices.begin() + 6 * q, m.indices.begin() + 6 * q + 6),
                (std::vector<uint16_t> {
                    b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b }))
                << c.text;
        }
        EXPECT_EQ(m.width, c.width) << c.text;
        EXPECT_EQ(m.texture, 7u) << c.text;
        EXPECT_EQ(store.textWidth("f", "default", c.text), static_cast<int32_t>(c.width)) << c.text;
    }
}

TEST_F(TextMeshTest, GlyphQuadSitsOnTheBaselineWithItsAtlasCell)
{
    // Baseline at 100 + 32; 'A' rises 20 above it, so its top edge is at 112.
    const TextMesh a = mesh("A", {}, 10, 100);
    ASSERT_EQ(a.vertices.size(), 28u);
    EXPECT_EQ(vertex(a, 0), (std::vector<float> { 11, 112, 0, 0, 1, 1, 1 })); // top-left
    EXPECT_EQ(vertex(a, 1), (std::vector<float> { 11, 122, 0, 0.5f, 1, 1, 1 })); // bottom-left
    EXPECT_EQ(vertex(a, 2), (std::vector<float> { 16, 122, 5.0f / 30, 0.5f, 1, 1, 1 })); // bottom-right
    EXPECT_EQ(vertex(a, 3), (std::vector<float> { 16, 112, 5.0f / 30, 0, 1, 1, 1 })); // top-right

    // After 'A' the pen is at x 18; 'B' has a negative bearing. Above the view nothing wraps.
    const TextMesh ab = mesh("AB", {}, 10, -40);
    ASSERT_EQ(ab.vertices.size(), 56u);
    EXPECT_EQ(vertex(ab, 4), (std::vector<float> { 17, -20, 6.0f / 30, 0, 1, 1, 1 }));
    EXPECT_EQ(vertex(ab, 6), (std::vector<float> { 24, -8, 6.0f / 30 + 7.0f / 30, 0.6f, 1, 1, 1 }));
}

TEST_F(TextMeshTest, BaselineOfTheLargestSizeDoesNotWrapAround)
{
    // y + pixel size is past the 32-bit range: the glyph still lies far below the view.
    store.fonts["f_default"].pixelSize = 2147483647;
    const TextMesh a = mesh("A", {}, 0, 360);
    ASSERT_EQ(a.vertices.size(), 28u);
    EXPECT_GT(vertex(a, 0)[1], 2.0e9f);
}

TEST_F(TextMeshTest, ColourEntriesApplyOnlyOnCharactersThatDraw)
{
    struct Case {
        const char* text;
        std::map<int32_t, glm::vec3> colours;
        std::vector<glm::vec3> quadColours;
    } cases[] = {
        { "AB", {}, { white, white } }, { " AB", { { 0, red } }, { white, white } }, // index 0 is the blank
        { "ABAAB", { { 0, red }, { 3, green } }, { red, red, red, green, green } },
        { "A BA", { { 1, red }, { 2, green } }, { white, green, green } }, // 1 is the blank again
        { "AB", { { -1, red }, { 5, green } }, { white, white } }, // outside the text
    };
    for (const Case& c : cases) {
        const TextMesh m = mesh(c.text, c.colours);
        ASSERT_EQ(m.vertices.size(), 28 * c.quadColours.size()) << c.text;
        for (size_t q = 0; q < c.quadColours.size(); ++q) {
            for (size_t v = 0; v < 4; ++v) {
                std::vector<float> vx = vertex(m, 4 * q + v);
                EXPECT_EQ(glm::vec3(vx[4], vx[5], vx[6]), c.quadColours[q]) << c.text << " quad " << q;
            }
        }
    }
}

TEST_F(TextMeshTest, UnknownOrEmptyFontsDrawNothingAndMeasureZero)
{
    const TextMesh unknown = mesh("AB", {}, 0, 0, "nosuch");
    EXPECT_TRUE(unknown.vertices.empty());
    EXPECT_EQ(unknown.width, 0);
    EXPECT_EQ(unknown.texture, 0u);
    EXPECT_EQ(store.textWidth("nosuch", "default", "AB"), 0);
    EXPECT_EQ(store.textWidth("f", "large", "AB"), 0);

    // A font whose file did not open keeps its atlas name.
    const TextMesh empty = mesh("AB", {}, 0, 0, "missing");
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.texture, 9u);
    EXPECT_EQ(store.textWidth("missing", "default", "AB"), 0);
    EXPECT_EQ(store.fonts.size(), 2u);
}

TEST_F(TextMeshTest, WidthCountsEveryByteOfTheString)
{
    // Three A, a blank and a B: 37. The mesh stops at an embedded NUL, the width does not.
    EXPECT_EQ(store.textWidth("f", "default", "AAA B"), 37);
    EXPECT_EQ(store.textWidth("f", "default", std::string("A\0A", 3)), 16);
    EXPECT_EQ(store.textWidth("f", "default", ""), 0);
}

TEST_F(TextMeshTest, OneMeshHoldsAtMostWhatItsIndicesCanReach)
{
    // Past 16384 quads a 16-bit index would wrap onto the first quads: later glyphs draw
    // nothing, but the pen still moves so that the width matches the measured width.
    const std::string text(16390, 'A');
    const TextMesh m = mesh(text.c_str());
    EXPECT_EQ(m.indices.size(), 6u * 16384);
    EXPECT_EQ(m.indices.back(), 4 * 16383);
    EXPECT_EQ(m.width, 8.0f * 16390);
}

} // namespace
