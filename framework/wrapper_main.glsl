
// ---------------------------------------------------------------- ZIRora wrapper
// The effect program's entry point: the body's spring displaces the effect's coordinate, the effect's own
// main() runs as fxMainViz, then the 3D conversion and the motion reveal apply, and the result is guarded.
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;  // undisplaced, for screen-fixed overlays
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0) {
        // Low-passed so the body moves as one piece.
        vec2 Dm = vec2(0.0);
        if (fxInertiaPre > 0.5) {
            Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;  // filtered once per frame
        } else {
            float wsum = 0.0;
            for (int k = 0; k < 9; ++k) {
                float a = 2.39996 * float(k);
                float r = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
                vec2 o = vec2(cos(a) * r * resolution.y / resolution.x, sin(a) * r);
                float w = k == 0 ? 2.0 : 1.0;
                Dm += inertiaD(uv0 + o) * w;
                wsum += w;
            }
            Dm /= wsum;
        }
        float l = length(Dm);
        if (l > 0.02) Dm *= 0.02 / l;
        Dm *= smoothstep(0.0015, 0.005, l);  // a body at rest does not jitter
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainViz();
#if FX_MAKE_3D
    if (Studio_3D > 0.001) fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
#endif
#if FX_MOTION_REVEAL
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        // revealField is at input-texture size: read with the undisplaced i_uv.
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
    // The relief's rim glow and the reveal's mix come after the effect's own safePM, and a host may send
    // any parameter value: the host always receives finite, valid premultiplied colour, the same whether
    // this pass draws into its float framebuffer or into an 8-bit target at a reduced render scale.
    fragColor = safePM(fragColor);
}
