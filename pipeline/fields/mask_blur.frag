#version 410 core
// Separable mask blur, one direction per draw, on centre-aligned taps fetched at edge-clamped texels (what
// linear reads of a clamped target give there). Horizontal: blurs the mask r into g (small: 9 taps, sigma 2
// texels) and b (large: 15 taps at a stride of 3, sigma about 12 texels). Vertical (FX_VERTICAL): blurs g
// and b further and finishes the field: smoothed against the previous one, written into the mask field.
// r and a pass through. Taps past the edge read the edge texel, so a mask touching the border stays at full
// value there. The taps the two kernels share (0 and +-3) are fetched once.
out vec4 fragColor;

uniform sampler2D src;
uniform ivec2 axis;  // (1, 0) horizontal, (0, 1) vertical
#ifdef FX_VERTICAL
uniform sampler2D fieldPrev;  // the mask field of the previous frame
uniform float amin;
uniform float warm;
#include "field_smoothing.glsl"
#endif

#ifdef FX_VERTICAL
float smallOf(vec4 s) { return s.g; }
float largeOf(vec4 s) { return s.b; }
#else
float smallOf(vec4 s) { return s.r; }
float largeOf(vec4 s) { return s.r; }
#endif

void main()
{
    ivec2 c = ivec2(gl_FragCoord.xy);
    ivec2 top = textureSize(src, 0) - 1;
    vec4 near[9];  // offsets -4..4
    for (int i = -4; i <= 4; ++i) near[i + 4] = texelFetch(src, clamp(c + axis * i, ivec2(0), top), 0);
    vec4 ctr = near[4];
    float gs = 0.0;
    float ws = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        gs += w * smallOf(near[i + 4]);
        ws += w;
    }
    float gl = 0.0;
    float wl = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = abs(i) <= 1 ? near[i * 3 + 4] : texelFetch(src, clamp(c + axis * (i * 3), ivec2(0), top), 0);
        gl += w * largeOf(s);
        wl += w;
    }
    vec4 field = vec4(ctr.r, gs / ws, gl / wl, ctr.a);
#ifdef FX_VERTICAL
    fragColor = smoothField(field, texelFetch(fieldPrev, c, 0), amin, warm);
#else
    fragColor = field;
#endif
}
