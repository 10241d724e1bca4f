#include "world/level.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/input.h"
#include "core/state_stack.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "world/character.h"

namespace fs = std::filesystem;

namespace {

// Levels are played in a data tree of their own, in a temporary working directory: the
// player's definition, the default tileset and whatever maps a test writes.
class LevelTest : public testing::Test {
protected:
    void SetUp() override
    {
        home = fs::current_path();
        char pattern[] = "/tmp/level_test_XXXXXX";
        tree = mkdtemp(pattern);
        fs::current_path(tree);
        write("data/defines/characters/player.txt", "image:hero.png\n");
        write("data/defines/characters/guard.txt", "image:guard.png\n");
        write("data/defines/tilesets/forest.txt", "image:forest.png\n");
        fs::create_directories("data/maps");
        reset();
    }

    void TearDown() override
    {
        reset();
        fs::current_path(home);
        fs::remove_all(tree);
    }

    static void reset()
    {
        stateStack.clear();
        pendingPush.reset();
        pendingPops = 0;
        fade = 0;
        currentTime = previousTime = 0;
        keysNow.clear();
        keysBefore.clear();
        carriedFacingLeft = false;
        renderer.camera = glm::vec2(0.0f, 0.0f);
        renderer.textBatch.clear();
        renderer.spriteBatch.clear();
        assets.textureCache = TextureCache();
    }

    static void write(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::unique_ptr<Level> enterLevel(const std::string& name, float x, float y)
    {
        auto level = std::make_unique<Level>(name, x, y);
        level->enter();
        return level;
    }

    // Starts the next frame, dt seconds after the last.
    static void advance(double dt)
    {
        previousTime = currentTime;
        currentTime += dt;
    }

    static void frame(Level& level, double dt)
    {
        advance(dt);
        level.update();
    }

    // A key held since before this frame, or up since before it.
    static void hold(int key, bool down = true) { keysNow[key] = keysBefore[key] = down; }
    // A key that went down just before this frame.
    static void press(int key)
    {
        keysBefore[key] = false;
        keysNow[key] = true;
    }

    // Whether the last draw queued the countdown (it is the level's only text).
    static bool drawsCountdown(Level& level)
    {
        renderer.textBatch.clear();
        level.draw();
        renderer.spriteBatch.clear();
        size_t texts = 0;
        for (const auto& entry : renderer.textBatch)
            texts += entry.second.size();
        renderer.textBatch.clear();
        return texts > 0;
    }

    static Level* pendingLevel() { return dynamic_cast<Level*>(pendingPush.get()); }

    fs::path home;
    fs::path tree;
};

// A floor of solid cells from x -480 to 1440 under y 0.
std::string floorLines()
{
    std::string lines;
    for (int x = -480; x <= 1440; x += 48)
        lines += "tile:" + std::to_string(x) + ":-48:0:0:1\ncollider:0:" + std::to_string(x) + ":-48:0\n";
    return lines;
}

TEST_F(LevelTest, EnterAddsThePlayerLastAtTheSpawnAndLoadsTheTextures)
{
    write("data/maps/yard.txt",
          "image:characters/guard.png\ntileset:forest\nbackground:hills:0.5:0:0:0:0\n" + floorLines() +
              "character:guard:96:0:0:\n");
    carriedFacingLeft = true;
    auto level = enterLevel("yard", 40, 0);

    ASSERT_EQ(level->map.characters.size(), 2u);
    EXPECT_EQ(level->map.characters[0].getName(), "guard");
    Character* player = level->player;
    ASSERT_EQ(player, &level->map.characters.back());
    EXPECT_EQ(player->getName(), "player");
    EXPECT_EQ(player->map, &level->map);
    EXPECT_TRUE(player->isPlayer);
    EXPECT_TRUE(player->facingLeft);
    EXPECT_EQ(player->position, glm::vec2(40, 0));
    EXPECT_EQ(player->sprite.position, glm::vec2(40, 0));
    EXPECT_FLOAT_EQ(player->sprite.depth, 2.75f);
    EXPECT_FLOAT_EQ(level->wakeTimer, 6.0f);
    EXPECT_EQ(renderer.camera, glm::vec2(64, 96));

    for (const char* key : {"characters/hero.png", "characters/guard.png", "tilesets/forest.png",
                            "backgrounds/hills.png"})
        EXPECT_TRUE(assets.textureCache.has(key)) << key;
}

TEST_F(LevelTest, TheCameraFollowsThePlayerWithinTheTiles)
{
    struct Case {
        int32_t minX, maxX;
        float playerX, cameraX;
    };
    const Case cases[] = {
        {-49, 0, 500, 0},      // (-49) / 2 truncates to -24
        {0, 640, 0, 344},      // no wider than the view: centred on the tiles
        {0, 640, 900, 344},
        {0, 641, 330, 354},    // one unit wider: follows the player
        {0, 1440, 0, 320},     // held off the left edge
        {0, 1440, 700, 724},
        {0, 1440, 2000, 1168}, // held off the right edge, 48 past maxX
        {-96, 1440, -96, 224},
    };
    for (const Case& c : cases) {
        Level level("room", 0, 0);
        level.map.minX = c.minX;
        level.map.maxX = c.maxX;
        level.map.characters.push_back(Character(&level.map, "player"));
        level.player = &level.map.characters.back();
        level.player->position = glm::vec2(c.playerX, -30);

        level.followPlayer();
        EXPECT_EQ(renderer.camera, glm::vec2(c.cameraX, 66))
            << "minX " << c.minX << " maxX " << c.maxX << " player " << c.playerX;
    }
}

TEST_F(LevelTest, ExtremeTileBoundsKeepTheCameraFinite)
{
    Level level("room", 0, 0);
    level.map.minX = INT32_MIN;
    level.map.maxX = INT32_MAX;
    level.map.characters.push_back(Character(&level.map, "player"));
    level.player = &level.map.characters.back();
    level.followPlayer();
    EXPECT_TRUE(std::isfinite(renderer.camera.x));
}

TEST_F(LevelTest, HoldingEscapeInADreamCountsDownToWakingInTheBedroom)
{
    write("data/maps/dream.txt", "tileset:forest\n" + floorLines());
    auto level = enterLevel("dream", 0, 0);
    EXPECT_FALSE(drawsCountdown(*level));

    hold(GLFW_KEY_ESCAPE);
    std::vector<int> shown;
    int frames = 0;
    while (!pendingPush && frames < 1000) {
        frame(*level, 0.1);
        ++frames;
        EXPECT_TRUE(drawsCountdown(*level));
        const int seconds = static_cast<int>(level->wakeTimer);
        if (shown.empty() || shown.back() != seconds)
            shown.push_back(seconds);
    }
    // About five seconds of holding; the last frame's timer reads 0 or 1.
    EXPECT_NEAR(frames, 50, 1);
    EXPECT_LE(level->wakeTimer, 1.0f);
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 5), (std::vector<int>{5, 4, 3, 2, 1}));

    EXPECT_EQ(pendingPops, 1);
    Level* bedroom = pendingLevel();
    ASSERT_NE(bedroom, nullptr);
    EXPECT_EQ(bedroom->mapName, "house/bedroom");
    EXPECT_EQ(bedroom->spawn, glm::vec2(5, 0));
}

TEST_F(LevelTest, ReleasingEscapeLetsTheTimerClimbBackPastSix)
{
    write("data/maps/dream.txt", "tileset:forest\n" + floorLines());
    auto level = enterLevel("dream", 0, 0);

    level->wakeTimer = 3.5f;
    std::vector<int> shown;
    while (drawsCountdown(*level)) {
        shown.push_back(static_cast<int>(level->wakeTimer));
        frame(*level, 0.5);
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 4, 5, 5}));
    EXPECT_FLOAT_EQ(level->wakeTimer, 6.0f);

    // Not clamped: a step past 6 stays past it, and shows nothing.
    level->wakeTimer = 5.99f;
    frame(*level, 0.02);
    EXPECT_NEAR(level->wakeTimer, 6.01f, 1e-5);
    frame(*level, 0.02);
    EXPECT_NEAR(level->wakeTimer, 6.01f, 1e-5);
    EXPECT_FALSE(drawsCountdown(*level));
    EXPECT_FALSE(pendingPush);
}

TEST_F(LevelTest, EscapeOutsideADreamFreezesTheWorldAndCountsNothing)
{
    // The player stands in a transition and a guard hangs in the air: any update would make
    // the guard fall and the transition fire.
    write("data/maps/hall.txt", "tileset:forest\nnot_dream\n" + floorLines() +
                                    "transition:0:0:elsewhere:0:0\ncharacter:guard:200:300:0:\n");
    auto level = enterLevel("hall", 0, 0);
    const glm::vec2 guard = level->map.characters[0].position;
    const glm::vec2 camera = renderer.camera;

    hold(GLFW_KEY_ESCAPE);
    hold(GLFW_KEY_RIGHT);
    for (int i = 0; i < 100; ++i)
        frame(*level, 0.1);
    EXPECT_EQ(level->map.characters[0].position, guard);
    EXPECT_EQ(level->player->position, glm::vec2(0, 0));
    EXPECT_EQ(renderer.camera, camera);
    EXPECT_FLOAT_EQ(level->wakeTimer, 6.0f);
    EXPECT_FALSE(drawsCountdown(*level));
    EXPECT_FALSE(pendingPush);
    EXPECT_EQ(pendingPops, 0);

    // A guard first finds it has no ground, then falls.
    hold(GLFW_KEY_ESCAPE, false);
    frame(*level, 0.1);
    frame(*level, 0.1);
    EXPECT_LT(level->map.characters[0].position.y, guard.y);
    EXPECT_GT(level->player->position.x, 0);
    ASSERT_NE(pendingLevel(), nullptr);
    EXPECT_EQ(pendingLevel()->mapName, "elsewhere");
}

TEST_F(LevelTest, ATransitionStartsTheNextLevelOnItsSpawnTileFacingAsBefore)
{
    for (bool facingLeft : {false, true}) {
        reset();
        fs::remove("data/maps/beyond.txt");
        write("data/maps/gate.txt", "tileset:forest\n" + floorLines() + "transition:0:0:beyond:2:-1\n");
        auto level = enterLevel("gate", 0, 0);
        level->player->facingLeft = facingLeft;
        frame(*level, 0.01);

        EXPECT_EQ(pendingPops, 1);
        EXPECT_EQ(carriedFacingLeft, facingLeft);
        std::unique_ptr<State> next = std::move(pendingPush);
        Level* nextLevel = dynamic_cast<Level*>(next.get());
        ASSERT_NE(nextLevel, nullptr);
        EXPECT_EQ(nextLevel->mapName, "beyond");
        EXPECT_EQ(nextLevel->spawn, glm::vec2(96, -48));

        // The target has no file: entering creates it, and the player starts as carried.
        nextLevel->enter();
        EXPECT_TRUE(fs::exists("data/maps/beyond.txt"));
        EXPECT_EQ(nextLevel->player->position, glm::vec2(96, -48));
        EXPECT_EQ(nextLevel->player->facingLeft, facingLeft);
    }
}

TEST_F(LevelTest, TwoTransitionsInOneUpdateFileTheLaterOnesLevel)
{
    write("data/maps/fork.txt", "tileset:forest\n" + floorLines() +
                                    "transition:0:0:first:0:0\ntransition:0:0:second:1:0\n");
    auto level = enterLevel("fork", 0, 0);
    frame(*level, 0.01);

    EXPECT_EQ(pendingPops, 1);
    ASSERT_NE(pendingLevel(), nullptr);
    EXPECT_EQ(pendingLevel()->mapName, "second");
    EXPECT_EQ(pendingLevel()->spawn, glm::vec2(48, 0));
    // The replaced level was never entered, so its map was never looked for.
    EXPECT_FALSE(fs::exists("data/maps/first.txt"));
    EXPECT_FALSE(fs::exists("data/maps/second.txt"));
}

TEST_F(LevelTest, RightAndLeftHeldTogetherBothReachThePlayerRightFirst)
{
    write("data/maps/field.txt", "tileset:forest\n" + floorLines());
    auto level = enterLevel("field", 0, 0);
    // At top speed the order shows: Right is capped at 64 and Left then takes 8 off, where
    // Left first would be undone by Right's cap.
    level->player->velocity.x = 64;
    hold(GLFW_KEY_RIGHT);
    hold(GLFW_KEY_LEFT);
    frame(*level, 1.0 / 64);
    EXPECT_FLOAT_EQ(level->player->velocity.x, 56);
}

// The same scripted keys over many frames give the same game, bit for bit.
TEST_F(LevelTest, ScriptedPlayIsDeterministic)
{
    write("data/maps/course.txt",
          "tileset:forest\nnot_dream\n" + floorLines() +
              "collider:1:240:0:0\ncollider:0:288:0:0\ncollider:4:480:0:0\ncollider:4:480:48:0\n"
              "character:guard:600:200:1:\n");

    auto play = [&]() {
        reset();
        auto level = enterLevel("course", 0, 0);
        std::vector<float> trace;
        for (int i = 0; i < 1500; ++i) {
            keysBefore = keysNow;
            keysNow[GLFW_KEY_RIGHT] = (i / 100) % 3 != 2;
            keysNow[GLFW_KEY_LEFT] = (i / 100) % 3 == 2;
            keysNow[GLFW_KEY_SPACE] = i % 90 < 3;
            keysNow[GLFW_KEY_UP] = i > 900 && i < 1100;
            // Uneven frames, as the real loop has.
            frame(*level, 0.004 + 0.003 * (i % 7));
            for (const Character& c : level->map.characters) {
                trace.push_back(c.position.x);
                trace.push_back(c.position.y);
            }
            trace.push_back(renderer.camera.x);
            trace.push_back(renderer.camera.y);
        }
        return trace;
    };

    const std::vector<float> first = play();
    const std::vector<float> second = play();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(std::memcmp(&first[i], &second[i], sizeof(float)), 0) << "value " << i;
    // The script did move the player.
    EXPECT_NE(first[first.size() - 4], 0.0f);
}

}  // namespace
