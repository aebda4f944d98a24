// Poster: the subject posterised into a few flat tones of a two-colour ink, with an ink outline.
//@ id VPST
//@ name Viz Poster
//@ version 1.0
//@ param Ink option Navy | Neon | Sepia | Ember = Navy
//@ param Levels 2..8 = 4
//@ param Outline 0..1 = 0.6
//@ param Breathe 0..1 = 0
//@ param Amount 0..1 = 1
//@ studio3d on
//@ debris Leaf Paper
//@ mask person
//@ inertia on
// Everything is read at i_uv, which the framework displaces by the body's spring before this runs, so the
// look rides a moving body with lag and overshoot; the 3D relief, the motion reveal and the debris are the
// framework's too. (A text that names the spring's field or the body's velocity moves itself, and the
// framework leaves it alone: this one names neither.)

// Dark and light ink of each Ink option, 0xRRGGBB.
const int INKS[8] = int[8](0x141238, 0xf4e9d0,   // Navy
                           0x2a0040, 0x3dffd0,   // Neon
                           0x2b160a, 0xf2c98a,   // Sepia
                           0x3a0008, 0xffd23d);  // Ember

void main()
{
    vec2 uv = i_uv / maxUV;
    int ink = clamp(int(Ink + 0.5), 0, 3);
    vec3 dark = hex(INKS[ink * 2]);
    vec3 light = hex(INKS[ink * 2 + 1]);
    float levels = clamp(floor(Levels + 0.5), 2.0, 8.0);

    // Flat bands of the input's luma. Breathe moves the band edges up and down by half a band every 8 s:
    // 8 divides the clock's period, so the loop carries on seamlessly when time wraps.
    float L = luma(srcRGB(uv)) * levels + 0.5 * Breathe * sin(TAU * time / 8.0);
    float band = clamp(floor(L), 0.0, levels - 1.0) / (levels - 1.0);
    vec3 tone = mix(dark, light, band);

    // An ink line just inside the subject's outline, where the mask field's soft blur crosses one half.
    float line = 1.0 - smoothstep(0.0, 0.08, abs(field(uv).g - 0.5));
    tone = mix(tone, dark, line * clamp(Outline, 0.0, 1.0));

    // Premultiplied out: the input's own coverage, and the look only where the mask selects.
    vec4 src = srcPM(uv);
    fragColor = safePM(mix(src, outPM(tone, src.a), maskAt(uv) * clamp(Amount, 0.0, 1.0)));
}
