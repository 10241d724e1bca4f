#include "world/level.h"

#include <cstdint>
#include <memory>
#include <utility>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "core/clock.h"
#include "core/input.h"
#include "core/state_stack.h"
#include "graphics/assets.h"
#include "graphics/draw.h"
#include "graphics/renderer.h"
#include "world/character.h"

bool carriedFacingLeft = false;

namespace {

// Waking up takes the player to the bedroom, five units (not tiles) right of its origin.
const char* const bedroomMap = "house/bedroom";
constexpr float bedroomSpawnX = 5.0f;
constexpr float bedroomSpawnY = 0.0f;
constexpr float wakeThreshold = 1.0f;

const char* const playerName = "player";
constexpr float playerDepth = 2.75f;

// The player's feet stand this far below the centre of the view.
constexpr float cameraAboveFeet = 96.0f;
// Half a body (and half a tile): from a left edge to a middle.
constexpr int32_t halfWidth = 24;
constexpr int32_t tileWidth = 48;

const char* const countdownFont = "pentagram";
constexpr int32_t countdownX = 4;
constexpr int32_t countdownY = 4;

}  // namespace

Level::Level(std::string mapName, float x, float y) : mapName(std::move(mapName)), spawn(x, y) {}

void Level::enter()
{
    map = Map(mapName);
    wakeTimer = restingWakeTimer;

    Character newPlayer(&map, playerName);
    newPlayer.facingLeft = carriedFacingLeft;
    newPlayer.position = spawn;
    newPlayer.sprite.position = spawn;
    newPlayer.isPlayer = true;
    newPlayer.sprite.depth = playerDepth;
    map.characters.push_back(newPlayer);
    player = &map.characters.back();

    assets.textureCache.load(player->getTextureName());
    followPlayer();
    assets.textureCache.loadAll(map.textureNames());
}

void Level::update()
{
    const double dt = currentTime - previousTime;

    // Escape freezes the world while it is held; in a dream it also counts down to waking.
    if (Input::isKeyDown(GLFW_KEY_ESCAPE)) {
        if (map.dream) {
            wakeTimer = static_cast<float>(wakeTimer - dt);
            if (wakeTimer <= wakeThreshold) {
                requestPop();
                pendingPush = std::make_unique<Level>(bedroomMap, bedroomSpawnX, bedroomSpawnY);
            }
        }
        return;
    }

    if (wakeTimer < restingWakeTimer)
        wakeTimer = static_cast<float>(wakeTimer + dt);

    if (Input::isKeyDown(GLFW_KEY_RIGHT))
        player->moveRight();
    if (Input::isKeyDown(GLFW_KEY_LEFT))
        player->moveLeft();
    if (Input::isKeyPressed(GLFW_KEY_SPACE))
        player->jump();
    if (Input::isKeyDown(GLFW_KEY_UP))
        player->climbUp();
    if (Input::isKeyDown(GLFW_KEY_DOWN))
        player->climbDown();

    map.update();
    followPlayer();
}

void Level::draw()
{
    map.draw();
    if (wakeTimer < restingWakeTimer) {
        const int32_t secondsLeft = static_cast<int32_t>(wakeTimer);
        drawText(countdownX, countdownY, countdownFont,
                 "Waking up in " + std::to_string(secondsLeft) + "...");
    }
}

void Level::followPlayer()
{
    const float viewW = static_cast<float>(viewWidth);
    const glm::vec2 feet = player->position;

    float cameraX;
    // The bounds come from tile x values in the map file, which may lie anywhere in the int
    // range: their sum and difference are taken in 64 bits so that no file can overflow them.
    const int64_t minX = map.minX;
    const int64_t maxX = map.maxX;
    if (viewW >= static_cast<float>(maxX - minX)) {
        // The view is as wide as the tiles' left edges span (not their full width, which is
        // 48 more): centre it on the tiles instead of following the player.
        cameraX = static_cast<float>((minX + maxX) / 2 + halfWidth);
    } else {
        cameraX = feet.x + halfWidth;
        const float leftmost = static_cast<float>(map.minX) + viewW * 0.5f;
        const float rightmost = static_cast<float>(map.maxX) - viewW * 0.5f + tileWidth;
        if (cameraX < leftmost)
            cameraX = leftmost;
        if (cameraX > rightmost)
            cameraX = rightmost;
    }

    renderer.camera = glm::vec2(cameraX, feet.y + cameraAboveFeet);
}
