// The texture cache at the limits of Mesa's texture array, drawn through the renderer and read
// back: a key that would break the array is left out, and every other key keeps its image.
#include "graphics/texture_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "tests/graphics/data_tree.h"
#include "tests/graphics/test_window.h"

namespace
{

const Rgb black = { 0, 0, 0 };
const Rgb red = { 255, 0, 0 };
const Rgb green = { 0, 255, 0 };

// A fresh cache and renderer for each test, set up as the game's start-up does, so the cache
// has the limits of this context.
class TextureLimitsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        tree = std::make_unique<DataTree>();
        tree->copyShaders();
        tree->writeSolid("white.png", 48, 48, 0xFFFFFFFF);
        tree->writeSolid("red.png", 48, 48, 0xFF0000FF);
        tree->writeSolid("green.png", 48, 48, 0x00FF00FF);
        assets = Assets();
        assets.init();
        assets.textureCache.loadAll({ "white.png", "red.png", "green.png" });
        renderer = Renderer();
        renderer.init();
    }

    void TearDown() override
    {
        renderer.release();
        assets.release();
        assets = Assets();
        tree.reset();
    }

    // A 48 x 48 world quad of the key's top-left texels; world (0, 0) is window pixel (640, 360).
    static void drawQuad(const std::string& key, float x)
    {
        glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 1));
        renderer.submitSprite(
            key, Instance(glm::scale(model, glm::vec3(48, 48, 1)), glm::vec4(1), glm::vec4(0, 0, 1, 1)));
    }

    // Clears, flushes and reads the frame back.
    static Picture frame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.flush();
        Picture picture = Picture::read();
        glfwSwapBuffers(TestWindow::window);
        return picture;
    }

    // The colour in the middle of the quad drawn at x.
    static Rgb quadColour(const Picture& picture, float x)
    {
        return picture.at(640 + 2 * static_cast<int>(x) + 48, 360 - 48);
    }

    std::unique_ptr<DataTree> tree;
};

} // namespace

TEST_F(TextureLimitsTest, AnImageWiderThanTheDriverTakesIsLeftOutAndTheOthersKeepTheirs)
{
    const TextureLimits limits = assets.textureCache.limits;
    ASSERT_GE(limits.maxSize, 1024) << "the limits were not queried";
    // "huge.png" would sort first, before every other key, had it been kept.
    tree->writeSolid("huge.png", limits.maxSize + 1, 1, 0xFFFFFFFF);
    assets.textureCache.load("huge.png");
    EXPECT_FALSE(assets.textureCache.has("huge.png"));
    EXPECT_EQ(assets.textureCache.layerOf("huge.png"), -1);

    struct Case {
        const char* key;
        float x;
        Rgb shown;
    } cases[] = {
        { "red.png", -200, red },
        { "huge.png", -100, black },
        { "never.png", 0, black }, // never loaded: the first layer ("green.png") must not show
        { "green.png", 100, green },
    };
    for (const Case& c : cases)
        drawQuad(c.key, c.x);
    const Picture picture = frame();
    for (const Case& c : cases)
        EXPECT_EQ(quadColour(picture, c.x), c.shown) << c.key;

    // Another level entry asks for the key again: it stays out and no upload is due.
    assets.textureCache.load("huge.png");
    EXPECT_FALSE(assets.textureCache.dirty);
}

TEST_F(TextureLimitsTest, TheKeyBeyondTheLastLayerIsLeftOut)
{
    TextureCache& cache = assets.textureCache;
    const int32_t maxLayers = cache.limits.maxLayers;
    ASSERT_GE(maxLayers, 256) << "the limits were not queried";
    ASSERT_LE(maxLayers, 8192) << "too many images to write for this test";
    // 1 x 1 fillers up to the last layer; they sort before the colours and move them all up.
    for (int32_t i = static_cast<int32_t>(cache.images.size()); i < maxLayers; ++i) {
        const std::string key = "fill/" + std::to_string(i) + ".png";
        tree->writeSolid(key, 1, 1, 0x0000FFFF);
        cache.load(key);
    }
    ASSERT_EQ(static_cast<int32_t>(cache.images.size()), maxLayers);
    tree->writeSolid("zz.png", 1, 1, 0x00FF00FF);
    cache.load("zz.png");
    EXPECT_FALSE(cache.has("zz.png"));
    EXPECT_EQ(cache.layerOf("white.png"), maxLayers - 1);

    drawQuad("red.png", -200);
    drawQuad("zz.png", 0);
    drawQuad("white.png", 100); // the last layer
    const Picture picture = frame();
    EXPECT_EQ(quadColour(picture, -200), red);
    EXPECT_EQ(quadColour(picture, 0), black);
    EXPECT_EQ(quadColour(picture, 100), (Rgb { 255, 255, 255 }));
}

// Registered before gtest's own main runs the tests.
testing::Environment* const window = testing::AddGlobalTestEnvironment(new TestWindow());
