#include "world/transition.h"

#include <memory>
#include <utility>

#include "core/state_stack.h"
#include "world/character.h"
#include "world/level.h"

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

void Transition::onTrigger(Character* player)
{
    // Set, not added: any number of transitions firing in one update pop one level, and the
    // last one filed replaces the levels filed before it, which are never entered.
    requestPop();
    pendingPush = std::make_unique<Level>(target, spawnTile.x * tileSize, spawnTile.y * tileSize);
    carriedFacingLeft = player->facingLeft;
}
