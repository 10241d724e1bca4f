/*
 * Tests the texture cache on its own: decoding to RGBA, layer order by the byte order of keys,
 * unreadable files kept as zero-size entries, size and layer limits that leave keys out for good,
 * and move assignment. One DataTree, made per suite, holds three solid images that every test may
 * load. Each test gets a fresh cache member, so images, limits and dirty start from their
 * defaults. The one test that fills the global assets.textureCache through TexturePreloader
 * empties it again before it ends.
 */
#include "graphics/texture_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/assets.h"
#include "tests/graphics/data_tree.h"

namespace
{

class TextureCacheTest : public testing::Test
{
protected:
    // The tree lives for the whole suite, so files that a test writes through it stay in place for
    // the later tests.
    static void SetUpTestSuite()
    {
        tree = new DataTree();
        tree->writeSolid("white.png", 48, 48, 0xFFFFFFFF);
        tree->writeSolid("square.png", 16, 16, 0xFF0000FF);
        tree->writeSolid("wide.png", 32, 8, 0x00FF00FF);
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }

    // The keys in layer order.
    std::vector<std::string> keys() const
    {
        // The map's iteration order is what the tests take as layer order;
        // LayersFollowByteOrderOfTheKeys checks that layerOf agrees with it.
        std::vector<std::string> result;
        for (const auto& entry : cache.images)
            result.push_back(entry.first);
        return result;
    }

    static DataTree* tree;
    TextureCache cache;
};

DataTree* TextureCacheTest::tree = nullptr;

} // namespace

TEST_F(TextureCacheTest, LoadingAKeyTwiceDecodesItOnceAndLeavesDirtyAlone)
{
    cache.load("square.png");
    EXPECT_TRUE(cache.dirty);
    const unsigned char* pixels = cache.images.at("square.png").pixels;
    ASSERT_NE(pixels, nullptr);

    // After dirty is cleared, loading the same key twice more must neither decode again (the pixel
    // pointer stays the same) nor mark an upload as due.
    cache.dirty = false;
    cache.loadAll({ "square.png", "square.png" });
    EXPECT_FALSE(cache.dirty);
    EXPECT_EQ(cache.images.size(), 1u);
    EXPECT_EQ(cache.images.at("square.png").pixels, pixels);
}

TEST_F(TextureCacheTest, DecodesToRgbaRowsFromTheTop)
{
    // The expected bytes show that each value is read high byte first as R, G, B, A, and that the
    // first value is row 0, the top row.
    tree->writeImage("rows.png", 1, 2, { 0x11223344, 0xAABBCCDD });
    cache.load("rows.png");
    const Image& image = cache.images.at("rows.png");
    ASSERT_EQ(image.width, 1);
    ASSERT_EQ(image.height, 2);
    const unsigned char expected[8] = { 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(image.pixels[i], expected[i]) << "byte " << i;
    EXPECT_EQ(cache.imageSize("rows.png"), glm::vec2(1, 2));
}

TEST_F(TextureCacheTest, LayersFollowByteOrderOfTheKeys)
{
    // Upper case before '_' before lower case; '.' before '/'; a prefix first.
    cache.loadAll({ "b_x.png", "bZ.png", "ba.png", "a/b.png", "a.png", "a", "b.png" });
    const std::vector<std::string> expected
        = { "a", "a.png", "a/b.png", "b.png", "bZ.png", "b_x.png", "ba.png" };
    EXPECT_EQ(keys(), expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cache.layerOf(expected[i]), static_cast<int32_t>(i)) << expected[i];
    EXPECT_EQ(cache.layerOf("A.png"), -1); // differs in case only
    EXPECT_EQ(cache.layerOf("b.pn"), -1); // a prefix of a key
}

TEST_F(TextureCacheTest, NewKeysMoveTheLaterKeysUp)
{
    // The preloader puts at least "blocks.png" and "white.png" in the global cache, at layers 0
    // and 1.
    TexturePreloader preloader; // fills the global cache
    TextureCache& shared = assets.textureCache;
    EXPECT_EQ(shared.layerOf("blocks.png"), 0);
    EXPECT_EQ(shared.layerOf("white.png"), 1);

    // 'g' sorts between 'b' and 'w', so the new key takes layer 1 and pushes "white.png" up to 2.
    shared.load("gui/cursor_mainmenu.png");
    EXPECT_EQ(shared.layerOf("blocks.png"), 0);
    EXPECT_EQ(shared.layerOf("gui/cursor_mainmenu.png"), 1);
    EXPECT_EQ(shared.layerOf("white.png"), 2);

    shared.load("backgrounds/sky.png"); // 'a' before 'l': before both preloaded keys
    EXPECT_EQ(shared.layerOf("backgrounds/sky.png"), 0);
    EXPECT_EQ(shared.layerOf("blocks.png"), 1);
    EXPECT_EQ(shared.layerOf("white.png"), 3);
    // Empties the global cache so that no later test sees these keys.
    assets.textureCache = TextureCache();
}

TEST_F(TextureCacheTest, MissingFileKeepsItsKeyAndLayerWithSizeZero)
{
    // "missing.png" sorts first and still takes layer 0 with null pixels, which shifts
    // "square.png" to layer 1.
    cache.loadAll({ "missing.png", "square.png" });
    EXPECT_TRUE(cache.has("missing.png"));
    EXPECT_EQ(cache.images.at("missing.png").pixels, nullptr);
    EXPECT_EQ(cache.imageSize("missing.png"), glm::vec2(0, 0));
    EXPECT_EQ(cache.layerOf("missing.png"), 0);
    EXPECT_EQ(cache.layerOf("square.png"), 1);

    // A file that exists but does not decode is treated like a missing one: its key is kept, with
    // size zero.
    std::FILE* file = std::fopen("data/images/broken.png", "wb"); // not an image at all
    std::fputs("not a png", file);
    std::fclose(file);
    cache.load("broken.png");
    EXPECT_TRUE(cache.has("broken.png"));
    EXPECT_EQ(cache.imageSize("broken.png"), glm::vec2(0, 0));
}

TEST_F(TextureCacheTest, SpecialFilesReadAsMissingImagesWithoutWaiting)
{
    // Opening the FIFO the way a plain fopen does would wait for a writer that never comes;
    // the test's time limit ends such a hang.
    ASSERT_EQ(mkfifo("data/images/fifo.png", 0600), 0);
    std::filesystem::create_directory("data/images/folder.png");
    for (const char* key : { "fifo.png", "folder.png" }) {
        cache.load(key);
        EXPECT_TRUE(cache.has(key)) << key;
        EXPECT_EQ(cache.images.at(key).pixels, nullptr) << key;
        EXPECT_EQ(cache.imageSize(key), glm::vec2(0, 0)) << key;
    }
    EXPECT_EQ(cache.layerOf("fifo.png"), 0);
    EXPECT_EQ(cache.layerOf("folder.png"), 1);
}

TEST_F(TextureCacheTest, ImagesBeyondTheSizeLimitAreLeftOutForGood)
{
    // With a limit of 4, a 4 x 4 image fits because the limit is inclusive, while 5 in either
    // direction is too big; dirty is set only for a kept image.
    cache.limits.maxSize = 4;
    struct Case {
        const char* key;
        int width, height;
        bool kept;
    } cases[] = {
        { "fits.png", 4, 4, true },
        { "too_wide.png", 5, 1, false },
        { "too_tall.png", 1, 5, false },
    };
    for (const Case& c : cases) {
        tree->writeSolid(c.key, c.width, c.height, 0xFFFFFFFF);
        cache.dirty = false;
        cache.load(c.key);
        EXPECT_EQ(cache.has(c.key), c.kept) << c.key;
        EXPECT_EQ(cache.dirty, c.kept) << c.key;
        EXPECT_EQ(cache.imageSize(c.key), c.kept ? glm::vec2(c.width, c.height) : glm::vec2(0, 0)) << c.key;
    }
    EXPECT_EQ(keys(), (std::vector<std::string> { "fits.png" }));
    EXPECT_EQ(cache.layerOf("too_wide.png"), -1);

    // Remembered rather than decoded again: a file that now fits stays out.
    tree->writeSolid("too_wide.png", 1, 1, 0xFFFFFFFF);
    cache.load("too_wide.png");
    EXPECT_FALSE(cache.has("too_wide.png"));
}

TEST_F(TextureCacheTest, AFullArrayTakesNoFurtherKey)
{
    // Two layers: "missing.png" and "white.png" fill them, so "square.png" finds no room, and
    // "white.png" is already known, so dirty stays false.
    cache.limits.maxLayers = 2;
    cache.loadAll({ "white.png", "missing.png" }); // a missing image takes a layer too
    cache.dirty = false;
    cache.loadAll({ "square.png", "white.png" });
    EXPECT_FALSE(cache.has("square.png"));
    EXPECT_EQ(cache.layerOf("square.png"), -1);
    EXPECT_FALSE(cache.dirty);
    EXPECT_EQ(keys(), (std::vector<std::string> { "missing.png", "white.png" }));
}

TEST_F(TextureCacheTest, QueriesOfAnUnknownKeyInsertNothing)
{
    // Each query is checked for side effects: none of them may add an entry or set dirty.
    EXPECT_EQ(cache.imageSize("never.png"), glm::vec2(0, 0));
    EXPECT_FALSE(cache.has("never.png"));
    EXPECT_EQ(cache.layerOf("never.png"), -1);
    EXPECT_TRUE(cache.images.empty());
    EXPECT_FALSE(cache.dirty);
}

TEST_F(TextureCacheTest, MovingHandsThePixelsOver)
{
    cache.load("square.png");
    TextureCache other;
    other.load("wide.png");
    // Move assignment drops the target's own images and takes the source's, leaving the source
    // empty.
    other = std::move(cache); // frees "wide.png", takes "square.png"
    EXPECT_TRUE(other.has("square.png"));
    EXPECT_FALSE(other.has("wide.png"));
    EXPECT_TRUE(cache.images.empty());
    // Both destructors run at the end: a double free would show under the sanitizer build.
}
