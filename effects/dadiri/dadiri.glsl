// Dadiri: stylised digital corruption of the subject the mask selects.

// Palette table: five palettes of six roles (background, dark, mid, light, highlight, text), 0xRRGGBB.
const int GP[30] = int[30](
    0xd8001a, 0x120000, 0xff3b00, 0xffd400, 0xfff6d0, 0xffffff,   // Red Alert
    0x001aff, 0x000010, 0x00e5ff, 0xff00c8, 0xffffff, 0xffffff,   // Cyber
    0x0a2a00, 0x000000, 0x39ff14, 0xe8ff00, 0xffffff, 0x9dff6a,   // Toxic
    0x111111, 0x000000, 0x6a6a6a, 0xd0d0d0, 0xffffff, 0xffffff,   // Mono
    0xff5a00, 0x1a0030, 0xff006e, 0xffe600, 0xffffff, 0x1a0030);  // Sunset

// Hexadecimal digits as 5 x 5 bitmaps: bit 24 is the top-left pixel, bit 0 the bottom-right.
const int HEXG[16] = int[16](
    15324974, 4591758, 31504927, 31496254, 19496002, 33060926, 15235630, 32540804,
    15252014, 15252526, 15269425, 32045630, 16269839, 32032318, 33061407, 33061392);

vec3 gp(int palette, int role) { return hex(GP[clamp(palette, 0, 4) * 6 + clamp(role, 0, 5)]); }

// lp: position inside a glyph cell, 0..1, y up. Column 5 and rows 0 and 6 of the 6 x 7 cell stay empty.
float glyph(vec2 lp, int g) {
    vec2 c = floor(lp * vec2(6.0, 7.0));
    if (c.x > 4.0 || c.y < 1.0 || c.y > 5.0) return 0.0;
    int gx = int(c.x);
    int gy = 5 - int(c.y);  // 0 is the top glyph row
    return float((HEXG[clamp(g, 0, 15)] >> (24 - (gy * 5 + gx))) & 1);
}

void main()
{
    // Set-up. The framework may displace i_uv before this runs.
    vec2 uv = i_uv / maxUV;
    vec2 P = toP(uv);
    int pal = int(Palette + 0.5);
    float A = Amount;
    float step_ = floor(time * Rate * 8.0);  // 8 glitch steps per second at Rate 1

    // Horizontal slices.
    vec2 g = uv;
    float bands = mix(18.0, 90.0, hash11(step_ * 1.3));
    float bi = floor(uv.y * bands);
    if (hash21(vec2(bi, step_)) < A * 0.55) g.x += (hash21(vec2(bi, step_ + 7.0)) - 0.5) * 0.3 * A;

    // Corrupted blocks on a 14 x 9 grid.
    vec2 blk = floor(uv * vec2(14.0, 9.0));
    if (hash21(blk + step_ * 3.1) < A * 0.18) g += (hash22(blk + step_) - 0.5) * 0.12;

    // Pixel-sort smear: rows of 1/140 height, re-drawn every second step.
    float smearRow = hash21(vec2(floor(uv.y * 140.0), floor(step_ * 0.5)));
    if (smearRow < Smear * 0.2) g.x = floor(g.x * 6.0) / 6.0 + fract(g.x * 6.0) * 0.08;

    // Channel split.
    float sp = Split * 0.012 * (0.5 + hash11(step_));
    float mR = maskAt(g + vec2(sp, 0.0));
    float mG = maskAt(g);
    float mB = maskAt(g - vec2(sp, 0.0));
    float body = max(mG, max(mR, mB));

    // Tone.
    float L = luma(srcRGB(g));
    L = clamp((L - 0.5) * 1.6 + 0.5, 0.0, 1.0);
    vec3 mid = gp(pal, 2);
    vec3 high = gp(pal, 4);
    vec3 tone;
    if (L < 0.25) tone = gp(pal, 1);
    else if (L < 0.5) tone = mid;
    else if (L < 0.78) tone = gp(pal, 3);
    else tone = high;

    // Chromatic fringes; the weight is not clamped, outPM clamps the colour later.
    vec3 col = tone;
    col.r = mix(col.r, mid.r, (mR - mG) * 0.8);
    col.b = mix(col.b, high.b, (mB - mG) * 0.8);

    // Scanlines on the render target's pixel rows: even rows 0.85, odd rows 1.0.
    float scan = 0.85 + 0.15 * step(0.5, fract(gl_FragCoord.y * 0.5));
    col *= mix(1.0, scan, Scanlines);

    // Background.
    int bgm = int(Background + 0.5);
    vec4 bg = vec4(0.0);
    if (bgm == 1) bg = vec4(gp(pal, 0), 1.0);
    else if (bgm == 2) bg = vec4(srcPM(uv).rgb, 1.0);
    vec4 res = over(outPM(col, body), bg);

    // Data columns of falling hexadecimal glyphs, only on the subject.
    if (Data > 0.0) {
        float cw = 0.012;  // column width, P units
        float ch = cw * 1.3;  // cell height
        float xc = floor(P.x / cw);
        // The column has fallen time x speed: its speed rounded to whole cells per 4096 s, so the fall
        // closes where time wraps, and formed from whole and fractional seconds apart, the whole part in
        // integers: a float product of the whole time would move the glyphs by pixels.
        int K = int(round(0.35 * (0.5 + hash11(xc)) / ch * 4096.0));  // cells per 4096 s
        float ts = floor(time);
        int whole = int(ts) * K;  // within 2^30: time is below 4096
        // `precise`: regrouped as time K - ts K, the sum would lose the fraction the split keeps.
        precise float fallen = float(whole & 4095) / 4096.0 + (time - ts) * float(K) / 4096.0;  // plus whole >> 12
        float yc = P.y / ch + fract(fallen);
        // The cell's index down the column, modulo a whole fall of the period (exact in float: below 2^20).
        int cy = (whole >> 12) + int(floor(fallen)) + int(floor(yc));
        cy -= K * int(floor(float(cy) / float(K)));
        vec2 cell = vec2(xc, float(cy));
        vec2 lp = vec2(fract(P.x / cw), fract(yc));
        float colOn = hash21(vec2(cell.x, floor(step_ * 0.25))) <= Data * 0.35 ? 1.0 : 0.0;
        float lit = hash21(cell + floor(time * Rate * 4.0)) >= 0.25 ? 1.0 : 0.0;
        float on = colOn * body * lit;
        int digit = int(hash21(cell * 1.7 + floor(time * Rate * 6.0)) * 16.0);
        float coverage = glyph(lp, digit) * on;
        res = over(outPM(gp(pal, 5), coverage), res);
    }

    fragColor = safePM(res);
}
