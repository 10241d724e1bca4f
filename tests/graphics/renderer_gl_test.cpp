// The renderer drawing into the real 1280x720 window on Mesa, its pixels read back.
#include "graphics/renderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/clock.h"
#include "graphics/assets.h"
#include "graphics/sprite.h"
#include "tests/graphics/data_tree.h"
#include "tests/graphics/test_window.h"

namespace
{

using Rgba = std::array<int, 4>;

const Rgba black = { 0, 0, 0, 255 };
const Rgba white = { 255, 255, 255, 255 };
const Rgba red = { 255, 0, 0, 255 };
const Rgba green = { 0, 255, 0, 255 };
const Rgba blue = { 0, 0, 255, 255 };

// The window's back buffer after one flush, rows counted from the top.
struct Frame {
    std::vector<unsigned char> bytes;

    Rgba at(int column, int row) const
    {
        // glReadPixels stores rows from the bottom of the window up, so a row counted from the top
        // is flipped first. For example, column 0 of row 0 in the 1280x720 window reads from byte
        // (719 * 1280 + 0) * 4 = 3681280, the start of the last stored row.
        const size_t i = (static_cast<size_t>(windowHeight - 1 - row) * windowWidth + column) * 4;
        return { bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3] };
    }

    // The smallest box around every pixel that is not black: left, top, right, bottom.
    std::array<int, 4> litBox() const
    {
        // The box starts inverted so that the first lit pixel replaces every side. An all-black
        // frame keeps right at -1, and the tests read that as nothing drawn.
        std::array<int, 4> box = { windowWidth, windowHeight, -1, -1 };
        for (int row = 0; row < windowHeight; ++row)
            for (int column = 0; column < windowWidth; ++column)
                if (at(column, row) != black) {
                    box[0] = std::min(box[0], column);
                    box[1] = std::min(box[1], row);
                    box[2] = std::max(box[2], column);
                    box[3] = std::max(box[3], row);
                }
        return box;
    }
};

// Colour only: the window's alpha channel is blended too but never shown.
bool nearColour(const Rgba& a, const Rgba& b, int tolerance = 3)
{
    // Only the first three channels are compared, so alpha differences never fail a match.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// A world quad of the given size with its bottom-left corner at (x, y) and model z.
Instance worldQuad(float x, float y, float z, float w = 48, float h = 48)
{
    // The quad is moved to (x, y, z) and then scaled, so the unit corner (0, 0) lands on (x, y)
    // and (1, 1) lands on (x + w, y + h). The source rectangle is the whole 48x48 image.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
    return Instance(glm::scale(model, glm::vec3(w, h, 1)), glm::vec4(1), glm::vec4(0, 0, 48, 48));
}

// A screen image as the screen-drawing functions place it: mirrored in x, top-left at (x, y).
Instance screenQuad(float x, float y, float w, float h, float z, glm::vec4 src)
{
    // Rotating half a turn about y sends unit x to -w, so translating to x + w puts the left edge
    // back at x. For example, x 100 and w 48 span 100 to 148 with the texture reversed, as the
    // screen-drawing functions leave it.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(x + w, y, z));
    model = glm::rotate(model, 3.14159274f, glm::vec3(0, 1, 0));
    model = glm::scale(model, glm::vec3(w, h, 1));
    return Instance(model, glm::vec4(1), src);
}

// One window and context for the whole executable, set up the way the game's start-up does.
class Window : public TestWindow
{
public:
    // This runs once for the executable. The data tree is written before loadAll reads its files,
    // and the renderer is reset and initialised only after the cache holds every key. The red,
    // green, blue and white images are the colours the tests compare against, and pattern.png is
    // the 4x2 grid that is read back cell by cell.
    void SetUp() override
    {
        TestWindow::SetUp();
        tree = new DataTree();
        tree->copyShaders();
        tree->writeSolid("white.png", 48, 48, 0xFFFFFFFF);
        tree->writeSolid("red.png", 48, 48, 0xFF0000FF);
        tree->writeSolid("green.png", 48, 48, 0x00FF00FF);
        // Left half clear, right half blue.
        std::vector<uint32_t> holes;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                holes.push_back(x < 24 ? 0x00000000 : 0x0000FFFF);
        tree->writeImage("holes.png", 48, 48, holes);
        tree->writeImage("pattern.png", 4, 2,
            { 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF,
                0x808080FF });
        assets.textureCache.loadAll({ "white.png", "red.png", "green.png", "holes.png", "pattern.png" });

        // The global renderer is replaced by a default one before init, so no state from static
        // construction carries over.
        renderer = Renderer();
        renderer.init();
    }

    void TearDown() override
    {
        // The renderer's GL objects and the cached textures go before the data tree they were
        // loaded from is deleted.
        renderer.release();
        assets.textureCache = TextureCache();
        delete tree;
        tree = nullptr;
    }

    static inline DataTree* tree = nullptr;
};

class RendererGlTest : public testing::Test
{
protected:
    // The renderer is a global shared by every test, so the camera and the fade alpha that some
    // tests change are put back here.
    void TearDown() override
    {
        renderer.camera = glm::vec2(0, 0);
        renderer.fadeOverlay.colour.a = 0;
    }

    // Clears as the frame loop does, flushes and reads the frame back.
    static Frame frame()
    {
        // The depth buffer is cleared along with colour, so depths left by the previous frame
        // cannot hide this frame's quads.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.flush();
        Frame picture;
        picture.bytes.resize(static_cast<size_t>(windowWidth) * windowHeight * 4);
        // An alignment of 1 packs the rows tightly, matching the size reserved for the picture.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.bytes.data());
        // The pixels are read before the swap, because the back buffer's contents are undefined
        // once it has been swapped.
        glfwSwapBuffers(Window::window);
        return picture;
    }
};

} // namespace

TEST_F(RendererGlTest, SpriteAtTheOriginCoversTheCentreOfTheWindow)
{
    Sprite sprite(glm::vec4(0, 0, 48, 48), "white.png");
    sprite.draw();
    const Frame picture = frame();
    // A 48-unit sprite covers 96 pixels, so one world unit is two pixels. Its bottom-left corner
    // sits at the window centre, which gives columns 640 to 735 and rows 264 to 359, with world y
    // pointing up.
    EXPECT_EQ(picture.litBox(), (std::array<int, 4> { 640, 264, 735, 359 }));
    EXPECT_EQ(picture.at(700, 300), white);
}

TEST_F(RendererGlTest, ViewFollowsTheCameraInTenths)
{
    // Each sprite edge sits a fraction of a pixel from a pixel centre, on the other side of it
    // than the unrounded camera would put it.
    struct Case {
        glm::vec2 camera;
        glm::vec2 sprite;
        int firstColumn;
        int bottomRow;
    } cases[] = {
        { { 12.25f, -12.25f }, { 12.525f, -12.025f }, 640, 358 }, // drawn from (12.3, -12.3)
        { { 12.24f, 0.04f }, { 12.46f, 0.26f }, 641, 358 }, // drawn from (12.2, 0)
    };
    // Worked through for the first case: the camera rounds to 12.3, so the left edge lies (12.525
    // - 12.3) * 2 = 0.45 px right of the centre, at 640.45. That is before column 640's centre at
    // 640.5, so column 640 is lit. The unrounded 12.25 would give 640.55 and start at 641. In y,
    // the bottom edge is 0.55 px up at 359.45, which misses row 359's centre at 359.5.
    for (const Case& c : cases) {
        renderer.camera = c.camera;
        Sprite sprite(glm::vec4(0, 0, 48, 48), "white.png");
        sprite.position = c.sprite;
        sprite.draw();
        const std::array<int, 4> box = frame().litBox();
        EXPECT_EQ(box[0], c.firstColumn) << "camera " << c.camera.x << ", " << c.camera.y;
        EXPECT_EQ(box[3], c.bottomRow) << "camera " << c.camera.x << ", " << c.camera.y;
    }
}

// The drawn cases lie strictly inside world z 0 to 21 and screen z -1 to 10. The view maps world z
// 1 to eye z 0, and the projections put eye z 20 and -1, and screen z -1 and 10, on the clip
// planes.
TEST_F(RendererGlTest, QuadsOutsideTheDepthRangesAreNotDrawn)
{
    struct Case {
        bool world;
        float z;
        bool drawn;
    } cases[] = {
        { true, 0.0f, false },
        { true, 0.01f, true },
        { true, 20.99f, true },
        { true, 21.5f, false },
        { true, -0.5f, false },
        { false, -0.99f, true },
        { false, 9.99f, true },
        { false, 10.5f, false },
        { false, -1.5f, false },
    };
    for (const Case& c : cases) {
        if (c.world)
            renderer.submitSprite("white.png", worldQuad(0, 0, c.z));
        else
            renderer.submitImage("white.png", screenQuad(100, 100, 48, 48, c.z, glm::vec4(0, 0, 48, 48)));
        const Frame picture = frame();
        // A right edge of 0 or more means at least one pixel is lit.
        EXPECT_EQ(picture.litBox()[2] >= 0, c.drawn) << (c.world ? "world z " : "screen z ") << c.z;
    }
}

TEST_F(RendererGlTest, FirstScreenImageCoversWorldQuadsBelowZ17)
{
    // Image 0 of a frame lies at screen z 1; world quads nearer than about z 17.18 cover it.
    struct Case {
        float worldZ;
        Rgba shown;
    } cases[] = { { 2.0f, red }, { 16.9f, red }, { 17.5f, white }, { 20.0f, white } };
    for (const Case& c : cases) {
        // The world quad spans the whole 640x360 view. The red image covers screen units 100 to
        // 148, that is pixels 200 to 295, so the sampled pixel 240 lies in both.
        renderer.submitSprite("white.png", worldQuad(-320, -180, c.worldZ, 640, 360));
        renderer.submitImage("red.png", screenQuad(100, 100, 48, 48, 1, glm::vec4(0, 0, 48, 48)));
        EXPECT_EQ(frame().at(2 * 120, 2 * 120), c.shown) << "world z " << c.worldZ;
    }
}

TEST_F(RendererGlTest, FadeOverlayDarkensEverything)
{
    struct Case {
        float fade;
        int level;
    } cases[] = { { 0.0f, 255 }, { 0.5f, 128 }, { 1.0f, 0 } };
    for (const Case& c : cases) {
        // The world quad fills the window and the image covers its top-left 200x200 pixels. The
        // sample points take both of them and all four window corners.
        renderer.submitSprite("white.png", worldQuad(-320, -180, 2, 640, 360));
        renderer.submitImage("white.png", screenQuad(0, 0, 100, 100, 1, glm::vec4(0, 0, 48, 48)));
        renderer.fadeOverlay.colour.a = c.fade;
        const Frame picture = frame();
        const int points[][2] = { { 0, 0 }, { 100, 100 }, { 640, 360 }, { 1279, 719 }, { 1000, 50 } };
        for (const auto& p : points) {
            const Rgba pixel = picture.at(p[0], p[1]);
            // A fade of 0.5 leaves about 255 * 0.5 = 127.5, which reads back as 127 or 128; the
            // tolerance of 3 allows for that rounding.
            EXPECT_TRUE(nearColour(pixel, { c.level, c.level, c.level, 255 }))
                << "fade " << c.fade << " at " << p[0] << ", " << p[1] << ": "
                << testing::PrintToString(pixel);
        }
    }
}

TEST_F(RendererGlTest, NearerSpriteLiesInFrontWhateverTheOrder)
{
    // A sprite's model z is 2 plus its depth, so red lies at 2.5 and green at 2.25, and the depth
    // test rather than the call order has to keep red in front. Green, moved by (24, 24), covers
    // columns 688 to 783 and rows 216 to 311, so (760, 250) shows only green.
    for (bool redFirst : { true, false }) {
        Sprite near(glm::vec4(0, 0, 48, 48), "red.png");
        near.depth = 0.5f;
        Sprite far(glm::vec4(0, 0, 48, 48), "green.png");
        far.depth = 0.25f;
        far.position = glm::vec2(24, 24);
        if (redFirst) {
            near.draw();
            far.draw();
        } else {
            far.draw();
            near.draw();
        }
        const Frame picture = frame();
        EXPECT_EQ(picture.at(700, 300), red) << "overlap, red first " << redFirst;
        EXPECT_EQ(picture.at(760, 250), green) << "far only, red first " << redFirst;
    }
}

TEST_F(RendererGlTest, ScreenImageShowsAsInItsFileAndMirrorsWithNegativeWidth)
{
    const Rgba cells[2][4] = { { red, green, blue, white },
        { { 255, 255, 0, 255 }, { 0, 255, 255, 255 }, { 255, 0, 255, 255 }, { 128, 128, 128, 255 } } };
    for (bool mirrored : { false, true }) {
        // A source starting at x 4 with width -4 reads the columns right to left. Each texel
        // covers 10x10 screen units, or 20x20 pixels, and each cell is sampled at its centre. The
        // whole image spans pixels 200 to 279 by 100 to 139.
        const glm::vec4 src = mirrored ? glm::vec4(4, 0, -4, 2) : glm::vec4(0, 0, 4, 2);
        renderer.submitImage("pattern.png", screenQuad(100, 50, 40, 20, 1, src));
        const Frame picture = frame();
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column) {
                const int shown = mirrored ? 3 - column : column;
                const Rgba pixel = picture.at(2 * (100 + 10 * column + 5), 2 * (50 + 10 * row + 5));
                EXPECT_EQ(pixel, cells[row][shown])
                    << "cell " << column << ", " << row << (mirrored ? " mirrored" : "");
            }
        EXPECT_EQ(picture.litBox(), (std::array<int, 4> { 200, 100, 279, 139 }));
    }
}

TEST_F(RendererGlTest, TransparentTexelsHideNothingBehindThem)
{
    // "holes.png" is drawn first (key order) and nearer; the red image behind shows through
    // its clear half.
    renderer.submitImage("red.png", screenQuad(100, 100, 48, 48, 0.9f, glm::vec4(0, 0, 48, 48)));
    // Screen z -1 is near and 10 is far, so 0.5 lies in front of 0.9. Because holes.png is drawn
    // first, red appears in the clear half only if those texels leave the depth buffer free.
    renderer.submitImage("holes.png", screenQuad(100, 100, 48, 48, 0.5f, glm::vec4(0, 0, 48, 48)));
    const Frame picture = frame();
    EXPECT_EQ(picture.at(2 * 110, 2 * 120), red);
    EXPECT_EQ(picture.at(2 * 140, 2 * 120), blue);
}

TEST_F(RendererGlTest, AddedKeysMoveLayersAndTheNextFlushUploadsThem)
{
    Sprite sprite(glm::vec4(0, 0, 48, 48), "red.png");
    sprite.draw();
    EXPECT_EQ(frame().at(700, 300), red);

    // The name is compared after the next flush, to show that the re-upload reuses the same
    // texture object.
    const GLuint name = renderer.textureArray;
    ASSERT_NE(name, 0u);
    const int32_t before = assets.textureCache.layerOf("red.png");
    // Loading a key marks the cache dirty. The flush that follows uploads the shifted layers and
    // clears the flag.
    assets.textureCache.load("a_missing.png"); // sorts first: every image moves up a layer
    EXPECT_EQ(assets.textureCache.layerOf("red.png"), before + 1);
    sprite.draw();
    EXPECT_EQ(frame().at(700, 300), red);
    EXPECT_FALSE(assets.textureCache.dirty);
    EXPECT_EQ(renderer.textureArray, name);
}

TEST_F(RendererGlTest, ArrayLayersTakeTheLargestWidthAndHeight)
{
    DataTree sizes;
    sizes.writeSolid("square.png", 16, 16, 0xFFFFFFFF);
    sizes.writeSolid("wide.png", 32, 8, 0xFFFFFFFF);
    TextureCache cache;
    // The missing file still takes a layer, so the array has three layers. Its size is the largest
    // width of 32 from wide.png and the largest height of 16 from square.png.
    cache.loadAll({ "square.png", "wide.png", "missing.png" });
    GLuint name = 0;
    cache.upload(name);
    ASSERT_NE(name, 0u);
    GLint width = 0, height = 0, depth = 0;
    // These queries read the array that upload left bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &depth);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(depth, 3);

    const GLuint first = name;
    // A second upload into a name that is already set keeps that name.
    cache.upload(name);
    EXPECT_EQ(name, first);

    glDeleteTextures(1, &name);
    // The shared renderer's array is bound again, because this test bound and then deleted its
    // own.
    glBindTexture(GL_TEXTURE_2D_ARRAY, renderer.textureArray);
}

TEST_F(RendererGlTest, TextIsDrawnByAtlasAndCoveredByTheFade)
{
    // Two opaque one-texel atlases; the lower name is drawn first and wins where the meshes
    // overlap, at the one depth all text shares.
    GLuint atlases[2];
    glGenTextures(2, atlases);
    // Each atlas is a single alpha texel at 255, so glyphs sampled from it are fully opaque.
    const unsigned char opaque = 255;
    for (GLuint atlas : atlases) {
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &opaque);
    }
    const GLuint low = std::min(atlases[0], atlases[1]);
    const GLuint high = std::max(atlases[0], atlases[1]);
    auto mesh = [](GLuint atlas, float x, float y, glm::vec3 rgb) {
        TextMesh m;
        // The two quads span x 100 to 140 and 120 to 160 in screen units, so pixel 260 (screen
        // 130) lies where both overlap.
        const float corners[4][2] = { { x, y }, { x, y + 20 }, { x + 40, y + 20 }, { x + 40, y } };
        for (const auto& c : corners)
            m.vertices.insert(m.vertices.end(), { c[0], c[1], 0.5f, 0.5f, rgb.r, rgb.g, rgb.b });
        m.indices = { 0, 1, 2, 2, 3, 0 };
        m.texture = atlas;
        return m;
    };

    for (float fade : { 0.0f, 1.0f }) {
        renderer.queueText(mesh(high, 100, 100, glm::vec3(1, 0, 0)));
        // An empty mesh is queued between the other two, so a batch with no indices must not
        // disturb the drawing.
        TextMesh spaces; // no glyph quads at all
        spaces.texture = high;
        renderer.queueText(spaces);
        renderer.queueText(mesh(low, 120, 100, glm::vec3(0, 0, 1)));
        renderer.fadeOverlay.colour.a = fade;
        const Frame picture = frame();
        if (fade == 0) {
            EXPECT_EQ(picture.at(2 * 110, 2 * 110), red);
            EXPECT_EQ(picture.at(2 * 130, 2 * 110), blue); // overlap: the lower atlas first
            EXPECT_EQ(picture.at(2 * 150, 2 * 110), blue);
        } else {
            EXPECT_EQ(picture.litBox()[2], -1) << "text shows through a full fade";
        }
        // Each flush empties the text batch, so the second pass draws only what it queued again.
        EXPECT_TRUE(renderer.textBatch.empty());
    }
    glDeleteTextures(2, atlases);
}

TEST_F(RendererGlTest, MissingImageShaderLeavesOnlyThatProgramZero)
{
    DataTree partial;
    // With this tree, init has to fail only the image program, while the other two programs still
    // build.
    partial.copyShaders("img.frag");
    Renderer other;
    other.init();
    EXPECT_EQ(other.imageProgram, 0u);
    EXPECT_NE(other.spriteProgram, 0u);
    EXPECT_NE(other.textProgram, 0u);
    other.release();
    // The vertex array that other.init bound, and that release then deleted, is replaced by the
    // shared renderer's.
    glBindVertexArray(renderer.vao);
}

TEST_F(RendererGlTest, ReleaseDeletesEachObjectOnce)
{
    Renderer other;
    other.init();
    const GLuint vao = other.vao;
    const GLuint buffer = other.quadVbo;
    const GLuint program = other.spriteProgram;
    ASSERT_TRUE(glIsProgram(program));
    other.release();
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(other.vao, 0u);
    EXPECT_EQ(other.spriteProgram, 0u);
    EXPECT_EQ(other.textureArray, 0u);
    // Errors already pending are drained, so the final check counts only what the second release
    // raises.
    while (glGetError() != GL_NO_ERROR) { }
    other.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The shared renderer's vertex array is bound again after the other renderer's was deleted.
    glBindVertexArray(renderer.vao);
}

namespace
{

// Registered before gtest's own main runs the tests.
testing::Environment* const window = testing::AddGlobalTestEnvironment(new Window());

} // namespace
