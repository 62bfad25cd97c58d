#version 300 es
#undef lowp
#undef mediump
#undef highp
precision highp float;

uniform vec4 vColor;
uniform vec4 ecl;
uniform vec3 vigettingRange; // x: clear radius, y: width of the fade

in vec2 position;
out vec4 fragColor;

void main()
{
    float r = clamp((length(position) - vigettingRange.x) / vigettingRange.y, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, pow(r, 1.5));
}
