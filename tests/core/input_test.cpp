/*
 * Tests how Input turns GLFW key events into per-frame key readings: each case feeds polls of
 * events through Input::keyCallback, calls Input::update to close the frame, then reads isKeyDown,
 * isKeyPressed and isKeyReleased for one key. The state Input keeps is static and shared by every
 * case, so each case starts by clearing it.
 */
#include "core/input.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int space = GLFW_KEY_SPACE, x = GLFW_KEY_X, right = GLFW_KEY_RIGHT;

struct Event {
    int key;
    int action;
};
using Poll = std::vector<Event>;

// The three readings of one key after a frame; operator== and operator<< let EXPECT_EQ compare two
// of them and print them when they differ.
struct Seen {
    bool down, pressed, released;
    bool operator==(const Seen& o) const
    {
        return down == o.down && pressed == o.pressed && released == o.released;
    }
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{down " << s.down << ", pressed " << s.pressed << ", released " << s.released << "}";
}

class InputTest : public testing::Test {
protected:
    // Clears keysNow, keysBefore and the event flag, which outlive any one case.
    void SetUp() override
    {
        keysNow.clear();
        keysBefore.clear();
        Input::keyEventThisFrame = false;
    }

    // Delivers one poll's events, then starts the next frame.
    static void frame(const Poll& poll)
    {
        // The window is passed as null and the scancode and mods as 0; only the key and the action
        // vary between events.
        for (const Event& e : poll)
            Input::keyCallback(nullptr, e.key, 0, e.action, 0);
        Input::update();
    }

    static Seen seen(int key)
    {
        return {Input::isKeyDown(key), Input::isKeyPressed(key), Input::isKeyReleased(key)};
    }
};

TEST_F(InputTest, OnlyTheLastEventOfAPollReadsAsAPressOrARelease)
{
    struct Case {
        std::string name;
        std::vector<Poll> polls;
        int key;
        // frames[i] is checked after polls[i], so every case lists as many frames as polls. In the
        // "press and release in one poll" case, x reads as released but not pressed after the
        // first poll, and as untouched after the empty poll that follows.
        std::vector<Seen> frames;  // what the key reads as after each poll
    };
    const Case cases[] = {
        {"press, hold, release",
         {{{space, GLFW_PRESS}}, {}, {}, {{space, GLFW_RELEASE}}, {}},
         space,
         {{true, true, false}, {true, false, false}, {true, false, false}, {false, false, true},
          {false, false, false}}},
        {"press and release in one poll",
         {{{x, GLFW_PRESS}, {x, GLFW_RELEASE}}, {}},
         x,
         {{false, false, true}, {false, false, false}}},
        {"a repeat of another key after the press",
         {{{right, GLFW_PRESS}}, {{space, GLFW_PRESS}, {right, GLFW_REPEAT}}, {}},
         space,
         {{false, false, false}, {true, false, false}, {true, false, false}}},
        {"a repeat never reads as a new press",
         {{{right, GLFW_PRESS}}, {{right, GLFW_REPEAT}}, {{right, GLFW_REPEAT}}},
         right,
         {{true, true, false}, {true, false, false}, {true, false, false}}},
        {"a release followed by another key's press",
         {{{x, GLFW_PRESS}}, {{x, GLFW_RELEASE}, {space, GLFW_PRESS}}},
         x,
         {{true, true, false}, {false, false, false}}},
        {"a key without a code is stored under -1",
         {{{GLFW_KEY_UNKNOWN, GLFW_PRESS}}},
         GLFW_KEY_UNKNOWN,
         {{true, true, false}}},
        {"a key never touched",
         {{}, {{space, GLFW_PRESS}}},
         x,
         {{false, false, false}, {false, false, false}}},
    };
    for (const Case& c : cases) {
        // Called again for each case because the whole table runs in one test, which the fixture
        // sets up only once.
        SetUp();
        for (size_t i = 0; i < c.polls.size(); ++i) {
            frame(c.polls[i]);
            EXPECT_EQ(seen(c.key), c.frames[i]) << c.name << ", frame " << i;
        }
    }
}

}  // namespace
