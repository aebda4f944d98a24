#version 410 core
// Mask downsample: one field-grid texel from four input taps a quarter texel off its centre, which with
// the input's linear filtering read a 2 x 2 pattern inside the texel's footprint.
// Output: r mask (by maskMode), g and b left for the blur, a luma of the premultiplied colour.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;  // premultiplied; the picture fills 0..maxUV
uniform vec2 maxUV;
uniform vec2 fieldTexel;         // one field texel in uv
uniform float maskMode;          // 0 alpha, 1 luma key, 2 whole frame; anything else alpha
uniform float lumaKey;

// Reads stop at the centres of the picture's edge texels: a host may allocate the texture larger than the
// picture, and a linear read at its edge would mix in whatever fills the rest.
vec2 inPicture(vec2 p)
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 lo = 0.5 / size;
    vec2 hi = max(lo, (ceil(maxUV * size - 1e-3) - 0.5) / size);
    return clamp(clamp(p, 0.0, 1.0) * maxUV, lo, hi);
}

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec4 col = texture(inputTexture, inPicture(uv + taps[i]));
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
    fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
