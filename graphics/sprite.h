#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "graphics/instance.h"

// What a world object draws: a texture key, a source rectangle whose size is also the drawn
// size, the bottom-left corner in world units (y up), a depth and a colour. Sprites that never
// move (tiles, props) are cached: their instance is built once, by the constructors, and
// writing the fields later moves only where they are culled, not what is drawn.
struct Sprite {
    std::string textureName; // key below "data/images/"
    glm::vec4 src { 0.0f, 0.0f, 48.0f, 48.0f }; // x, y, width, height in image pixels
    glm::vec2 position { 0.0f, 0.0f }; // bottom-left corner, world units
    float depth = 0.0f; // drawn at z = depth + 2; larger is nearer
    glm::vec4 colour { 1.0f, 1.0f, 1.0f, 1.0f };
    bool cached = false; // draw queues `instance` as stored
    Instance instance; // meaningful only while cached

    Sprite() = default;
    // An object's sprite: not cached, at the origin, depth 0.
    Sprite(const glm::vec4& src, const std::string& textureName);
    // A cached sprite at depth 0.
    Sprite(const glm::vec4& src, const glm::vec2& position, const std::string& textureName);
    // A cached sprite at the given depth.
    Sprite(const glm::vec4& src, const glm::vec2& position, uint32_t depth, const std::string& textureName);

    // Unit quad to world: position.x..+width, position.y..+height at z = depth + 2.
    glm::mat4 model() const;
    // Rebuilds the stored instance of a cached sprite from its fields; nothing otherwise.
    void rebuild();
    // Queues the sprite unless it lies wholly outside the view around the camera.
    void draw() const;

    std::string getTextureName() const { return textureName; }
    glm::vec4 getSrc() const { return src; }
};
