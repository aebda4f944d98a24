#version 410 core
// Mask downsample: one field-grid texel from four input taps a quarter texel off its centre, which with
// the input's linear filtering read a 2 x 2 pattern inside the texel's footprint.
// Output 0: r mask (by maskMode), g and b left for the blur, a luma of the premultiplied colour. With
// FX_FULL_FRAME the mask is 1 everywhere and so are both its blurs: the draw writes the finished field
// (1, 1, 1, luma) smoothed against the previous one, and no blur runs.
// Output 1, with FX_MOTION: the motion field from the same four taps. Raw motion is the change of the
// input's luma against the luma this field stored last frame; the history spreads to its neighbours,
// decays, and never falls below raw. r history, g raw, b luma (the next frame's reference), a 1.
in vec2 uv;
layout(location = 0) out vec4 maskOut;
#ifdef FX_MOTION
layout(location = 1) out vec4 motionOut;
#endif

uniform sampler2D inputTexture;  // premultiplied; the picture fills 0..maxUV
uniform vec2 maxUV;
uniform vec2 fieldTexel;         // one field texel in uv
uniform float maskMode;          // 0 alpha, 1 luma key, 2 whole frame; anything else alpha
uniform float lumaKey;
#ifdef FX_FULL_FRAME
uniform sampler2D fieldPrev;     // the mask field of the previous frame
uniform float amin;
uniform float warm;
#endif
#ifdef FX_MOTION
uniform sampler2D motionPrev;    // the motion field of the previous frame
uniform float sens;              // 0: a luma change of 0.14 registers, 1: one of 0.012
uniform float decay;             // per frame
uniform float motionWarm;
#endif

// Reads stop at the centres of the picture's edge texels: a host may allocate the texture larger than the
// picture, and a linear read at its edge would mix in whatever fills the rest.
vec2 inPicture(vec2 p)
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 lo = 0.5 / size;
    vec2 hi = max(lo, (ceil(maxUV * size - 1e-3) - 0.5) / size);
    return clamp(clamp(p, 0.0, 1.0) * maxUV, lo, hi);
}

#ifdef FX_MOTION
void motionField(vec4 taps[4])
{
    const vec3 w = vec3(0.299, 0.587, 0.114);
    float lc = 0.25 * (dot(taps[0].rgb, w) + dot(taps[1].rgb, w) + dot(taps[2].rgb, w) + dot(taps[3].rgb, w));
    // Centre-aligned: fetches of edge-clamped texels read what linear reads there would.
    ivec2 c = ivec2(gl_FragCoord.xy);
    ivec2 top = textureSize(motionPrev, 0) - 1;
    vec4 p = texelFetch(motionPrev, c, 0);
    // Out-of-range sensitivities would turn the ramp around.
    float thr = mix(0.14, 0.012, clamp(sens, 0.0, 1.0));
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * motionWarm;
    float nb = 0.25 * (texelFetch(motionPrev, ivec2(min(c.x + 1, top.x), c.y), 0).r +
                       texelFetch(motionPrev, ivec2(max(c.x - 1, 0), c.y), 0).r +
                       texelFetch(motionPrev, ivec2(c.x, min(c.y + 1, top.y)), 0).r +
                       texelFetch(motionPrev, ivec2(c.x, max(c.y - 1, 0)), 0).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    motionOut = vec4(hist, raw, lc, 1.0);
}
#endif

#ifdef FX_FULL_FRAME
#include "field_smoothing.glsl"
#endif

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 offsets[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
    vec4 taps[4];
    for (int i = 0; i < 4; ++i) taps[i] = texture(inputTexture, inPicture(uv + offsets[i]));
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec4 col = taps[i];
        vec3 s = col.a > 1e-4 ? col.rgb / col.a : vec3(0.0);  // straight colour; transparent is black
        float y = dot(s, vec3(0.299, 0.587, 0.114));
        float mask = col.a;
        if (mode == 1) {
            mask = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * (col.a >= 1e-4 ? 1.0 : 0.0);
        } else if (mode == 2) {
            mask = 1.0;
        }
        m += mask;
        l += y * col.a;
    }
#ifdef FX_FULL_FRAME
    maskOut = smoothField(vec4(1.0, 1.0, 1.0, l * 0.25), texelFetch(fieldPrev, ivec2(gl_FragCoord.xy), 0), amin, warm);
#else
    maskOut = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
#endif
#ifdef FX_MOTION
    motionField(taps);
#endif
}
