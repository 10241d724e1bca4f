/*
 * Tests Sprite against the global renderer by reading renderer.spriteBatch directly after draw.
 * They check culling against the 640x360 view around the unrounded camera, the model matrix that
 * places a quad at its corner with z at 2 plus its depth, and the difference between uncached
 * sprites, which draw their current fields, and cached ones, which keep the instance built at
 * construction. The camera and the batch are reset around every test and case.
 */
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include "graphics/renderer.h"

namespace
{

class SpriteTest : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        renderer.camera = glm::vec2(0, 0);
        renderer.spriteBatch.clear();
    }

    // Every instance queued under the key so far.
    static const std::vector<Instance>& queued(const std::string& key)
    {
        // A static empty list lets a missing key return a reference that stays valid.
        static const std::vector<Instance> none;
        auto it = renderer.spriteBatch.find(key);
        return it == renderer.spriteBatch.end() ? none : it->second;
    }
};

float zOf(const Instance& instance)
{
    return instance.model[3][2];
}

} // namespace

TEST_F(SpriteTest, CullingKeepsSpritesThatTouchTheViewEdge)
{
    struct Case {
        glm::vec4 src;
        glm::vec2 position;
        bool queued;
    } cases[] = {
        { { 0, 0, 48, 48 }, { 320, 0 }, true }, // left edge on the right view edge
        { { 0, 0, 48, 48 }, { 320.5f, 0 }, false },
        { { 0, 0, 48, 48 }, { -368, 0 }, true }, // right edge on the left view edge
        { { 0, 0, 48, 48 }, { -368.5f, 0 }, false },
        { { 0, 0, 48, 96 }, { 0, 180 }, true }, // bottom on the top view edge
        { { 0, 0, 48, 96 }, { 0, 180.5f }, false },
        { { 0, 0, 48, 96 }, { 0, -276 }, true }, // top on the bottom view edge
        { { 0, 0, 48, 96 }, { 0, -276.5f }, false },
    };
    for (const Case& c : cases) {
        reset();
        Sprite sprite(c.src, "a.png");
        sprite.position = c.position;
        sprite.draw();
        EXPECT_EQ(queued("a.png").size(), c.queued ? 1u : 0u)
            << "at (" << c.position.x << ", " << c.position.y << ")";
    }
}

TEST_F(SpriteTest, CullingFollowsTheUnroundedCamera)
{
    // The right view edge is at 100.25 + 320 = 420.25, so a left edge at 420.25 touches it and one
    // at 420.5 lies outside.
    renderer.camera = glm::vec2(100.25f, 0);
    Sprite sprite(glm::vec4(0, 0, 48, 48), "a.png");
    sprite.position = glm::vec2(420.25f, 0);
    sprite.draw();
    sprite.position = glm::vec2(420.5f, 0);
    sprite.draw();
    EXPECT_EQ(queued("a.png").size(), 1u);
}

TEST_F(SpriteTest, ModelPlacesTheQuadAtItsCornerAndDepthPlusTwo)
{
    Sprite sprite;
    // A default sprite is 48x48 at the origin with depth 0, so its corners map to z 2. The size
    // comes from the last two src values alone: (10, -20) plus (32, 16) gives (42, -4).
    glm::vec4 bottomLeft = sprite.model() * glm::vec4(0, 0, 0, 1);
    glm::vec4 topRight = sprite.model() * glm::vec4(1, 1, 0, 1);
    EXPECT_EQ(bottomLeft, glm::vec4(0, 0, 2, 1));
    EXPECT_EQ(topRight, glm::vec4(48, 48, 2, 1));

    sprite.src = glm::vec4(5, 6, 32, 16);
    sprite.position = glm::vec2(10, -20);
    sprite.depth = 0.25f;
    EXPECT_EQ(sprite.model() * glm::vec4(0, 0, 0, 1), glm::vec4(10, -20, 2.25f, 1));
    EXPECT_EQ(sprite.model() * glm::vec4(1, 1, 0, 1), glm::vec4(42, -4, 2.25f, 1));
}

TEST_F(SpriteTest, UncachedSpriteDrawsItsCurrentFields)
{
    Sprite sprite(glm::vec4(48, 0, 48, 96), "characters/base.png");
    EXPECT_FALSE(sprite.cached);
    sprite.position = glm::vec2(7, 8);
    sprite.colour = glm::vec4(1, 0, 0, 0.5f);
    sprite.draw();
    const auto& list = queued("characters/base.png");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].model, sprite.model());
    EXPECT_EQ(list[0].colour, sprite.colour);
    // src is split into its first pair as srcPos and its second pair as srcSize.
    EXPECT_EQ(list[0].srcPos, glm::vec2(48, 0));
    EXPECT_EQ(list[0].srcSize, glm::vec2(48, 96));

    const Instance before = sprite.instance;
    sprite.rebuild();
    EXPECT_EQ(sprite.instance.model, before.model);
}

TEST_F(SpriteTest, CachedSpriteKeepsTheInstanceItWasBuiltWith)
{
    // The unsigned depth 3 becomes depth 3.0 and model z 5. The colour is opaque white, and
    // tilesets/house.png, never loaded in this test, gets layer 0.
    Sprite tile(glm::vec4(96, 48, 48, 48), glm::vec2(48, 96), 3u, "tilesets/house.png");
    EXPECT_TRUE(tile.cached);
    EXPECT_EQ(tile.depth, 3.0f);
    EXPECT_EQ(zOf(tile.instance), 5.0f);
    EXPECT_EQ(tile.instance.colour, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(tile.instance.srcPos, glm::vec2(96, 48));
    EXPECT_EQ(tile.instance.srcSize, glm::vec2(48, 48));
    EXPECT_EQ(tile.instance.layer, 0);

    Sprite prop(glm::vec4(0, 0, 48, 48), glm::vec2(1, 2), "props.png");
    EXPECT_TRUE(prop.cached);
    EXPECT_EQ(zOf(prop.instance), 2.0f);

    // Moved out of the view it is culled there; moved within it, it still draws where built.
    const Instance built = tile.instance;
    // Culling uses the current position, but the queued model is the one built at construction. A
    // copy keeps that built instance too.
    tile.position = glm::vec2(1000, 0);
    tile.draw();
    EXPECT_TRUE(queued("tilesets/house.png").empty());
    tile.position = glm::vec2(0, 0);
    tile.draw();
    Sprite copy = tile;
    copy.draw();
    const auto& list = queued("tilesets/house.png");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].model, built.model);
    EXPECT_EQ(list[1].model, built.model);
}

TEST_F(SpriteTest, LargestDepthRoundsToTheNearestFloat)
{
    Sprite sprite(glm::vec4(0, 0, 48, 48), glm::vec2(0, 0), 4294967295u, "a.png");
    // 4294967295 has no exact float, so it rounds to 4294967296. The sprite is still queued, so
    // culling does not reject it for its depth.
    EXPECT_EQ(sprite.depth, 4294967296.0f);
    sprite.draw();
    EXPECT_EQ(queued("a.png").size(), 1u);
}
