#version 330 core
// World quads: the unit quad through the instance's model, the camera's view and the world
// projection. Texel positions are in image pixels.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 cornerUv;
layout(location = 2) in mat4 model;
layout(location = 6) in vec4 colour;
layout(location = 7) in vec2 srcPos;
layout(location = 8) in vec2 srcSize;
layout(location = 9) in float layerBits;  // the integer layer's bit pattern

uniform mat4 projection;
uniform mat4 view;

out vec2 texelPos;
out vec4 tint;
flat out int layer;

void main()
{
    gl_Position = projection * view * model * vec4(corner, 0.0, 1.0);
    texelPos = srcPos + cornerUv * srcSize;
    tint = colour;
    // A numeric conversion would turn every layer above 0 (a denormal) into 0.
    layer = floatBitsToInt(layerBits);
}
