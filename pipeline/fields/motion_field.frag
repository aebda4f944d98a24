#version 410 core
// Motion field on the field grid: raw motion is the change of the input's luma against the luma this
// field stored last frame; the history spreads to its neighbours, decays, and never falls below raw.
// Output: r history, g raw, b luma (the next frame's reference), a 1.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;  // premultiplied; the picture fills 0..maxUV
uniform sampler2D prevTex;       // the motion field of the previous frame
uniform vec2 maxUV;
uniform vec2 fieldTexel;         // one field texel in uv
uniform float sens;              // 0: a luma change of 0.14 registers, 1: one of 0.012
uniform float decay;             // per frame
uniform float warm;

// Reads stop at the centres of the picture's edge texels: a host may allocate the texture larger than the
// picture, and a linear read at its edge would mix in whatever fills the rest.
vec2 inPicture(vec2 p)
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 lo = 0.5 / size;
    vec2 hi = max(lo, (ceil(maxUV * size - 1e-3) - 0.5) / size);
    return clamp(clamp(p, 0.0, 1.0) * maxUV, lo, hi);
}

float luma(vec2 p)
{
    return dot(texture(inputTexture, inPicture(p)).rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    // Four taps a quarter texel off the centre: with linear filtering they average the field texel's area.
    vec2 o = fieldTexel * 0.25;
    float lc = 0.25 * (luma(uv + vec2(-o.x, -o.y)) + luma(uv + vec2(o.x, -o.y)) + luma(uv + vec2(-o.x, o.y)) +
                       luma(uv + vec2(o.x, o.y)));
    vec4 p = texture(prevTex, uv);
    // Out-of-range sensitivities would turn the ramp around.
    float thr = mix(0.14, 0.012, clamp(sens, 0.0, 1.0));
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r + texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r + texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
