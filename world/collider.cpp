#include "world/collider.h"

namespace
{

// Nothing shows or loads it: the map neither updates nor draws colliders and triggers.
const glm::vec4 cellSrc { 0.0f, 0.0f, float(tileSize), float(tileSize) };

} // namespace

Collider::Collider()
    : Object(cellSrc, "gui/colliders.png")
{
}

Collider::Collider(int type, bool mirrored, float x, float y)
    : Collider()
{
    this->type = type;
    this->mirrored = mirrored;
    position = { x, y };
    sprite.position = position;
}

int Collider::getType() const
{
    return type;
}

bool Collider::isMirrored() const
{
    return mirrored;
}
