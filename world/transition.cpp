#include "world/transition.h"

#include <utility>

#include "world/character.h"

Transition::Transition(const glm::vec2& position, const glm::vec2& spawnTile, std::string target)
    : Trigger(position)
    , target(std::move(target))
    , spawnTile(spawnTile)
{
}

std::string Transition::getTarget() const
{
    return target;
}

glm::vec2 Transition::getSpawnTile() const
{
    return spawnTile;
}

// Filing the level change comes with the level state.
void Transition::onTrigger(Character*) { }
