
// The input picture at p (uv space), premultiplied. The only accessor that applies maxUV.
// Reads stop at the centres of the picture's edge texels: a host may allocate the texture larger than the
// picture, and a linear read at maxUV itself would mix in whatever fills the rest.
vec4 srcPM(vec2 p) {
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 lo = 0.5 / size;
    vec2 hi = max(lo, (ceil(maxUV * size - 1e-3) - 0.5) / size);
    return texture(inputTexture, clamp(clamp(p, 0.0, 1.0) * maxUV, lo, hi));
}

// Straight colour of the input; black where the input is (almost) transparent.
vec3 srcRGB(vec2 p) {
    vec4 q = srcPM(p);
    return q.a > 1e-4 ? q.rgb / q.a : vec3(0.0);
}

// Full-resolution person mask, honouring Scope and Mask_Source.
float maskAt(vec2 p) {
    if (Scope < 0.5) return 1.0;  // "Full Frame"
    int m = int(Mask_Source + 0.5);
    if (m == 1) {  // "Luma Key"
        vec4 q = srcPM(p);
        vec3 s = q.a > 1e-4 ? q.rgb / q.a : vec3(0.0);
        return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(s)) * (q.a >= 1e-4 ? 1.0 : 0.0);
    }
    return srcPM(p).a;  // "Alpha (RodArara)"
}

// The mask field at p, filtered: r mask, g soft, b wide, a luma.
vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }
