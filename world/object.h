#pragma once

#include <string>

#include <glm/glm.hpp>

#include "graphics/sprite.h"

// The size of a tile, a collision cell, a trigger cell and a spawn tile, in world units.
constexpr int tileSize = 48;

// Everything a map places in its world apart from tiles, props and backgrounds: characters,
// collision cells and triggers.
//
// The destructor is deliberately not virtual: characters and colliders live by value in the
// map's vectors and are never deleted through an Object pointer. Triggers, which are, get a
// virtual destructor of their own.
class Object
{
public:
    // The sprite from src and textureName, not cached; the position (0, 0).
    Object(const glm::vec4& src, std::string textureName);

    // Copies the position into the sprite.
    virtual void update();
    // Queues the sprite.
    virtual void draw();

    glm::vec2 getPosition() const;

    // What the object shows. Its owners write its fields directly.
    Sprite sprite;
    // Bottom-left corner in world units, y up.
    glm::vec2 position { 0.0f, 0.0f };
};
