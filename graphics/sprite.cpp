/*
 * Turns a sprite's fields into a renderer instance and queues it. A cached sprite builds its
 * instance once, in its constructors through rebuild, and reuses it on every draw, while an
 * uncached one builds a fresh instance each draw. Before queueing, draw drops any sprite wholly
 * outside the view around the camera.
 */
#include "graphics/sprite.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/clock.h"
#include "graphics/renderer.h"

Sprite::Sprite(const glm::vec4& src, const std::string& textureName)
    : textureName(textureName)
    , src(src)
{
}

Sprite::Sprite(const glm::vec4& src, const glm::vec2& position, const std::string& textureName)
    : textureName(textureName)
    , src(src)
    , position(position)
    , cached(true)
{
    rebuild();
}

Sprite::Sprite(
    const glm::vec4& src, const glm::vec2& position, uint32_t depth, const std::string& textureName)
    : Sprite(src, position, textureName)
{
    // Rounds to the nearest float: exact up to 2^24.
    this->depth = static_cast<float>(depth);
    // The delegated constructor already rebuilt the instance at depth 0, so the instance is
    // rebuilt here to carry the given depth.
    rebuild();
}

glm::mat4 Sprite::model() const
{
    // A sprite at depth 3 sits at z = 5.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(position.x, position.y, depth + 2.0f));
    return glm::scale(m, glm::vec3(src.z, src.w, 1.0f));
}

void Sprite::rebuild()
{
    if (cached)
        instance = Instance(model(), colour, src);
}

void Sprite::draw() const
{
    // The unrounded camera: the drawn view follows it in tenths, a sprite touching an edge
    // is kept.
    const float halfWidth = static_cast<float>(viewWidth) / 2.0f;
    const float halfHeight = static_cast<float>(viewHeight) / 2.0f;
    const float left = renderer.camera.x - halfWidth;
    const float right = renderer.camera.x + halfWidth;
    const float bottom = renderer.camera.y - halfHeight;
    const float top = renderer.camera.y + halfHeight;
    // The comparisons are strict, so a sprite whose far edge lies exactly on the view's edge is
    // still queued.
    if (position.x > right || left > position.x + src.z || position.y > top || bottom > position.y + src.w)
        return;

    // An uncached sprite rebuilds its instance here, so moving it or recolouring it shows on the
    // next draw.
    if (cached)
        renderer.queueSprite(textureName, instance);
    else
        renderer.queueSprite(textureName, Instance(model(), colour, src));
}
