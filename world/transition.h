#pragma once

#include <string>

#include <glm/glm.hpp>

#include "world/trigger.h"

// The one kind of trigger: takes the player to another map.
class Transition final : public Trigger
{
public:
    // Auto-activating until the map reader says otherwise.
    Transition(const glm::vec2& position, const glm::vec2& spawnTile, std::string target);

    std::string getTarget() const;
    glm::vec2 getSpawnTile() const;

    // Files the change to the target map with the state stack.
    void onTrigger(Character* player) override;

    // The map to go to, named as map files are (for example "house/main").
    std::string target;
    // Where the player starts in the target map, in cells; times tileSize gives world units.
    glm::vec2 spawnTile { 0.0f, 0.0f };
};
