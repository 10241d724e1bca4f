/*
 * Draws a Map assembled in memory, not loaded from a file, and checks two effects: the GL clear
 * colour it sets, and how many sprites it queues under each texture key in renderer.spriteBatch.
 * One hidden 64 by 64 window is created for the whole suite, and its context is made current so
 * glGetFloatv has a context to read. After each test, the sprite batch, camera and cached images
 * are emptied. Because of that, one test's queued sprites and fake images are never seen by
 * another.
 */
#include "world/map.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "graphics/assets.h"
#include "graphics/renderer.h"

namespace
{

// A hidden window whose context takes the clear colour.
class MapDrawTest : public testing::Test
{
protected:
    // Created once per suite, because creating a window and context for every test would be slow
    // and nothing here depends on a fresh context.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(glfwInit());
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(64, 64, "map draw", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
    }

    static void TearDownTestSuite()
    {
        glfwDestroyWindow(window);
        glfwTerminate();
    }

    void TearDown() override
    {
        renderer.spriteBatch.clear();
        renderer.camera = { 0.0f, 0.0f };
        assets.textureCache.images.clear();
    }

    // A texture key that was never queued counts as 0, not as an inserted empty entry.
    static size_t queued(const std::string& key)
    {
        auto it = renderer.spriteBatch.find(key);
        return it == renderer.spriteBatch.end() ? 0 : it->second.size();
    }

    static GLFWwindow* window;
};

GLFWwindow* MapDrawTest::window = nullptr;

TEST_F(MapDrawTest, DrawsEverythingThereIsAndSetsTheClearColour)
{
    Map map;
    map.backColour = { 0.25f, 0.5f, 0.75f };
    // One layer not in the cache, one that failed to load, one that draws.
    Image failed;
    // Left default-constructed, so the cache holds the key, but the image has no size.
    assets.textureCache.images["backgrounds/broken.png"] = failed;
    Image sky;
    sky.width = 640;
    sky.height = 360;
    assets.textureCache.images["backgrounds/sky.png"] = sky;
    // Only the layer whose image is cached and sized queues anything, as the checks below show.
    for (const char* name : { "missing", "broken", "sky" }) {
        Background layer;
        layer.name = name;
        layer.parallax = 1.0f;
        map.backgrounds.push_back(layer);
    }
    map.tiles.emplace_back(glm::vec4(0, 0, 48, 48), glm::vec2(0, 0), 0u, "tilesets/t.png");
    map.tiles.emplace_back(glm::vec4(0, 0, 48, 48), glm::vec2(5000, 0), 0u, "tilesets/t.png"); // culled
    map.props.emplace_back(glm::vec4(0, 0, 96, 96), glm::vec2(-100, 0), 2u, "tilesets/t.png");
    map.characters.emplace_back(&map, "nobody");
    map.colliders.emplace_back(Solid, false, 0.0f, 0.0f);

    map.draw();

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.25f);
    EXPECT_EQ(clear[1], 0.5f);
    EXPECT_EQ(clear[2], 0.75f);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_EQ(queued("backgrounds/missing.png"), 0u);
    EXPECT_EQ(queued("backgrounds/broken.png"), 0u);
    // The one drawable layer queues two sprites. The tile at x 5000 is left out, so the tile key
    // counts one tile plus the prop.
    EXPECT_EQ(queued("backgrounds/sky.png"), 2u);
    EXPECT_EQ(queued("tilesets/t.png"), 2u);
    // The character has no definition loaded, so it draws with the default character image.
    EXPECT_EQ(queued("characters/base.png"), 1u);
    // Colliders are never drawn.
    EXPECT_EQ(queued("gui/colliders.png"), 0u);
}

} // namespace
