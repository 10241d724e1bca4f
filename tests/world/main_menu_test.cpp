/*
 * Drives a MainMenu one frame at a time, the way the main loop does: each frame's GLFW events go
 * through Input::keyCallback, then Input::update turns them into the keysNow and keysBefore maps,
 * then the menu updates. The menu's requests are read from the shared state stack globals. A push
 * with no pops is a new game, and a single pop with no push is closing the program. Every global
 * the menu touches is reset before and after each test, and before each table case, so one case's
 * pending push or held key cannot leak into the next.
 */
#include "world/main_menu.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "core/input.h"
#include "core/state_stack.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "world/level.h"

namespace {

// One key event as GLFW delivers it during a poll.
struct KeyEvent {
    // The GLFW key code and the GLFW action (press, release or repeat) passed on to the key
    // callback.
    int key;
    int action;
};

// What the menu has asked of the state stack by the end of a case.
enum class Outcome { None, NewGame, Close };

class MainMenuTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // The menu writes into process-wide globals (stack requests, key maps, renderer batches,
    // texture cache), so each of them is emptied here, not just the menu's own state.
    static void reset()
    {
        stateStack.clear();
        pendingPush.reset();
        pendingPops = 0;
        keysNow.clear();
        keysBefore.clear();
        Input::keyEventThisFrame = false;
        renderer.camera = glm::vec2(0.0f, 0.0f);
        renderer.imageBatch.clear();
        renderer.textBatch.clear();
        assets.textureCache = TextureCache();
    }

    // One frame of the loop: the poll's events, the keyboard update, the menu's update.
    static void frame(MainMenu& menu, const std::vector<KeyEvent>& poll)
    {
        // The window pointer, scancode and modifiers are unused by these tests. The events must
        // reach the callback before Input::update so that this frame's update sees them.
        for (const KeyEvent& event : poll)
            Input::keyCallback(nullptr, event.key, 0, event.action, 0);
        Input::update();
        menu.update();
    }

    // A push with no pop means the menu stays beneath the new level. Any other mix, such as a push
    // together with a pop, counts as None, so it fails a case that expects an outcome.
    static Outcome outcome()
    {
        if (pendingPush)
            return pendingPops == 0 ? Outcome::NewGame : Outcome::None;
        return pendingPops == 1 ? Outcome::Close : Outcome::None;
    }
};

// Short names keep the case table below readable.
constexpr int down = GLFW_KEY_DOWN, up = GLFW_KEY_UP, x = GLFW_KEY_X, enterKey = GLFW_KEY_ENTER;
constexpr int press = GLFW_PRESS, release = GLFW_RELEASE, repeat = GLFW_REPEAT;

TEST_F(MainMenuTest, KeysMoveTheSelectionAndChooseOnRelease)
{
    struct Case {
        const char* name;
        std::vector<std::vector<KeyEvent>> polls;  // one per frame
        std::vector<int> selections;               // after each frame
        Outcome outcome;
    };
    // The tables show that Down moves on its press, while Up, X and Enter act on their release.
    // With two items, both directions wrap: from 0, one Down gives 1 and a second gives 0.
    const Case cases[] = {
        {"Down twice wraps to New",
         {{{down, press}}, {{down, release}}, {{down, press}}, {{down, release}}},
         {1, 1, 0, 0}, Outcome::None},
        {"Up acts on its release",
         {{{up, press}}, {}, {{up, release}}, {{up, press}}, {{up, release}}},
         {0, 0, 1, 1, 0}, Outcome::None},
        {"a held Down moves once",
         {{{down, press}}, {{down, repeat}}, {{down, repeat}}, {}, {}},
         {1, 1, 1, 1, 1}, Outcome::None},
        {"X held does nothing until released",
         {{{x, press}}, {{x, repeat}}, {}}, {0, 0, 0}, Outcome::None},
        {"X released on New starts a game",
         {{{x, press}}, {}, {{x, release}}}, {0, 0, 0}, Outcome::NewGame},
        {"Enter released on Close ends the program",
         {{{down, press}}, {{down, release}}, {{enterKey, press}}, {{enterKey, release}}},
         {1, 1, 1, 1}, Outcome::Close},
        {"X released on Close ends the program",
         {{{up, press}}, {{up, release}}, {{x, press}}, {{x, release}}},
         {0, 1, 1, 1}, Outcome::Close},
        // Only the last event of a poll counts: the X events hide the Down press.
        {"a poll ending in a release of X",
         {{{down, press}, {x, press}, {x, release}}}, {0}, Outcome::NewGame},
    };
    for (const Case& c : cases) {
        reset();
        MainMenu menu;
        menu.enter();
        std::vector<int> selections;
        for (const auto& poll : c.polls) {
            frame(menu, poll);
            selections.push_back(menu.selection);
        }
        EXPECT_EQ(selections, c.selections) << c.name;
        EXPECT_EQ(outcome(), c.outcome) << c.name;
    }
}

// The key maps are set directly, bypassing the callback. Down going down this frame moves the
// selection by +1 and Up coming up moves it by -1, so starting from 0 the net result is still 0.
TEST_F(MainMenuTest, DownPressedAndUpReleasedInOneFrameCancelOut)
{
    MainMenu menu;
    menu.enter();
    keysBefore = {{down, false}, {up, true}};
    keysNow = {{down, true}, {up, false}};
    menu.update();
    EXPECT_EQ(menu.selection, 0);
}

// pendingPops staying 0 is what keeps the menu on the stack under the pushed level.
TEST_F(MainMenuTest, NewFilesTheHouseAtItsSpawnAndKeepsTheMenu)
{
    MainMenu menu;
    menu.enter();
    frame(menu, {{enterKey, press}});
    frame(menu, {{enterKey, release}});

    auto* level = dynamic_cast<Level*>(pendingPush.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->mapName, "house/main");
    EXPECT_EQ(level->spawn, glm::vec2(-48, 0));
    EXPECT_EQ(pendingPops, 0);
}

// enter loads the cursor texture as well as resetting the selection. resume also puts the camera
// back at the origin, where the menu's screen coordinates assume it.
TEST_F(MainMenuTest, EnterAndResumeResetTheSelection)
{
    MainMenu menu;
    menu.selection = 1;
    menu.enter();
    EXPECT_EQ(menu.selection, 0);
    EXPECT_TRUE(assets.textureCache.has("gui/cursor_mainmenu.png"));

    menu.selection = 1;
    renderer.camera = glm::vec2(300, -40);
    menu.resume();
    EXPECT_EQ(menu.selection, 0);
    EXPECT_EQ(renderer.camera, glm::vec2(0, 0));
}

// The cursor's top edge is 171 plus 32 per item, so selection 1 gives 203. Its x stays at 344 plus
// the image's width.
TEST_F(MainMenuTest, TheCursorStandsBesideTheSelectedItem)
{
    MainMenu menu;
    menu.enter();
    for (int selection : {0, 1}) {
        renderer.imageBatch.clear();
        renderer.textBatch.clear();
        menu.selection = selection;
        menu.draw();
        const auto& images = renderer.imageBatch["gui/cursor_mainmenu.png"];
        ASSERT_EQ(images.size(), 1u);
        // A screen image's model moves it to its right edge (it is mirrored), at its top.
        const float width = assets.textureCache.imageSize("gui/cursor_mainmenu.png").x;
        EXPECT_FLOAT_EQ(images[0].model[3][0], 344 + width);
        EXPECT_FLOAT_EQ(images[0].model[3][1], 171 + 32 * selection);

        // The title and both items.
        size_t texts = 0;
        for (const auto& entry : renderer.textBatch)
            texts += entry.second.size();
        EXPECT_EQ(texts, 3u);
    }
}

}  // namespace
