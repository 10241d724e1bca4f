#version 330 core
// Text quads in screen space. Text lies at screen z 0.5: behind the fade overlay (z 0), so a
// fade covers it, and in front of the frame's first 500 images.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 colour;

uniform mat4 projection;

out vec2 atlasUv;
out vec3 tint;

const float textDepth = 0.5;

void main()
{
    gl_Position = projection * vec4(position, textDepth, 1.0);
    atlasUv = uv;
    tint = colour;
}
