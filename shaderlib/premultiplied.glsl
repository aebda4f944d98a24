
// Straight colour plus coverage to premultiplied output.
vec4 outPM(vec3 col, float a) {
    a = clamp(a, 0.0, 1.0);
    return vec4(clamp(col, 0.0, 1.0) * a, a);
}

// The final guard of every effect: NaN or infinity gives transparent black; otherwise clamped to [0, 1]
// with colour limited to alpha, so the result is valid premultiplied colour.
vec4 safePM(vec4 x) {
    if (any(isnan(x)) || any(isinf(x))) return vec4(0.0);
    x = clamp(x, 0.0, 1.0);
    return vec4(min(x.rgb, vec3(x.a)), x.a);
}

// Premultiplied over-compositing.
vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }
// ---------------------------------------------------------------- end common
