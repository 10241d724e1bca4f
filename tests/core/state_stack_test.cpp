/*
 * These tests drive the state stack's fade transition one frame at a time through its program-wide
 * globals, and read back the order of state hooks from a shared journal. The fixture moves the
 * clock by a chosen frame length before each updateTransition call. It also hands new states in
 * through pendingPush, and requestPop asks for a pop. Because the stack, the pending request, the
 * fade and the clock are all shared, every test starts and ends with a full reset.
 */
#include "core/state_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"

namespace {

// The journal is global because destructors write into it after their state has left the stack,
// where no test object can still reach them.
std::vector<std::string> journal;

// Writes every hook, and its destruction, into the journal under its name.
class RecordingState final : public State {
public:
    explicit RecordingState(std::string name) : name(std::move(name)) {}
    ~RecordingState() override { journal.push_back(name + " destroyed"); }
    void enter() override { journal.push_back(name + " enter"); }
    void pause() override { journal.push_back(name + " pause"); }
    void resume() override { journal.push_back(name + " resume"); }
    void update() override { journal.push_back(name + " update"); }

    std::string name;
};

class StateStackTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Clearing stateStack destroys any leftover states, which logs their destruction; the journal
    // is cleared after that, so those entries never reach the next test.
    static void reset()
    {
        stateStack.clear();
        pendingPush.reset();
        pendingPops = 0;
        fade = 0;
        currentTime = previousTime = 0;
        journal.clear();
    }

    // One transition step after a frame of the given length.
    static void step(double frameLength)
    {
        // The frame length becomes currentTime minus previousTime; the tests below expect
        // step(0.1) to move the fade by 0.4.
        previousTime = currentTime;
        currentTime += frameLength;
        updateTransition();
    }

    // Runs frames of the given length until the fade is back to clear.
    static void settle(double frameLength = 0.05)
    {
        // The cap of 100 frames makes a transition that never finishes fail its assertions instead
        // of hanging the test; at 0.2 of fade per 0.05 frame, a full in and out takes about ten
        // steps.
        for (int i = 0; i < 100 && (fade > 0 || pendingPush || pendingPops); ++i)
            step(frameLength);
    }

    static void push(const std::string& name)
    {
        // Assigning over an earlier pending push destroys that state before it is ever entered.
        pendingPush = std::make_unique<RecordingState>(name);
    }
};

TEST_F(StateStackTest, APushOnAnEmptyStackEntersWithoutAPause)
{
    push("menu");
    settle();
    ASSERT_EQ(stateStack.size(), 1u);
    EXPECT_EQ(journal, (std::vector<std::string>{"menu enter"}));
}

TEST_F(StateStackTest, AChangeOfLevelPopsBeforeItPushes)
{
    push("menu");
    settle();
    push("level 1");
    settle();
    journal.clear();

    requestPop();
    requestPop();  // sets, does not add: one state is popped
    push("level 2");
    settle();

    // The popped level is destroyed first, so the menu it uncovered is resumed and then paused
    // again as level 2 goes on top of it.
    EXPECT_EQ(journal, (std::vector<std::string>{"level 1 destroyed", "menu resume", "menu pause",
                                                 "level 2 enter"}));
    ASSERT_EQ(stateStack.size(), 2u);
    EXPECT_EQ(static_cast<RecordingState*>(getTopState())->name, "level 2");
}

TEST_F(StateStackTest, AReplacedPendingStateIsDestroyedUnentered)
{
    push("first");
    push("second");
    EXPECT_EQ(journal, (std::vector<std::string>{"first destroyed"}));
    settle();
    EXPECT_EQ(journal, (std::vector<std::string>{"first destroyed", "second enter"}));
}

TEST_F(StateStackTest, PoppingTheOnlyStateLeavesTheStackEmpty)
{
    push("menu");
    settle();
    requestPop();
    settle();
    EXPECT_TRUE(stateStack.empty());
    EXPECT_FALSE(pendingPush);
    EXPECT_EQ(journal.back(), "menu destroyed");
}

TEST_F(StateStackTest, APopOfAnEmptyStackStillPushes)
{
    requestPop();
    push("menu");
    settle();
    // A pop asked of an empty stack is dropped back to zero, and it does not block the push.
    EXPECT_EQ(pendingPops, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"menu enter"}));
}

TEST_F(StateStackTest, TheFadeMovesByFourTimesTheFrameLength)
{
    push("menu");
    // Fade 0.4, then 0.8, then 1.2, which is held at 1 at the switch; from there it falls 1 - 0.4
    // = 0.6, and 0.6 - 0.8 is held at 0.
    step(0.1);
    EXPECT_FLOAT_EQ(fade, 0.4f);
    step(0.1);
    EXPECT_FLOAT_EQ(fade, 0.8f);
    EXPECT_TRUE(stateStack.empty()) << "nothing switches before full black";
    step(0.1);
    EXPECT_EQ(fade, 1.0f) << "the switch sets the fade to exactly 1";
    EXPECT_EQ(stateStack.size(), 1u);
    step(0.1);
    EXPECT_FLOAT_EQ(fade, 0.6f);
    step(0.2);
    EXPECT_EQ(fade, 0.0f) << "the fade stops at exactly 0";
    step(0.1);
    EXPECT_EQ(fade, 0.0f);
}

TEST_F(StateStackTest, AQuarterSecondFrameFinishesEachHalfInOneStep)
{
    push("menu");
    // 4 × 0.25 = 1 reaches full black in one step, and any longer frame on the way back clamps to
    // 0.
    step(0.25);
    EXPECT_EQ(fade, 1.0f);
    EXPECT_EQ(stateStack.size(), 1u);
    step(3.0);  // a long frame, such as a level loading its map
    EXPECT_EQ(fade, 0.0f);
}

}  // namespace
