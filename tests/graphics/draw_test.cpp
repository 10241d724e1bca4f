// What the screen-drawing functions queue, without a GL context.
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/assets.h"
#include "graphics/renderer.h"

namespace
{

// The assets and the renderer are globals, so SetUp fills the texture cache and font store by
// hand, and TearDown empties them along with both batches and the image count.
class DrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Image tile;
        tile.width = 32;
        tile.height = 16;
        assets.textureCache.images["tile.png"] = tile; // no pixels needed: only the size is read

        Font font;
        font.pixelSize = 10;
        font.atlasWidth = 6;
        font.atlasHeight = 8;
        font.glyphs['A'] = { 6, 0, 0, 8, 5, 8, 0 };
        // The same font is stored under two labels with atlas textures 7 and 8, so the textBatch
        // key a draw lands under shows which label it picked.
        font.texture = 7;
        assets.fontStore.fonts["f_default"] = font;
        font.texture = 8;
        assets.fontStore.fonts["f_large"] = font;
    }

    void TearDown() override
    {
        assets.textureCache.images.clear();
        assets.fontStore.fonts.clear();
        renderer.imageBatch.clear();
        renderer.textBatch.clear();
        imageDrawCount = 0;
    }

    // The test expects exactly one queued instance for the key and hands back that instance.
    static const Instance& only(const std::string& key)
    {
        EXPECT_EQ(renderer.imageBatch[key].size(), 1u) << key;
        return renderer.imageBatch[key].front();
    }
};

// Where a corner of the unit quad lands on screen; z is left out, since the half turn about y
// that mirrors the quad leaves a float residue of sin(pi) in it.
glm::vec2 corner(const Instance& instance, float qx, float qy)
{
    // The model matrix maps the unit quad's corner to its screen position; only x and y are kept.
    return glm::vec2(instance.model * glm::vec4(qx, qy, 0, 1));
}

TEST_F(DrawTest, EachImageOfAFrameLiesNearerThanTheOneBefore)
{
    for (int i = 0; i < 3; ++i)
        drawImage(0, 0, "tile.png");
    const std::vector<Instance>& images = renderer.imageBatch["tile.png"];
    ASSERT_EQ(images.size(), 3u);
    // Depth falls by 0.001 for each image drawn in the frame, as counted by imageDrawCount.
    EXPECT_EQ(images[0].model[3][2], 1.0f);
    EXPECT_EQ(images[1].model[3][2], 0.999f);
    EXPECT_EQ(images[2].model[3][2], 0.998f);
    EXPECT_EQ(imageDrawCount, 3u);
}

TEST_F(DrawTest, ImagesCoverTheirRectangleMirroredInX)
{
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1);
    struct Case {
        const char* name;
        void (*draw)();
        std::string key;
        glm::vec2 topLeft, bottomRight, srcPos, srcSize;
        glm::vec4 colour;
    } cases[] = {
        { "whole image", [] { drawImage(10, 20, "tile.png"); }, "tile.png", { 10, 20 }, { 42, 36 }, { 0, 0 },
            { 32, 16 }, glm::vec4(1) },
        { "source rectangle, truncated to whole units",
            [] {
                // The destination size comes from the source size cut to whole units: 10.9 × 6.99
                // becomes 10 × 6, so the bottom-right is (-5 + 10, 3 + 6) = (5, 9). srcSize keeps
                // the fractions.
                drawImage(-5, 3, glm::vec4(4, 2, 10.9f, 6.99f), glm::vec4(0.5f, 0.5f, 0.5f, 1), "tile.png");
            },
            "tile.png", { -5, 3 }, { 5, 9 }, { 4, 2 }, { 10.9f, 6.99f }, grey },
        { "stretched",
            [] { drawImage(100, 50, 64, 8, glm::vec4(0, 0, 32, 16), glm::vec4(1, 0, 0, 0.5f), "x.png"); },
            "x.png", { 100, 50 }, { 164, 58 }, { 0, 0 }, { 32, 16 }, glm::vec4(1, 0, 0, 0.5f) },
        { "unknown key", [] { drawImage(7, 9, "nothing.png"); }, "nothing.png", { 7, 9 }, { 7, 9 }, { 0, 0 },
            { 0, 0 }, glm::vec4(1) },
    };
    for (const Case& c : cases) {
        renderer.imageBatch.clear();
        // The count is reset before each case, so every case is the frame's first image and lies
        // at depth 1.
        imageDrawCount = 0;
        c.draw();
        EXPECT_EQ(imageDrawCount, 1u) << c.name;
        const Instance& image = only(c.key);
        // The quad's (1, 0) corner, which carries texture coordinates (1, 1), lands top-left.
        EXPECT_EQ(corner(image, 1, 0), c.topLeft) << c.name;
        EXPECT_EQ(corner(image, 0, 1), c.bottomRight) << c.name;
        EXPECT_EQ(image.model[3][2], 1.0f) << c.name;
        EXPECT_EQ(image.srcPos, c.srcPos) << c.name;
        EXPECT_EQ(image.srcSize, c.srcSize) << c.name;
        EXPECT_EQ(image.colour, c.colour) << c.name;
        EXPECT_EQ(image.layer, 0) << c.name;
    }
}

TEST_F(DrawTest, TextFormsPickLabelAndColourAndLeaveTheImageCountAlone)
{
    struct Case {
        const char* name;
        void (*draw)();
        GLuint atlas;
        glm::vec3 colour;
    } cases[] = {
        { "six arguments", [] { drawText(3, 4, glm::vec3(0, 1, 0), "f", "large", "A"); }, 8, { 0, 1, 0 } },
        { "five arguments", [] { drawText(3, 4, "f", "large", "A"); }, 8, { 1, 1, 1 } },
        { "four arguments", [] { drawText(3, 4, "f", "A"); }, 7, { 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        renderer.textBatch.clear();
        c.draw();
        ASSERT_EQ(renderer.textBatch.size(), 1u) << c.name;
        ASSERT_EQ(renderer.textBatch.count(c.atlas), 1u) << c.name;
        const TextMesh& mesh = renderer.textBatch[c.atlas].front();
        ASSERT_EQ(mesh.vertices.size(), 28u) << c.name;
        EXPECT_EQ(glm::vec2(mesh.vertices[0], mesh.vertices[1]), glm::vec2(3, 6)) << c.name;
        EXPECT_EQ(glm::vec3(mesh.vertices[4], mesh.vertices[5], mesh.vertices[6]), c.colour) << c.name;
    }
    // Queuing text never advances the image count, so text does not push later images nearer.
    EXPECT_EQ(imageDrawCount, 0u);

    // A font the store does not hold still queues its empty mesh.
    renderer.textBatch.clear();
    // An unknown font is still queued, under atlas 0, with no vertices.
    drawText(0, 0, "none", "A");
    ASSERT_EQ(renderer.textBatch.count(0), 1u);
    EXPECT_TRUE(renderer.textBatch[0].front().vertices.empty());
}

} // namespace
