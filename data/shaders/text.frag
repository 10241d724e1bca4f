#version 330 core
// The glyph atlas is a GL_ALPHA texture: coverage arrives in alpha.
in vec2 atlasUv;
in vec3 tint;

uniform sampler2D atlas;

out vec4 fragColour;

void main()
{
    fragColour = vec4(tint, texture(atlas, atlasUv).a);
}
