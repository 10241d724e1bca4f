#version 330 core
// The glyph atlas is a GL_ALPHA texture: coverage arrives in alpha. Empty texels are dropped
// so that a glyph's blank margin writes no depth over its neighbour at the same depth.
in vec2 atlasUv;
in vec3 tint;

uniform sampler2D atlas;

out vec4 fragColour;

void main()
{
    float coverage = texture(atlas, atlasUv).a;
    if (coverage == 0.0)
        discard;
    fragColour = vec4(tint, coverage);
}
