/*
 * Keeps a sprite that follows the object's position only when update copies it across, so draw
 * shows the position as of the last update.
 */
#include "world/object.h"

#include <utility>

Object::Object(const glm::vec4& src, std::string textureName)
    : sprite(src, std::move(textureName))
{
}

void Object::update()
{
    sprite.position = position;
}

void Object::draw()
{
    sprite.draw();
}

glm::vec2 Object::getPosition() const
{
    return position;
}
