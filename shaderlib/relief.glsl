
// The height-field gradients of the relief: raw differences over four field texels (the weights that use
// them expect them undivided) of the body height 0.65 b + 0.35 g, of the luma (on the body only) and of the
// mask, with the field at uv itself.
struct FxReliefGrad {
    vec4 F;
    vec2 gB;
    vec2 gL;
    vec2 gM;
};

FxReliefGrad fxReliefGrad(vec2 uv) {
    vec2 e = fieldTexel * 2.0;
    FxReliefGrad h;
    h.F = field(uv);
    vec4 Fx1 = field(uv + vec2(e.x, 0.0));
    vec4 Fx0 = field(uv - vec2(e.x, 0.0));
    vec4 Fy1 = field(uv + vec2(0.0, e.y));
    vec4 Fy0 = field(uv - vec2(0.0, e.y));
    h.gB = vec2((0.65 * Fx1.b + 0.35 * Fx1.g) - (0.65 * Fx0.b + 0.35 * Fx0.g),
                (0.65 * Fy1.b + 0.35 * Fy1.g) - (0.65 * Fy0.b + 0.35 * Fy0.g));
    h.gL = vec2(Fx1.a - Fx0.a, Fy1.a - Fy0.a) * (h.F.r >= 0.2 ? 1.0 : 0.0);
    h.gM = vec2(Fx1.r - Fx0.r, Fy1.r - Fy0.r);
    return h;
}

// Relights a straight colour as a volume: the mask field's blurs are the height field, its luma adds
// fine relief. Normalised so that a flat field returns col unchanged.
vec3 vol3D(vec3 col, vec2 uv, float amt) {
    if (amt <= 0.001) return col;
    FxReliefGrad h = fxReliefGrad(uv);
    vec4 F = h.F;
    vec2 gB = h.gB;
    vec2 gL = h.gL;
    vec2 gM = h.gM;

    vec3 N = normalize(vec3(-(gB * 7.0 + gM * 1.2 + gL * 1.8), 1.0));
    vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
    vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
    float flatD = 0.3 + 1.0 * Ld.z;
    float flatS = pow(H.z, 40.0);
    float dif = (0.3 + 1.0 * clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
    float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
    float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
    float ao = F.b > 0.98 ? 1.0 : smoothstep(0.0, 0.6, F.b) * 0.45 + 0.55;
    vec3 lit = col * dif * ao + (col * 0.6 + 0.4) * rim * 0.7 + vec3(spc) * 0.55;
    // Not clamped: amt above 1 extrapolates.
    return mix(col, lit, amt * smoothstep(0.02, 0.25, F.r + F.g * 0.5));
}

// vol3D for premultiplied colour: the straight colour relit, the alpha kept.
vec4 vol3DPM(vec4 pm, vec2 uv, float amt) {
    vec3 c = pm.a > 1e-4 ? pm.rgb / pm.a : vec3(0.0);
    return vec4(vol3D(c, uv, amt) * pm.a, pm.a);
}

// Gradient of mask-field channel ch (0 r, 1 g, 2 b, 3 a) in uv units; inwards for r, g and b.
vec2 fieldGrad(vec2 p, int ch) {
    int k = clamp(ch, 0, 3);
    vec2 e = fieldTexel * 1.5;
    float xp = field(p + vec2(e.x, 0.0))[k];
    float xm = field(p - vec2(e.x, 0.0))[k];
    float yp = field(p + vec2(0.0, e.y))[k];
    float ym = field(p - vec2(0.0, e.y))[k];
    return vec2((xp - xm) / (2.0 * e.x), (yp - ym) / (2.0 * e.y));
}

// Four-stop colour ramp: t = 0, 1/3, 2/3, 1 give exactly a, b, c, d.
vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
    t = clamp(t, 0.0, 1.0) * 3.0;
    if (t < 1.0) return mix(a, b, t);
    if (t < 2.0) return mix(b, c, t - 1.0);
    return mix(c, d, t - 2.0);
}

// Packed 0xRRGGBB to rgb in 0..1.
vec3 hex(int h) { return vec3(float((h >> 16) & 255), float((h >> 8) & 255), float(h & 255)) / 255.0; }
