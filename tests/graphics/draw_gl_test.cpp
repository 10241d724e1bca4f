// Screen images and text drawn through the real renderer on Mesa, two window pixels a unit.
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "tests/graphics/atlas_texels.h"
#include "tests/graphics/data_tree.h"
#include "tests/graphics/test_window.h"

namespace
{

const Rgb black = { 0, 0, 0 };
const Rgb red = { 255, 0, 0 };
const Rgb green = { 0, 255, 0 };
const Rgb blue = { 0, 0, 255 };

class DrawGlTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The game's own fonts from the built tree; shaders and images from a tree of the test's.
        assets = Assets();
        assets.init();
        tree = std::make_unique<DataTree>();
        tree->copyShaders();
        tree->writeSolid("white.png", 48, 48, 0xFFFFFFFF);
        tree->writeSolid("box.png", 8, 4, 0xFF0000FF);
        tree->writeSolid("blue.png", 8, 4, 0x0000FFFF);
        assets.textureCache.loadAll({ "white.png", "box.png", "blue.png" });
        renderer = Renderer();
        renderer.init();
    }

    static void TearDownTestSuite()
    {
        renderer.release();
        assets.release();
        assets = Assets();
        tree.reset();
    }

    void TearDown() override { renderer.fadeOverlay.colour.a = 0; }

    // One frame as the main loop runs it, read back before the swap.
    static Picture frame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.flush();
        imageDrawCount = 0;
        Picture picture = Picture::read();
        glfwSwapBuffers(TestWindow::window);
        return picture;
    }

    static inline std::unique_ptr<DataTree> tree;
};

TEST_F(DrawGlTest, TextAndImageLandWhereTheyArePlaced)
{
    const int x = 100, y = 50;
    const std::string text = "Hi, gW!";
    drawText(x, y, glm::vec3(0, 1, 0), "pentagram", "default", text);
    drawImage(300, 200, "box.png");
    const Picture picture = frame();

    EXPECT_EQ(picture.boxOf(red), (std::array<int, 4> { 600, 400, 615, 407 }));

    // Every texel of every glyph shows as one 2 x 2 block: green where the bitmap is set,
    // untouched black where it is clear; nothing else is green.
    const Font& font = assets.fontStore.fonts.at("pentagram_default");
    const std::vector<uint8_t> texels = atlasTexels(font);
    float penX = static_cast<float>(x);
    const float baseline = static_cast<float>(y + static_cast<int32_t>(font.pixelSize));
    int greenPixels = 0;
    for (unsigned char c : text) {
        const Glyph& g = font.glyphs[c];
        const int left = static_cast<int>(penX + g.bearingLeft);
        const int top = static_cast<int>(baseline - g.bearingTop);
        const int column0 = static_cast<int>(g.u * static_cast<float>(font.atlasWidth) + 0.5f);
        for (int j = 0; j < static_cast<int>(g.rows); ++j)
            for (int k = 0; k < static_cast<int>(g.width); ++k) {
                const bool set = texels[static_cast<size_t>(j) * font.atlasWidth + column0 + k] == 255;
                for (int d = 0; d < 4; ++d) {
                    const Rgb seen = picture.at(2 * (left + k) + d % 2, 2 * (top + j) + d / 2);
                    ASSERT_EQ(seen, set ? green : black) << "'" << c << "' row " << j << " column " << k;
                    greenPixels += set;
                }
            }
        penX += g.advanceX;
    }
    EXPECT_GT(greenPixels, 100);
    const std::array<int, 4> all = picture.boxOf(green);
    int count = 0;
    for (int row = all[1]; row <= all[3]; ++row)
        for (int column = all[0]; column <= all[2]; ++column)
            count += picture.at(column, row) == green;
    EXPECT_EQ(count, greenPixels);
}

TEST_F(DrawGlTest, LaterImagesLieInFrontAndFromTheThousandthOnTheFadeLeavesThem)
{
    // The box comes first but sorts after "blue.png" in the batch: only depth puts blue in front.
    drawImage(200, 0, "box.png");
    drawImage(204, 0, "blue.png");
    Picture picture = frame();
    EXPECT_EQ(picture.at(2 * 202, 2), red);
    EXPECT_EQ(picture.at(2 * 206, 2), blue);
    EXPECT_EQ(picture.at(2 * 210, 2), blue);

    // At full fade the first 1000 images of a frame are black; the 1001st lies level with the
    // overlay and keeps its colour.
    renderer.fadeOverlay.colour.a = 1;
    drawImage(10, 100, "box.png");
    for (int i = 1; i < 1000; ++i)
        drawImage(-50, -50, "box.png");
    drawImage(100, 100, "blue.png");
    picture = frame();
    EXPECT_EQ(picture.at(2 * 12, 2 * 102), black);
    EXPECT_EQ(picture.at(2 * 102, 2 * 102), blue);
}

} // namespace

// Registered before gtest's own main runs the tests.
testing::Environment* const window = testing::AddGlobalTestEnvironment(new TestWindow());
