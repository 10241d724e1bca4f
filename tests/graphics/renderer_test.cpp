// The renderer's logic without a GL context: batches, their collection and depth order, the
// matrices, and a release that must not touch GL.
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "graphics/assets.h"

namespace
{

// The tag goes into the x translation so a quad can be identified after sorting. Because glm
// matrices are column-major, column 3 holds the translation.
Instance at(float z, float tag = 0)
{
    Instance instance(glm::translate(glm::mat4(1.0f), glm::vec3(tag, 0, z)));
    return instance;
}

float zOf(const Instance& instance)
{
    return instance.model[3][2];
}

float tagOf(const Instance& instance)
{
    return instance.model[3][0];
}

class RendererBatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        assets.textureCache = TextureCache();
        // Files are missing: the keys still take their layers.
        assets.textureCache.loadAll({ "blocks.png", "white.png" });
        subject.camera = glm::vec2(0, 0);
    }
    void TearDown() override
    {
        assets.textureCache = TextureCache();
        // skipDepthSort is a global, so it is cleared here for the tests that sort.
        skipDepthSort = false;
    }

    Renderer subject;
};

} // namespace

TEST_F(RendererBatchTest, WorldIsOrderedByZAcrossKeys)
{
    subject.submitSprite("white.png", at(3, 1));
    subject.submitSprite("white.png", at(2.5f, 2));
    subject.submitSprite("blocks.png", at(2.5f, 3));
    subject.submitSprite("white.png", at(2, 4));
    skipDepthSort = false;
    // Quads from both keys are merged and ordered by z. drawn[0] is the white quad at z 2, with
    // white.png's layer 1. The two quads at 2.5 do not compare as less than each other, so
    // compareDepth is a strict order.
    const std::vector<Instance>& drawn = subject.collectBatch(subject.spriteBatch);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(zOf(drawn[0]), 2.0f);
    EXPECT_EQ(zOf(drawn[1]), 2.5f);
    EXPECT_EQ(zOf(drawn[2]), 2.5f);
    EXPECT_EQ(zOf(drawn[3]), 3.0f);
    EXPECT_EQ(drawn[0].layer, 1);
    EXPECT_TRUE(subject.spriteBatch.empty());
    EXPECT_TRUE(compareDepth(drawn[0], drawn[3]));
    EXPECT_FALSE(compareDepth(drawn[1], drawn[2]));
}

TEST_F(RendererBatchTest, ImagesKeepKeyThenSubmissionOrderAndGetTheirLayers)
{
    subject.submitImage("gui/cursor_mainmenu.png", at(1, 1));
    subject.submitImage("blocks.png", at(0.999f, 2));
    subject.submitImage("never_loaded.png", at(0.5f, 3));
    subject.submitImage("blocks.png", at(0.998f, 4));
    // With sorting skipped, the quads follow the batch map's key order, blocks.png then
    // gui/cursor_mainmenu.png then never_loaded.png, and within a key they keep submission order.
    // That gives tags 2, 4, 1 and 3. Keys that were never loaded get layer -1.
    skipDepthSort = true;
    const std::vector<Instance>& drawn = subject.collectBatch(subject.imageBatch);
    ASSERT_EQ(drawn.size(), 4u);
    const float tags[] = { 2, 4, 1, 3 };
    const int32_t layers[] = { 0, 0, -1, -1 };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tagOf(drawn[i]), tags[i]) << i;
        EXPECT_EQ(drawn[i].layer, layers[i]) << i;
    }
}

TEST_F(RendererBatchTest, BatchesStartEmptyEveryFrame)
{
    // Frame after frame with changing keys: nothing of an earlier frame reappears.
    skipDepthSort = true;
    subject.submitImage("a.png", at(1, 1));
    subject.submitImage("b.png", at(1, 2));
    subject.submitImage("b.png", at(1, 3));
    EXPECT_EQ(subject.collectBatch(subject.imageBatch).size(), 3u);

    subject.submitImage("c.png", at(1, 4));
    subject.submitSprite("b.png", at(1, 5));
    // The earlier collect emptied the image batch, so only c.png is left in it.
    ASSERT_EQ(subject.imageBatch.size(), 1u);
    EXPECT_EQ(subject.imageBatch.begin()->first, "c.png");
    const std::vector<Instance>& images = subject.collectBatch(subject.imageBatch);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(tagOf(images[0]), 4.0f);
    ASSERT_EQ(subject.spriteBatch.count("b.png"), 1u);
    ASSERT_EQ(subject.spriteBatch.at("b.png").size(), 1u);
    EXPECT_EQ(tagOf(subject.spriteBatch.at("b.png")[0]), 5.0f);
}

TEST_F(RendererBatchTest, LargeWorldSortsLikeAStableSort)
{
    // Enough quads for the radix path, with repeated, negative and signed-zero depths.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> depth(-40, 40);
    std::vector<Instance> reference;
    const char* keys[] = { "white.png", "blocks.png", "x.png" };
    for (int i = 0; i < 3000; ++i) {
        float z = static_cast<float>(depth(random)) / 4.0f;
        if (i == 10)
            z = -0.0f;
        // The tags run from 0 to 2999, and each is exact in a float, so they stay unique.
        subject.submitSprite(keys[i % 3], at(z, static_cast<float>(i)));
    }
    for (const auto& entry : subject.spriteBatch)
        reference.insert(reference.end(), entry.second.begin(), entry.second.end());
    // The reference follows map key order and is then stable-sorted. Since drawn may order equal
    // depths differently, only the ordering and the set of tags are compared. The -0.0 at i 10
    // compares equal to +0.0.
    std::stable_sort(reference.begin(), reference.end(), compareDepth);

    skipDepthSort = false;
    const std::vector<Instance>& drawn = subject.collectBatch(subject.spriteBatch);
    ASSERT_EQ(drawn.size(), reference.size());
    for (size_t i = 1; i < drawn.size(); ++i)
        ASSERT_FALSE(compareDepth(drawn[i], drawn[i - 1])) << "out of order at " << i;
    // Equal depths may come in any order, but every quad is there once.
    std::vector<float> drawnTags, referenceTags;
    for (size_t i = 0; i < drawn.size(); ++i) {
        drawnTags.push_back(tagOf(drawn[i]));
        referenceTags.push_back(tagOf(reference[i]));
    }
    std::sort(drawnTags.begin(), drawnTags.end());
    std::sort(referenceTags.begin(), referenceTags.end());
    EXPECT_EQ(drawnTags, referenceTags);
}

TEST_F(RendererBatchTest, NotANumberDepthDoesNotUpsetTheOrder)
{
    // A depth read as "nan" from a map file: the other quads still come out in order.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t count : { 5u, 600u }) {
        for (size_t i = 0; i < count; ++i)
            subject.submitSprite("white.png", at(i % 7 == 3 ? nan : static_cast<float>(count - i)));
        const std::vector<Instance>& drawn = subject.collectBatch(subject.spriteBatch);
        ASSERT_EQ(drawn.size(), count);
        float last = -std::numeric_limits<float>::infinity();
        for (const Instance& instance : drawn) {
            if (std::isnan(zOf(instance)))
                continue;
            EXPECT_GE(zOf(instance), last);
            last = zOf(instance);
        }
    }
}

TEST_F(RendererBatchTest, TextsGroupByAtlasInSubmissionOrder)
{
    TextMesh a;
    a.texture = 7;
    a.width = 1;
    TextMesh b;
    b.texture = 3;
    b.width = 2;
    // The copy keeps atlas 7, so it joins a in that atlas's list after b's atlas 3, which sorts
    // first.
    TextMesh c = a;
    c.width = 3;
    subject.queueText(a);
    subject.queueText(b);
    subject.queueText(c);
    ASSERT_EQ(subject.textBatch.size(), 2u);
    EXPECT_EQ(subject.textBatch.begin()->first, 3u);
    const std::vector<TextMesh>& seven = subject.textBatch.at(7);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0].width, 1.0f);
    EXPECT_EQ(seven[1].width, 3.0f);
}

TEST(RendererMatrices, ViewRoundsTheCameraToTenthsAwayFromZero)
{
    struct Case {
        glm::vec2 camera;
        glm::vec2 used;
    } cases[] = {
        { { 0, 0 }, { 0, 0 } },
        { { 12.25f, -12.25f }, { 12.3f, -12.3f } },
        { { 12.24f, 0.04f }, { 12.2f, 0 } },
        { { -0.05f, 0.05f }, { -0.1f, 0.1f } },
    };
    const glm::vec2 saved = renderer.camera;
    for (const Case& c : cases) {
        renderer.camera = c.camera;
        const glm::vec4 centre = viewMatrix() * glm::vec4(c.used, 1, 1);
        EXPECT_NEAR(centre.x, 0, 1e-6) << c.camera.x;
        EXPECT_NEAR(centre.y, 0, 1e-6) << c.camera.y;
        EXPECT_FLOAT_EQ(centre.z, 0);
    }
    renderer.camera = saved;
}

TEST(RendererMatrices, ProjectionsSpanTheViewAndTheirDepthRanges)
{
    struct Case {
        glm::mat4 projection;
        glm::vec3 point;
        glm::vec3 clip;
    } cases[] = {
        { worldProjection(), { -320, -180, 20 }, { -1, -1, -1 } }, // near plane (eye z)
        { worldProjection(), { 320, 180, -1 }, { 1, 1, 1 } }, // far plane
        { worldProjection(), { 0, 0, 0 }, { 0, 0, 19.0f / 21 } },
        { screenProjection(), { 0, 0, -1 }, { -1, 1, -1 } }, // top left, near
        { screenProjection(), { 640, 360, 10 }, { 1, -1, 1 } }, // bottom right, far
    };
    for (const Case& c : cases) {
        const glm::vec4 clip = c.projection * glm::vec4(c.point, 1);
        EXPECT_NEAR(clip.x, c.clip.x, 1e-6);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-6);
        EXPECT_NEAR(clip.z, c.clip.z, 1e-6);
        EXPECT_FLOAT_EQ(clip.w, 1);
    }
}

TEST(RendererLifecycle, FreshRendererReleasesWithoutTouchingGl)
{
    // No context exists in this process and no GL entry point is loaded: any GL call here
    // would crash, just as at the end of the game after glfwTerminate.
    Renderer fresh;
    fresh.release();
    fresh.release();
    EXPECT_EQ(fresh.vao, 0u);

    Renderer assigned;
    assigned.camera = glm::vec2(5, 6);
    assigned.submitSprite("a.png", Instance());
    // Assigning a default renderer resets the camera, empties the batches and sets the fade colour
    // back to opaque white.
    assigned = Renderer();
    EXPECT_EQ(assigned.camera, glm::vec2(0, 0));
    EXPECT_TRUE(assigned.spriteBatch.empty());
    EXPECT_EQ(assigned.fadeOverlay.colour, glm::vec4(1, 1, 1, 1));
}
