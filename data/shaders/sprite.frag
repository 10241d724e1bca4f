#version 330 core
// One nearest texel of the texture array, tinted. Fully transparent texels are dropped so
// they write no depth: a sprite's clear corners hide nothing drawn after it.
in vec2 texelPos;
in vec4 tint;
flat in int layer;

uniform sampler2DArray images;

out vec4 fragColour;

void main()
{
    // A key the texture cache does not hold comes with layer -1, which the look-up would
    // clamp to layer 0 and so show another key's image.
    if (layer < 0)
        discard;
    vec2 layerSize = vec2(textureSize(images, 0).xy);
    vec4 texel = texture(images, vec3(texelPos / layerSize, float(layer)));
    if (texel.a == 0.0)
        discard;
    fragColour = texel * tint;
}
