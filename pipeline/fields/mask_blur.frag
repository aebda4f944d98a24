#version 410 core
// Separable mask blur, one direction per draw. Horizontal (passIndex 0): blurs the mask r into g (small:
// 9 taps, sigma 2 texels) and b (large: 15 taps at a stride of 3, sigma about 12 texels). Vertical
// (passIndex 1): blurs g and b further. r and a pass through. Taps past the edge read the edge texel, so a
// mask touching the border stays at full value there.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;         // one field texel along the blur direction, in uv
uniform float passIndex;

void main()
{
    bool hor = passIndex < 0.5;
    vec4 ctr = texture(src, uv);
    float gs = 0.0;
    float ws = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        vec4 s = texture(src, uv + dir * float(i));
        gs += w * (hor ? s.r : s.g);
        ws += w;
    }
    float gl = 0.0;
    float wl = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = texture(src, uv + dir * float(i) * 3.0);
        gl += w * (hor ? s.r : s.b);
        wl += w;
    }
    fragColor = vec4(ctr.r, gs / ws, gl / wl, ctr.a);
}
