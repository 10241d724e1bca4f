#pragma once

#include <glm/glm.hpp>

#include "world/object.h"

class Character;

// An area one cell wide and three high (48 by 144 units, up from its position) that reacts when
// the player's foot point is inside it. The map owns its triggers on the heap and deletes them
// through this interface. The map never updates or draws them.
class Trigger : public Object
{
public:
    // The Object part as a collider's; auto-activating; at (0, 0).
    Trigger();
    // As the default, at position (copied into the sprite too).
    explicit Trigger(const glm::vec2& position);

    bool isAutoActivate() const;

    // The player stands in the area and the trigger may fire: Map::testTriggers calls this, after
    // the frame or after each step of a frame run as shorter steps, when autoActivate is set or
    // X was pressed this frame.
    virtual void onTrigger(Character* player) = 0;

    virtual ~Trigger() = default;

    // Fires on contact when true; otherwise only on an X press inside the area.
    bool autoActivate = true;
};
