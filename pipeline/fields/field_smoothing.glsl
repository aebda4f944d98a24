// The mask field's temporal smoothing, per channel: a change of 0.35 or more is taken at once, one of 0.06
// or less moves the fraction amin of the way per frame. During warm-up the current field passes. Folded
// into the pass that finishes the field, which hands it the value its own half-float target would hold.

// What a half-float target stores for x. Mesa's software renderer cuts toward zero; GPUs that round to
// nearest store at most half a step (1/2048 of the value) from this.
float storedHalf(float x)
{
    if (x == 0.0 || isinf(x) || isnan(x)) return x;
    int e;
    float m = frexp(x, e);
    if (e < -13) return trunc(x * 16777216.0) / 16777216.0;  // below 2^-14: steps of 2^-24
    return ldexp(trunc(m * 2048.0) / 2048.0, e);             // 11 significant bits
}

vec4 storedHalf(vec4 v) { return vec4(storedHalf(v.x), storedHalf(v.y), storedHalf(v.z), storedHalf(v.w)); }

vec4 smoothField(vec4 field, vec4 prev, float amin, float warm)
{
    vec4 cur = storedHalf(field);
    vec4 k = clamp(vec4(amin) + smoothstep(vec4(0.06), vec4(0.35), abs(cur - prev)), 0.0, 1.0);
    return warm > 0.5 ? mix(prev, cur, k) : cur;
}
