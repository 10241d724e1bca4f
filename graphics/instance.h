#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

// One textured quad of an instanced draw, laid out exactly as the instance buffer holds it:
// 112 bytes, attributes 2 to 9. The layer stays 0 until the batch draw fills it from the
// texture key, just before upload.
struct Instance {
    glm::mat4 model { 1.0f }; // unit quad (0..1) to world or screen space
    glm::vec4 colour { 1.0f, 1.0f, 1.0f, 1.0f }; // RGBA multiplier
    glm::vec2 srcPos { 0.0f, 0.0f }; // top-left of the source rectangle, image pixels
    glm::vec2 srcSize { 48.0f, 48.0f }; // source size in image pixels; negative mirrors
    int32_t layer = 0; // texture-array layer
    uint8_t unused[12] = {}; // keeps the stride at 112; no attribute reads it

    Instance() = default;
    explicit Instance(const glm::mat4& model)
        : model(model)
    {
    }
    // src is (x, y, width, height).
    Instance(const glm::mat4& model, const glm::vec4& colour, const glm::vec4& src)
        : model(model)
        , colour(colour)
        , srcPos(src.x, src.y)
        , srcSize(src.z, src.w)
    {
    }
};

static_assert(sizeof(Instance) == 112, "the instance buffer stride is 112 bytes");
static_assert(offsetof(Instance, model) == 0, "attributes 2 to 5");
static_assert(offsetof(Instance, colour) == 64, "attribute 6");
static_assert(offsetof(Instance, srcPos) == 80, "attribute 7");
static_assert(offsetof(Instance, srcSize) == 88, "attribute 8");
static_assert(offsetof(Instance, layer) == 96, "attribute 9");

// The geometry of one string of text, cut from one glyph atlas.
struct TextMesh {
    // Seven floats a vertex (x, y, u, v, r, g, b); four vertices a quad: top-left,
    // bottom-left, bottom-right, top-right.
    std::vector<float> vertices;
    // Six a quad: b, b+1, b+2, b+2, b+3, b with b = 4 x the quads before it; counter-clockwise
    // on the y-down screen. 16-bit, so one mesh holds at most 16384 quads.
    std::vector<uint16_t> indices;
    float width = 0; // how far the pen moved over the whole string
    GLuint texture = 0; // the glyph atlas the quads sample
};
