#pragma once

#include <cstdint>

#include "world/object.h"

// The kinds of collision cell, the values of Collider::type as map files store them. The surface
// height of each is Collider::heightAt's.
enum ColliderType : int32_t {
    Solid = 0, // full block; the only type that stops a walk
    Slope = 1, // one-cell slope, top at the left edge to bottom at the right
    HalfSlopeHigh = 2, // upper cell of a two-cell slope: top to middle
    HalfSlopeLow = 3, // lower cell of a two-cell slope: middle to bottom
    Ladder = 4, // climbable; its surface is the top of the cell
    Bobbing = 5, // a platform that rises and falls with the clock; no jumping from it
};

// One collision cell, tileSize wide and high, with its bottom-left corner at its position.
// Copies carry every field, coveredAbove included: the map's vector copies colliders as it grows.
class Collider final : public Object
{
public:
    // Solid, not mirrored, not covered, at (0, 0).
    Collider();
    // The map reader's constructor; the position goes into the sprite as well.
    Collider(int type, bool mirrored, float x, float y);

    int getType() const;
    bool isMirrored() const;

    // The height of the cell's surface at world x (the foot point's), in whole units.
    int heightAt(int x) const;

    // A ColliderType value as read; any other value is kept (and written back) unchanged.
    int32_t type = Solid;
    // The slope shapes are measured from the cell's right edge instead of its left.
    bool mirrored = false;
    // Another collider stands exactly one cell above (same x, y + 48). Set once, by the map
    // reader's pass after the last line; a covered ladder cell cannot be landed on.
    bool coveredAbove = false;
};
