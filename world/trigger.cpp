/*
 * Builds triggers with a one-cell sprite cut from the colliders image; the positioned constructor
 * reuses the default one.
 */
#include "world/trigger.h"

Trigger::Trigger()
    : Object({ 0.0f, 0.0f, float(tileSize), float(tileSize) }, "gui/colliders.png")
{
}

Trigger::Trigger(const glm::vec2& position)
    : Trigger()
{
    this->position = position;
    // Copied here as update would, so the sprite matches before any update runs.
    sprite.position = position;
}

bool Trigger::isAutoActivate() const
{
    return autoActivate;
}
