#version 410 core
// Low-pass of the spring displacement over a disc 0.04 picture heights across (round on screen), nine
// golden-angle taps with the centre counted twice, so a body moves as one piece. Output: rg displacement
// (uv), b 0, a 1. For large outputs this replaces the same nine taps per output pixel in the effect program.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D physTex;  // ba spring displacement
uniform float aspYX;        // viewport height / width

void main()
{
    vec2 dm = vec2(0.0);
    float wsum = 0.0;
    for (int k = 0; k < 9; ++k) {
        float a = 2.39996 * float(k);
        float r = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
        vec2 o = vec2(cos(a) * r * aspYX, sin(a) * r);
        float w = k == 0 ? 2.0 : 1.0;
        dm += texture(physTex, clamp(uv + o, 0.0, 1.0)).ba * w;
        wsum += w;
    }
    fragColor = vec4(dm / wsum, 0.0, 1.0);
}
