#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/state_stack.h"
#include "world/character.h"
#include "world/collider.h"
#include "world/level.h"
#include "world/map.h"
#include "world/transition.h"

// Positions in failure messages as numbers rather than bytes.
namespace glm
{
void PrintTo(const vec2& v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ")";
}
} // namespace glm

namespace
{

constexpr double frame = 1.0 / 60;

// The keys of one frame, as the level passes them to the player.
struct Keys {
    bool right = false;
    bool left = false;
    bool jump = false;
    bool up = false;
    bool down = false;
};
constexpr Keys none {};
constexpr Keys right { true, false, false, false, false };
constexpr Keys left { false, true, false, false, false };
constexpr Keys jump { false, false, true, false, false };
constexpr Keys jumpRight { true, false, true, false, false };
constexpr Keys up { false, false, false, true, false };
constexpr Keys down { false, false, false, false, true };

// A small room built in place, with one character (the last one, as the player would be) driven
// frame by frame through Map::update at exactly 60 frames a second.
class Room : public ::testing::Test
{
public:
    void SetUp() override
    {
        previousTime = 0;
        currentTime = frame;
    }

    // A transition that fired is left filed with the state stack.
    void TearDown() override
    {
        pendingPush.reset();
        pendingPops = 0;
    }

    void cell(int type, float x, float y, bool mirrored = false)
    {
        map.colliders.push_back(Collider(type, mirrored, x, y));
    }

    // A row of Solid cells whose tops are at floorTop, from column `from` to column `to`.
    void floor(int from, int to, float floorTop = 0)
    {
        for (int column = from; column <= to; ++column)
            cell(Solid, column * 48.0f, floorTop - 48);
    }

    // A ladder of `cells` cells standing on y = 0 in column `column`.
    void ladder(int column, int cells)
    {
        for (int i = 0; i < cells; ++i)
            cell(Ladder, column * 48.0f, i * 48.0f);
    }

    // What the map reader does once every line is read.
    void markCovered()
    {
        for (Collider& c : map.colliders)
            if (map.colliderAt(c.position.x, c.position.y + 48) != nullptr)
                c.coveredAbove = true;
    }

    Character& place(float x, float y, bool isPlayer = true)
    {
        markCovered();
        map.characters.push_back(Character(&map, "movement-test"));
        Character& c = map.characters.back();
        c.position = { x, y };
        c.sprite.position = c.position;
        c.isPlayer = isPlayer;
        c.sprite.depth = isPlayer ? 2.75f : 2.25f;
        return c;
    }

    Character& hero() { return map.characters.back(); }

    // The position of the collider the hero's walking step finds under its feet (the foot
    // cell's, else the one under it), with the feet on its surface; NaN, and a failure, when
    // there is none.
    glm::vec2 standingOn()
    {
        const Character& c = hero();
        const float column = std::floor((c.position.x + 24) / 48);
        const float row = std::floor(c.position.y / 48);
        const Collider* under = map.colliderAt(column * 48, row * 48);
        if (under == nullptr)
            under = map.colliderAt(column * 48, (row - 1) * 48);
        if (under == nullptr) {
            ADD_FAILURE() << "nothing under the feet at " << c.position.x << ", " << c.position.y;
            return glm::vec2(NAN, NAN);
        }
        EXPECT_EQ(c.position.y, float(under->heightAt(int(c.position.x + 24))));
        return under->position;
    }

    // An empty room for the next case of a table.
    void reset()
    {
        TearDown();
        map.characters.clear();
        map.colliders.clear();
        for (Trigger* trigger : map.triggers)
            delete trigger;
        map.triggers.clear();
        SetUp();
    }

    void step(Keys keys = none)
    {
        Character& c = hero();
        if (keys.right)
            c.moveRight();
        if (keys.left)
            c.moveLeft();
        if (keys.jump)
            c.jump();
        if (keys.up)
            c.climbUp();
        if (keys.down)
            c.climbDown();
        map.update();
    }

    void steps(int count, Keys keys = none)
    {
        for (int i = 0; i < count; ++i)
            step(keys);
    }

    // The steps from here on last `seconds` each: the clock moves on once, and every step reads
    // the same interval, as the steps above do.
    void lasting(double seconds)
    {
        previousTime = currentTime;
        currentTime = previousTime + seconds;
    }

    Map map;
};

using Walking = Room;

TEST_F(Walking, SpeedsUpToTopSpeedAndBrakesToAStandstill)
{
    floor(-2, 20);
    Character& c = place(0, 0);
    const std::vector<float> speeding = { 8.53f, 17.07f, 25.60f, 34.13f, 42.67f, 51.20f, 59.73f, 64 };
    for (size_t i = 0; i < speeding.size(); ++i) {
        step(right);
        EXPECT_NEAR(c.velocity.x, speeding[i], 0.005f) << "frame " << i + 1;
    }
    EXPECT_EQ(c.velocity.x, 64.0f);
    const std::vector<float> braking = { 55.47f, 46.93f, 38.40f, 29.87f, 21.33f, 12.80f, 0 };
    for (size_t i = 0; i < braking.size(); ++i) {
        step();
        EXPECT_NEAR(c.velocity.x, braking[i], 0.005f) << "braking frame " << i + 1;
    }
    EXPECT_EQ(c.velocity.x, 0.0f);
    EXPECT_TRUE(c.onGround);
    EXPECT_EQ(c.position.y, 0.0f);
    EXPECT_FALSE(c.facingLeft);

    steps(8, left);
    EXPECT_EQ(c.velocity.x, -64.0f);
    EXPECT_TRUE(c.facingLeft);
}

TEST_F(Walking, ALongFrameBrakesToAStandstillWithoutTurningBack)
{
    floor(-2, 20);
    Character& c = place(0, 0);
    steps(8, right);
    currentTime = previousTime + 0.5;
    step();
    EXPECT_EQ(c.velocity.x, 0.0f);
    EXPECT_FALSE(c.facingLeft);
}

TEST_F(Walking, InTheAirOnlySpeedsUpTheWayItFaces)
{
    floor(-2, 20);
    Character& c = place(0, 0);
    c.facingLeft = true;
    step(jump);
    ASSERT_FALSE(c.onGround);
    steps(5, right);
    EXPECT_EQ(c.velocity.x, 0.0f);
    EXPECT_TRUE(c.facingLeft);
    steps(2, left);
    EXPECT_NEAR(c.velocity.x, -17.07f, 0.005f);
    EXPECT_TRUE(c.facingLeft);
}

TEST_F(Walking, ASolidCellStopsTheWalkAgainstIt)
{
    struct Case {
        Keys keys;
        float start;
        float wallX;
        float stop;
    };
    for (const Case& k : { Case { right, 0, 240, 192 }, Case { left, 0, -240, -192 } }) {
        SCOPED_TRACE(k.wallX);
        reset();
        floor(-6, 6);
        cell(Solid, k.wallX, 0);
        Character& c = place(k.start, 0);
        steps(240, k.keys);
        EXPECT_EQ(c.position.x, k.stop);
        EXPECT_EQ(c.velocity.x, 0.0f);
        EXPECT_TRUE(c.onGround);
        EXPECT_EQ(c.position.y, 0.0f);
        // Pushing on: the character stays put and standing, while its walking clock runs.
        float clock = c.animTime;
        steps(30, k.keys);
        EXPECT_EQ(c.position.x, k.stop);
        EXPECT_EQ(c.velocity.x, 0.0f);
        EXPECT_GT(c.animTime, clock);
        c.draw();
        EXPECT_EQ(c.sprite.src, glm::vec4(k.keys.left ? 48 : 0, 0, 48, 96)) << "the standing cell";
    }
}

TEST_F(Walking, ASolidCellAtHeadHeightDoesNotStopTheWalk)
{
    floor(-2, 10);
    cell(Solid, 240, 48);
    Character& c = place(0, 0);
    steps(300, right);
    EXPECT_GT(c.position.x, 300.0f);
    EXPECT_EQ(c.position.y, 0.0f);
}

TEST_F(Walking, OffALedgeLeavesTheGroundAndFallsFromTheNextStep)
{
    floor(-2, 2);
    Character& c = place(96, 0);
    c.velocity.x = 64;
    int frames = 0;
    while (c.onGround && frames < 120) {
        step(right);
        ++frames;
    }
    ASSERT_FALSE(c.onGround);
    // The foot point is past the last floor cell, and gravity has not acted yet.
    EXPECT_GE(c.position.x + 24 - c.velocity.x * float(frame), 144.0f);
    EXPECT_EQ(c.velocity.y, 0.0f);
    EXPECT_EQ(c.position.y, 0.0f);
    step(right);
    EXPECT_NEAR(c.velocity.y, -7.75f, 0.001f);
    EXPECT_LT(c.position.y, 0.0f);
}

TEST_F(Walking, ANewCharacterSettlesOnTheColliderUnderItOrFalls)
{
    struct Case {
        float x;
        float y;
        bool grounded;
        float settledY;
    };
    const Case cases[] = {
        { 0, 30, true, 48 }, // the foot cell holds the block: lifted onto its top
        { 0, 60, true, 48 }, // the cell under the foot cell holds it: put down onto it
        { 0, 100, false, 100 }, // two cells up: nothing under it
        { 60, 30, false, 30 }, // beside the block
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        reset();
        cell(Solid, 0, 0);
        Character& c = place(k.x, k.y);
        step();
        EXPECT_EQ(c.onGround, k.grounded);
        EXPECT_EQ(c.position.y, k.settledY);
        EXPECT_EQ(c.velocity.y, 0.0f);
        step();
        if (k.grounded) {
            EXPECT_EQ(c.position.y, k.settledY);
        } else {
            EXPECT_LT(c.velocity.y, 0.0f);
            EXPECT_LT(c.position.y, k.y);
        }
    }
}

using Jumping = Room;

TEST_F(Jumping, FromFlatGroundPeaksAboutFiftyTwoUpAndLandsInTheFiftySeventhFrame)
{
    floor(-2, 2);
    Character& c = place(0, 0);
    step(jump);
    float peak = c.position.y;
    int frames = 1;
    while (!c.onGround && frames < 200) {
        step();
        peak = std::max(peak, c.position.y);
        ++frames;
    }
    EXPECT_EQ(frames, 57);
    EXPECT_NEAR(peak, 52.0f, 1.0f);
    EXPECT_EQ(c.position.y, 0.0f);
    EXPECT_EQ(c.velocity.y, 0.0f);
}

TEST_F(Jumping, WithRightHeldGetsOntoAOneCellBlock)
{
    floor(-2, 6);
    cell(Solid, 144, 0);
    Character& c = place(72, 0);
    steps(30, right);
    ASSERT_EQ(c.position.x, 96.0f);
    step(jumpRight);
    int frames = 1;
    while (!c.onGround && frames < 200) {
        step(right);
        ++frames;
    }
    EXPECT_EQ(c.position.y, 48.0f);
    EXPECT_GE(c.position.x + 24, 144.0f);
}

TEST_F(Jumping, IsRefusedOnALadderInTheAirAndOnABobbingCell)
{
    struct Case {
        const char* where;
        void (*setUp)(Room&);
    };
    const Case cases[] = {
        { "climbing",
            [](Room& r) {
                r.floor(-2, 2);
                r.ladder(0, 2);
                r.place(0, 0);
                r.step(up);
                ASSERT_TRUE(r.hero().climbing);
                ASSERT_TRUE(r.hero().onGround);
            } },
        { "in the air",
            [](Room& r) {
                r.floor(-2, 2);
                r.place(0, 0);
                r.step(jump);
                r.step();
            } },
        { "on a bobbing cell",
            [](Room& r) {
                r.cell(Bobbing, 0, 0);
                r.place(0, 42);
                r.step();
                ASSERT_TRUE(r.hero().onBobbing);
                ASSERT_TRUE(r.hero().onGround);
            } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        reset();
        k.setUp(*this);
        Character& c = hero();
        const glm::vec2 position = c.position;
        const glm::vec2 velocity = c.velocity;
        const bool grounded = c.onGround;
        c.jump();
        EXPECT_EQ(c.position, position);
        EXPECT_EQ(c.velocity, velocity);
        EXPECT_EQ(c.onGround, grounded);
    }
}

using Slopes = Room;

TEST_F(Slopes, WalkingDownKeepsTheFeetOnTheSurface)
{
    // Each slope runs from a floor with its top at 48 down to a floor with its top at 0, over
    // its cells laid from x = 0; mirrored ones fall to the left.
    struct Case {
        const char* name;
        bool mirrored;
        std::vector<int> cells;
    };
    const Case cases[] = {
        { "slope", false, { Slope } },
        { "slope, mirrored", true, { Slope } },
        { "two-cell slope", false, { HalfSlopeHigh, HalfSlopeLow } },
        { "two-cell slope, mirrored", true, { HalfSlopeLow, HalfSlopeHigh } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset();
        const float width = 48.0f * k.cells.size();
        for (size_t i = 0; i < k.cells.size(); ++i)
            cell(k.cells[i], 48.0f * i, 0, k.mirrored);
        for (int i = 1; i <= 4; ++i) {
            float before = -48.0f * i;
            float after = width + 48.0f * (i - 1);
            cell(Solid, k.mirrored ? after : before, 0); // the high floor
            cell(Solid, k.mirrored ? before : after, -48); // the low floor
        }
        Character& c = place(k.mirrored ? width : -48.0f, 48);
        c.facingLeft = k.mirrored;
        float lastY = 48;
        int onSlope = 0;
        for (int i = 0; i < 150; ++i) {
            // The ground is looked up at the foot point the step starts from.
            const float footX = c.position.x + 24;
            step(k.mirrored ? left : right);
            ASSERT_TRUE(c.onGround) << "frame " << i;
            ASSERT_EQ(c.position.y, std::floor(c.position.y)) << "frame " << i;
            ASSERT_LE(c.position.y, lastY) << "frame " << i;
            lastY = c.position.y;
            if (footX < 0 || footX >= width)
                continue;
            const float into = k.mirrored ? width - footX : footX;
            EXPECT_NEAR(c.position.y, 48 - 48 * into / width, 1.0f) << "foot x " << footX;
            ++onSlope;
        }
        EXPECT_GT(onSlope, 30);
        EXPECT_EQ(c.position.y, 0.0f);
    }
}

TEST(ColliderHeight, FollowsEachShape)
{
    currentTime = 0; // sin 0 = 0: the bobbing surface at rest
    struct Case {
        int type;
        bool mirrored;
        int x;
        int height;
    };
    // The cell at (96, 48): its bottom is 48 and its top 96.
    const Case cases[] = {
        { Solid, false, 100, 96 },
        { Solid, true, 143, 96 },
        { Slope, false, 96, 96 },
        { Slope, false, 120, 72 },
        { Slope, false, 143, 49 },
        { Slope, true, 96, 48 },
        { Slope, true, 120, 72 },
        { Slope, true, 143, 95 },
        { HalfSlopeHigh, false, 96, 96 },
        { HalfSlopeHigh, false, 99, 95 },
        { HalfSlopeHigh, false, 143, 73 },
        { HalfSlopeHigh, true, 96, 72 },
        { HalfSlopeHigh, true, 141, 95 },
        { HalfSlopeHigh, true, 143, 96 },
        { HalfSlopeLow, false, 96, 72 },
        { HalfSlopeLow, false, 99, 71 },
        { HalfSlopeLow, false, 143, 49 },
        { HalfSlopeLow, true, 96, 48 },
        { HalfSlopeLow, true, 141, 71 },
        { HalfSlopeLow, true, 143, 72 },
        { Ladder, false, 120, 96 },
        { Bobbing, false, 120, 90 },
        { 7, false, 120, 48 },
        { -1, true, 120, 48 },
    };
    for (const Case& k : cases) {
        Collider c(k.type, k.mirrored, 96, 48);
        EXPECT_EQ(c.heightAt(k.x), k.height)
            << "type " << k.type << (k.mirrored ? " mirrored" : "") << " at " << k.x;
    }
}

TEST(ColliderHeight, BobbingMovesInWholeUnitsWithTheClock)
{
    struct Case {
        double time;
        int height;
    };
    // floor(3 sin t) + 42 above the bottom of the cell at (0, 96).
    const Case cases[] = {
        { 0, 138 },
        { 0.1, 138 },
        { 0.4, 139 },
        { M_PI / 2, 141 },
        { M_PI, 138 },
        { M_PI + 0.1, 137 },
        { 3 * M_PI / 2, 135 },
        { -M_PI / 2, 135 },
    };
    Collider c(Bobbing, false, 0, 96);
    for (const Case& k : cases) {
        currentTime = k.time;
        EXPECT_EQ(c.heightAt(-1000), k.height) << "at " << k.time << " s";
    }
}

TEST(ColliderHeight, CoordinatesBeyondTheIntRangeStopAtItsEnds)
{
    currentTime = 0;
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Collider(Solid, false, 0, 1e12f).heightAt(0), INT_MAX);
    EXPECT_EQ(Collider(Ladder, false, 0, -1e12f).heightAt(0), INT_MIN);
    EXPECT_EQ(Collider(Bobbing, false, 0, inf).heightAt(0), INT_MAX);
    EXPECT_EQ(Collider(Slope, false, 0, 1e12f).heightAt(0), INT_MAX);
    EXPECT_EQ(Collider(HalfSlopeLow, true, 0, -inf).heightAt(0), INT_MIN);
    EXPECT_EQ(Collider(7, false, 0, float(INT_MAX)).heightAt(0), INT_MAX);
}

using Ladders = Room;

TEST_F(Ladders, StandingAtTheFootStaysOnTheFloor)
{
    floor(-2, 4);
    ladder(2, 3);
    Character& c = place(96, 0);
    steps(10);
    EXPECT_TRUE(c.onGround);
    EXPECT_EQ(c.position.y, 0.0f);
}

TEST_F(Ladders, TheTopCellIsWalkedAcrossAsGround)
{
    floor(-2, 1, 144);
    floor(3, 6, 144);
    ladder(2, 3);
    Character& c = place(24, 144);
    for (int i = 0; i < 150; ++i) {
        step(right);
        ASSERT_TRUE(c.onGround) << "frame " << i;
        ASSERT_EQ(c.position.y, 144.0f) << "frame " << i;
    }
    EXPECT_GT(c.position.x, 150.0f);
}

TEST_F(Ladders, ClimbingUpEndsStandingOnTheTopCell)
{
    floor(-2, 4);
    ladder(2, 3);
    Character& c = place(100, 0);
    step(up);
    ASSERT_TRUE(c.climbing);
    EXPECT_EQ(c.position.x, 96.0f);
    EXPECT_EQ(c.sprite.depth, 3.75f);
    int frames = 0;
    while (c.climbing && frames < 600) {
        step(up);
        ++frames;
    }
    ASSERT_FALSE(c.climbing);
    EXPECT_EQ(c.position.y, 144.0f);
    EXPECT_EQ(c.velocity.y, 0.0f);
    EXPECT_EQ(c.animTime, 0.0f);
    EXPECT_EQ(c.sprite.depth, 2.75f);
    steps(10, up);
    EXPECT_FALSE(c.climbing);
    EXPECT_TRUE(c.onGround);
    EXPECT_EQ(c.position.y, 144.0f);
}

TEST_F(Ladders, ClimbingDownFromTheTopEntersTheTopCellAndEndsOnTheFloor)
{
    floor(-2, 4);
    ladder(2, 3);
    Character& c = place(110, 144);
    step();
    ASSERT_EQ(c.position.y, 144.0f);
    step(down);
    EXPECT_TRUE(c.climbing);
    EXPECT_EQ(c.position.x, 96.0f);
    EXPECT_EQ(c.position.y, 96.0f);
    int frames = 0;
    while (c.climbing && frames < 600) {
        step(down);
        ++frames;
    }
    ASSERT_FALSE(c.climbing);
    step();
    EXPECT_TRUE(c.onGround);
    EXPECT_EQ(c.position.y, 0.0f);
}

TEST_F(Ladders, AJumpInFrontOfTheShaftFallsBackToTheFloor)
{
    floor(-2, 4);
    ladder(2, 4);
    Character& c = place(96, 0);
    step(jump);
    int frames = 1;
    while (!c.onGround && frames < 200) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 57);
    EXPECT_EQ(c.position.y, 0.0f);
}

TEST_F(Ladders, TheTopCellIsLandedOnFromAbove)
{
    floor(-2, 4);
    ladder(2, 3);
    Character& c = place(96, 300);
    steps(120);
    EXPECT_TRUE(c.onGround);
    EXPECT_EQ(c.position.y, 144.0f);
}

TEST_F(Ladders, TakenInTheAirTheVerticalSpeedIsKeptThenBraked)
{
    floor(-2, 4);
    ladder(2, 6);
    Character& c = place(96, 0);
    step(jump);
    const float rising = c.velocity.y;
    ASSERT_GT(rising, 0.0f);
    c.climbUp();
    ASSERT_TRUE(c.climbing);
    EXPECT_EQ(c.velocity.y, rising);
    EXPECT_FALSE(c.onGround);
    map.update();
    EXPECT_NEAR(c.velocity.y, rising - 8.533f, 0.01f);
    int frames = 1;
    while (c.velocity.y != 0 && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 24); // 208.25 braked by 8.53 a frame, the last step ending below 10
    EXPECT_TRUE(c.climbing);
    const float y = c.position.y;
    steps(10);
    EXPECT_EQ(c.position.y, y);
    EXPECT_TRUE(c.climbing);
}

TEST_F(Ladders, DepthOnTheLadderAndAfterLeavingIt)
{
    struct Case {
        bool isPlayer;
        float climbing;
        float walking;
    };
    for (const Case& k : { Case { true, 3.75f, 2.75f }, Case { false, 3.5f, 2.25f } }) {
        SCOPED_TRACE(k.isPlayer ? "player" : "other character");
        reset();
        floor(-2, 4);
        ladder(2, 2);
        Character& c = place(96, 0, k.isPlayer);
        step(up);
        EXPECT_EQ(c.sprite.depth, k.climbing);
        steps(120, up);
        ASSERT_FALSE(c.climbing);
        EXPECT_EQ(c.sprite.depth, k.walking);
    }
}

using BobbingPlatform = Room;

TEST_F(BobbingPlatform, TheFeetFollowTheSurfaceInWholeUnits)
{
    floor(-3, -1);
    cell(Bobbing, 0, 0);
    Character& c = place(0, 42);
    float lowest = 1000;
    float highest = -1000;
    for (int i = 0; i < 400; ++i) {
        previousTime = i * frame;
        currentTime = (i + 1) * frame;
        step();
        ASSERT_TRUE(c.onGround);
        ASSERT_TRUE(c.onBobbing);
        ASSERT_EQ(c.position.y, std::floor(c.position.y));
        lowest = std::min(lowest, c.position.y);
        highest = std::max(highest, c.position.y);
    }
    EXPECT_EQ(lowest, 39.0f);
    EXPECT_EQ(highest, 44.0f);
}

TEST_F(BobbingPlatform, WalkingOffLeavesThePlatform)
{
    floor(-3, -1);
    cell(Bobbing, 0, 0);
    Character& c = place(0, 42);
    steps(40, left);
    EXPECT_TRUE(c.onGround);
    EXPECT_FALSE(c.onBobbing);
    EXPECT_EQ(c.position.y, 0.0f);
}

using LongFrames = Room;

// A stalled machine gives one frame of seconds or minutes, and a slow one a fall of many units a
// frame. Neither may carry a character through what it stands on with 1/60 s frames: it lands on
// what those frames land it on, its feet on the surface, and stands there.
TEST_F(LongFrames, LandWhereShortFramesLand)
{
    // Each stands on a floor of Solid cells with its top at 0, in a room with a roof far above,
    // out of reach of any jump of short frames.
    struct Surface {
        const char* name;
        int type; // of the cells stacked on the floor at x, none for the floor itself
        int cells;
        float x;
        glm::vec2 stand; // where the character stands on it
        bool jumps; // a bobbing cell refuses jumps
    };
    const Surface surfaces[] = {
        { "flat floor", Solid, 0, 0, { 0, 0 }, true },
        { "slope", Slope, 1, 0, { -12, 36 }, true },
        { "ladder top", Ladder, 3, 96, { 96, 144 }, true },
        { "bobbing platform", Bobbing, 1, 0, { 0, 42 }, false },
    };
    enum Start { jumpBefore, jumpInTheLongFrame, drop };
    struct Motion {
        const char* name;
        Start start;
        float height; // of a drop, above the surface
        int framesBefore; // at 1/60 s, after the jump or the drop
        double length; // of every frame after those, until the character stands
    };
    const Motion motions[] = {
        { "a 1 s frame mid-jump", jumpBefore, 0, 10, 1 },
        { "a 5 s frame mid-jump", jumpBefore, 0, 10, 5 },
        { "a 600 s frame mid-jump", jumpBefore, 0, 10, 600 },
        { "a jump in a 600 s frame", jumpInTheLongFrame, 0, 0, 600 },
        { "a 1 s frame mid-fall", drop, 400, 10, 1 },
        { "a 600 s frame mid-fall", drop, 400, 10, 600 },
        { "a fall from 400 up at 20 frames a second", drop, 400, 0, 1.0 / 20 },
        // The last frames of this one move more than a cell each.
        { "a fall from 2000 up at 20 frames a second", drop, 2000, 0, 1.0 / 20 },
    };
    // The cell of the collider the character ends up standing on, checking that its feet are on
    // that collider's surface and stay there.
    auto play = [this](const Surface& surface, const Motion& motion, double length) {
        reset();
        floor(-4, 4);
        floor(-4, 4, 4848);
        for (int i = 0; i < surface.cells; ++i)
            cell(surface.type, surface.x, 48.0f * i);
        Character& c = place(surface.stand.x, surface.stand.y + motion.height);
        step(); // settles on the surface, or leaves the ground to fall
        if (motion.start == jumpBefore)
            step(jump);
        steps(motion.framesBefore);
        lasting(length);
        if (motion.start == jumpInTheLongFrame)
            step(jump);
        for (int i = 0; !c.onGround && i < 2000; ++i)
            step();
        lasting(frame);
        const glm::vec2 landed = c.position;
        steps(30);
        EXPECT_EQ(c.position, landed) << "moved on after landing";
        EXPECT_TRUE(c.onGround);
        EXPECT_EQ(c.position.x, surface.stand.x);
        return standingOn();
    };
    for (const Surface& surface : surfaces) {
        for (const Motion& motion : motions) {
            if (motion.start != drop && !surface.jumps)
                continue;
            SCOPED_TRACE(testing::Message() << motion.name << " over the " << surface.name);
            const glm::vec2 shortFrames = play(surface, motion, frame);
            EXPECT_EQ(play(surface, motion, motion.length), shortFrames);
        }
    }
}

TEST_F(LongFrames, StopAtTheWallThatShortFramesStopAt)
{
    struct Case {
        Keys keys;
        float wallX;
        float stop;
        double length;
    };
    const Case cases[] = {
        { right, 240, 192, 1 },
        { right, 240, 192, 5 },
        { right, 240, 192, 600 },
        { left, -240, -192, 5 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.wallX << " after a frame of " << k.length << " s");
        reset();
        floor(-8, 8);
        cell(Solid, k.wallX, 0);
        Character& c = place(k.wallX > 0 ? 120 : -120, 0);
        steps(20, k.keys);
        lasting(k.length);
        step(k.keys);
        // Like a short frame, the last step may end a little into the wall; the next puts the
        // character back against it.
        lasting(frame);
        steps(2, k.keys);
        EXPECT_EQ(c.position, glm::vec2(k.stop, 0));
        EXPECT_EQ(c.velocity.x, 0.0f);
        steps(30);
        EXPECT_EQ(c.position, glm::vec2(k.stop, 0));
        EXPECT_TRUE(c.onGround);
    }
}

TEST_F(LongFrames, OnALadderEndWhereShortFramesEnd)
{
    struct Case {
        Keys keys;
        float startY;
        float endY;
        double length;
    };
    const Case cases[] = {
        { up, 0, 144, 5 }, // onto the top of the ladder
        { down, 144, 0, 1 }, // down to the floor at its foot
        { down, 144, 0, 600 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(
            testing::Message() << (k.keys.up ? "up" : "down") << ", a frame of " << k.length << " s");
        reset();
        floor(-4, 4);
        ladder(2, 3);
        Character& c = place(96, k.startY);
        step();
        steps(5, k.keys);
        ASSERT_TRUE(c.climbing);
        lasting(k.length);
        step(k.keys);
        lasting(frame);
        for (int i = 0; c.climbing && i < 600; ++i)
            step(k.keys);
        steps(30);
        EXPECT_FALSE(c.climbing);
        EXPECT_TRUE(c.onGround);
        EXPECT_EQ(c.position, glm::vec2(96, k.endY));
    }
}

// A one-cell hole, a cell deep, in a floor with its top at 0: walking into it with right held,
// short frames drop the character in, and its walls hold it there. The step in which the feet
// leave the ground applies no gravity, so a long one carried the character level across.
TEST_F(LongFrames, DropIntoTheHoleThatShortFramesDropInto)
{
    struct Start {
        float x;
        float speed;
    };
    const Start starts[] = { { -108, 0 }, { -90, 64 }, { -60, 0 }, { -42, 64 }, { -30, 0 } };
    const double lengths[] = { 0.75, 1, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6, 8 };
    // Where the feet end, after `length` seconds of frames of `frameLength` and two seconds of
    // short frames, and the collider they stand on.
    auto play = [this](const Start& start, double length, double frameLength) {
        reset();
        floor(-8, -1);
        floor(1, 8);
        cell(Solid, 0, -96);
        Character& c = place(start.x, 0);
        c.velocity.x = start.speed;
        lasting(frameLength);
        steps(int(std::lround(length / frameLength)), right);
        lasting(frame);
        steps(120, right);
        EXPECT_TRUE(c.onGround);
        return std::make_pair(c.position, standingOn());
    };
    for (const Start& start : starts) {
        for (double length : lengths) {
            SCOPED_TRACE(testing::Message()
                << "from " << start.x << " at " << start.speed << ", a frame of " << length << " s");
            const auto shortFrames = play(start, length, frame);
            ASSERT_EQ(shortFrames.second, glm::vec2(0, -96)) << "short frames drop into the hole";
            const auto longFrame = play(start, length, length);
            EXPECT_EQ(longFrame.first, shortFrames.first);
            EXPECT_EQ(longFrame.second, shortFrames.second);
        }
    }
}

// A one-cell pit in a floor with its top at 0, walled down to 384 below, with a transition in
// its shaft 350 down and another below its walls: the player falling down it fires the first
// transition it reaches, and with short frames the level is not updated again once one has fired
// (the fade has begun). A long frame tested the triggers only where it ended, far below both.
TEST_F(LongFrames, FireTheTransitionThatShortFramesFire)
{
    struct Start {
        const char* name;
        glm::vec2 at;
        float speed;
        Keys keys;
        const char* fires;
        float areaBottom; // of the transition that fires
    };
    const Start starts[] = {
        { "walking in from rest", { -100, 0 }, 0, right, "upper", -350 },
        { "walking in at top speed", { -42, 0 }, 64, right, "upper", -350 },
        { "falling in", { 0, 200 }, 0, none, "upper", -350 },
        { "falling in from high up", { 0, 1000 }, 0, none, "upper", -350 },
        // No collider is within reach of this fall: only the transition below is.
        { "falling below the walls", { 0, -450 }, 0, none, "lower", -700 },
    };
    const double lengths[] = { 0.75, 1, 2, 4, 8, 10, 60, 600 };
    // What the player fired, and where it stands as the fade begins, after one short frame (a
    // character is placed standing, and leaves the ground in it), one frame of `length` and
    // short frames until a transition fires.
    auto play = [this](const Start& start, double length) {
        reset();
        floor(-8, -1);
        floor(1, 8);
        for (int row = 2; row <= 8; ++row) {
            cell(Solid, -48, -48.0f * row);
            cell(Solid, 48, -48.0f * row);
        }
        map.triggers.push_back(new Transition({ 0, -350 }, { 0, 0 }, "upper"));
        map.triggers.push_back(new Transition({ 0, -700 }, { 0, 0 }, "lower"));
        Character& c = place(start.at.x, start.at.y);
        c.velocity.x = start.speed;
        step(start.keys);
        lasting(length);
        if (!pendingPush)
            step(start.keys);
        lasting(frame);
        for (int i = 0; !pendingPush && i < 1200; ++i)
            step(start.keys);
        const Level* next = dynamic_cast<const Level*>(pendingPush.get());
        return std::make_pair(std::string(next != nullptr ? next->mapName : "nothing"), c.position);
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        const auto shortFrames = play(start, frame);
        ASSERT_EQ(shortFrames.first, start.fires);
        for (double length : lengths) {
            SCOPED_TRACE(testing::Message() << "a frame of " << length << " s");
            const auto longFrame = play(start, length);
            EXPECT_EQ(longFrame.first, shortFrames.first);
            EXPECT_EQ(longFrame.second.x, shortFrames.second.x);
            for (const glm::vec2 feet : { shortFrames.second, longFrame.second }) {
                EXPECT_GE(feet.y, start.areaBottom);
                EXPECT_LE(feet.y, start.areaBottom + 144);
            }
        }
    }
}

// A frame too long for the most steps one frame may take loses the rest of its time instead of
// moving it at once, which passed any floor below: every fall ends on its floor.
TEST_F(LongFrames, NoFallPassesTheFloor)
{
    const float depths[] = { 9984, 69984, 499968 };
    const double lengths[] = { 10, 60, 600 };
    for (float depth : depths) {
        for (double length : lengths) {
            SCOPED_TRACE(testing::Message() << "a floor " << depth << " down, frames of " << length << " s");
            reset();
            floor(-2, 2, -depth);
            Character& c = place(0, 0);
            step(); // leaves the ground
            lasting(length);
            for (int frames = 1; !c.onGround && frames <= 100; ++frames) {
                step();
                // Within the floor's cells at most, from where the next step lands on them.
                ASSERT_GE(c.position.y, -depth - 48) << "after " << frames << " frames";
            }
            EXPECT_TRUE(c.onGround);
            EXPECT_EQ(c.position, glm::vec2(0, -depth));
        }
    }
}

} // namespace
