#version 300 es
#undef lowp
#undef mediump
#undef highp
precision highp float;
precision highp int;

uniform int renderPass; // 0 colour, 1 depth, 2 sprite

in vec4 vColor;
out vec4 fragColor;

void main()
{
    if (renderPass == 2) {
        // A round point whose edge fades out between radius 0.4 and 0.5 of
        // its size: smoothstep(0.5, 0.4, d), written with ordered edges.
        float d = distance(gl_PointCoord, vec2(0.5));
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.4, 0.5, d)));
    } else {
        // The depth pass draws with colour writes off.
        fragColor = vColor;
    }
}
