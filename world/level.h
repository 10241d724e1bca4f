#pragma once

#include <string>

#include <glm/glm.hpp>

#include "core/state.h"
#include "world/map.h"

class Character;

// The player's facing, carried from one level to the next: a transition stores it and the
// next level's player starts with it. False until the first transition fires.
extern bool carriedFacingLeft;

// The game state in which the player plays one map. It loads its map when it is entered,
// hands the keys to the player while it is the top state and the fade is clear, and, in a
// dream map, wakes the player into the bedroom once Escape has been held long enough.
class Level final : public State {
public:
    // Stores the name and the spawn point (world units); the map stays empty until enter.
    Level(std::string mapName, float x, float y);

    void enter() override;
    void update() override;
    void draw() override;

    // Centres the view on the player, kept within the map's tiles; or on the tiles alone when
    // they are no wider than the view.
    void followPlayer();

    std::string mapName;
    Map map;
    // Seconds: 6 at rest; falls while Escape is held in a dream map, the player wakes at 1.0
    // or less, and it climbs back once Escape is released.
    float wakeTimer = restingWakeTimer;
    Character* player = nullptr;  // the last element of map.characters
    glm::vec2 spawn;              // bottom-left corner of the player's body

    static constexpr float restingWakeTimer = 6.0f;
};
