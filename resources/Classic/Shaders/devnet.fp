#version 300 es
#undef lowp
#undef mediump
#undef highp
precision highp float;

uniform vec4 color;
out vec4 fragColor;

void main()
{
    fragColor = color;
}
