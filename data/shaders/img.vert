#version 330 core
// Screen images and the fade overlay: placed by a model that mirrors the quad in x, so the
// source rectangle is read backwards on both axes and the image shows as it lies in its file.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 cornerUv;
layout(location = 2) in mat4 model;
layout(location = 6) in vec4 colour;
layout(location = 7) in vec2 srcPos;
layout(location = 8) in vec2 srcSize;
layout(location = 9) in float layerBits;  // the integer layer's bit pattern

uniform mat4 projection;

out vec2 texelPos;
out vec4 tint;
flat out int layer;

void main()
{
    gl_Position = projection * model * vec4(corner, 0.0, 1.0);
    texelPos = srcPos + (vec2(1.0) - cornerUv) * srcSize;
    tint = colour;
    layer = floatBitsToInt(layerBits);
}
