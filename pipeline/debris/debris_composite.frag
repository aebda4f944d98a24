#version 410 core
// Debris composite, per output pixel: every living piece that reaches the pixel is projected with its depth,
// shaped by its material, lit and layered in front of or behind the body; the effect output goes between
// the two layers. Sampling the effect output with linear filtering also upscales it from the render size.
// Writes premultiplied colour into the host's framebuffer with the host's blend state.
//
// A pixel visits only the pieces its tile lists (debris_tiles.frag), in ascending order, so the layering is
// that of all 96; what a piece's pixels share comes worked out from the reach pass. A piece is shaded only
// inside its reach and its box, and its colour and light are worked out only where its coverage passes the
// cut (a GPU skips the rest; a renderer that runs every branch, as llvmpipe does, pays for each piece its
// tile lists whatever the pixel, so code a program cannot need is compiled out: ABOVE_BAND, for the tiles
// wholly above the bottom band, leaves out the contact shadow; SELF_LIT, for a material whose puffs glow at
// half or more, leaves out the lighting they never get). SHAPE, when defined, fixes the shape number. Where no piece of the tile can draw (debris_tile_quads.vert), this text compiled
// with PLAIN_TILES draws the effect output alone. Compiled with EVERY_PIECE it visits every living piece at
// every pixel with no reach test at all: the reference the tile lists are checked against.
// Compiled with COUNT_PIECES (benchmarks) it writes, instead of colour, what a pixel costs: (pieces its tile
// lists, pieces whose coverage passes the cut there, texture reads a renderer that takes every early out
// pays, 1 in the busy rectangles).
in vec2 uv;
flat in vec4 tileWords;  // the pieces of this pixel's tile, 24 bits a channel
out vec4 fragColor;

uniform sampler2D fxTex;     // this frame's effect output, premultiplied, at the render size
uniform sampler2D atlasTex;  // piece tiles, 12 x 8
uniform sampler2D reachTex;  // per piece and row: what all its pixels share (debris_reach.frag)

uniform float aspect;  // render width / render height
uniform float mAdditive;
#ifdef SHAPE
// One program per shape: the other shapes' code is gone, which a renderer that runs every branch needs.
#define mShape SHAPE
#else
uniform int mShape;
#endif

const int kPieces = 96;
const vec3 kKey = vec3(-0.4472, 0.6202, 0.6202);
const vec2 kTiles = vec2(12.0, 8.0);

// What every piece of one pixel shares, and what the pieces add up.
struct Pixel {
    vec2 P;
    bool nearBottom;
    vec3 env;          // light the effect throws around the pixel
    vec4 floorSample;  // the effect output on the floor below the pixel
    vec4 front;
    vec4 back;
    vec3 glowF;
    vec3 glowB;
    float floorShadow;
};

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }

float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

#ifdef COUNT_PIECES
float gVisits = 0.0, gShown = 0.0, gReads = 0.0;
#define COUNT(what, n) what += n
#else
#define COUNT(what, n)
#endif

// Piece i over this pixel: its contact shadow, then, when it reaches the pixel, its layer.
void drawPiece(int i, inout Pixel px)
{
    vec2 P = px.P;
#ifndef EVERY_PIECE
    // 2. The box round what it draws, then the reach: nothing of the piece shows outside either. Above the
    // bottom band, where no contact shadow falls, that is all the piece costs where it does not show.
    COUNT(gVisits, 1.0);
    COUNT(gReads, 1.0);
    vec4 box = texelFetch(reachTex, ivec2(i, 8), 0);
    bool inBox = P.x >= box.x && P.y >= box.y && P.x <= box.z && P.y <= box.w;
    if (!inBox && !px.nearBottom) return;
#endif
    COUNT(gReads, 1.0);
    vec4 R0 = texelFetch(reachTex, ivec2(i, 0), 0);  // projected centre, reach, shadow reach
#ifdef EVERY_PIECE
    bool reaches = R0.z >= 0.0;  // every living piece
#else
    vec2 toCentre = P - R0.xy;
    bool reaches = inBox && R0.z >= 0.0 && dot(toCentre, toCentre) <= R0.z * R0.z;
    if (!reaches && !px.nearBottom) return;
#endif
    // 3. Contact shadow on the floor, near the bottom of the picture only.
#ifndef ABOVE_BAND
    if (px.nearBottom) {
        vec4 R6 = texelFetch(reachTex, ivec2(i, 6), 0);  // shadow spread and strength
        COUNT(gReads, 1.0);
        if (R6.y > 0.0) {
            vec2 sp = vec2(P.x - R0.x, (P.y - 0.03) * 5.0);
            px.floorShadow = max(px.floorShadow, exp(-dot(sp, sp) / R6.x) * R6.y);
        }
    }
#endif
    // 4.
    if (!reaches) return;

    vec4 R3 = texelFetch(reachTex, ivec2(i, 3), 0);  // drawn centre, size, blur length
    vec4 R4 = texelFetch(reachTex, ivec2(i, 4), 0);  // travel direction, blur squeeze, seed
    vec4 R5 = texelFetch(reachTex, ivec2(i, 5), 0);  // end of life, depth and fade, depth tint, depth
    vec4 R7 = texelFetch(reachTex, ivec2(i, 7), 0);  // what the shape needs
    COUNT(gReads, mShape == 4 ? 6.0 : 5.0);  // rows 3, 4, 5, 7 and 1 (the puff: 6 too)
    float sz = R3.z;
    float ph = R4.w;
    float endB = R5.x;
    // 5-8. From the drawn centre (flutter and grid snap), squeezed along the travel by the motion blur.
    vec2 dp = P - R3.xy;
    dp -= R4.xy * dot(dp, R4.xy) * R4.z;
    // 9. Orientation and foreshortening.
    vec4 trig = texelFetch(reachTex, ivec2(i, 1), 0);
    float ct = trig.z;
    float fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);
    float ca = trig.x;
    float sa = trig.y;
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);

    // 13. The shape's coverage first: where it does not pass the cut nothing else is worked out.
    float m = 0.0;
    float rr = 0.0, rp = 0.0, w = 0.0, box8 = 0.0;  // what the colour needs again
    vec2 q = vec2(0.0);
    if (mShape == 0) {
        float th = satan(lf.y, lf.x);
        rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
        m = 1.0 - smoothstep(rr - 0.06, rr, length(lf));
    } else if (mShape == 1) {
        float nn = R7.x;
        float th = satan(lf.y, lf.x) + ph;
        rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
        m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, length(lf));
    } else if (mShape == 2) {
        w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
        m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * (abs(lf.y) <= 1.0 ? 1.0 : 0.0);
    } else if (mShape == 3) {
        vec2 e = R4.xy;
        q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        q.x /= R7.x;
        m = 1.0 - smoothstep(0.85, 1.0, length(q));
    } else if (mShape == 4) {
        vec2 o1 = R7.xy;
        vec2 o2 = R7.zw;
        float r = length(l);
        vec2 d1 = l - o1;
        vec2 d2 = l - o2;
        m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(d1, d1)) + 0.6 * exp(-3.5 * dot(d2, d2))) * 0.32;
    } else if (mShape == 5) {
        float r = length(l);
        m = (exp(-14.0 * r * r) +
             (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x)) * 0.5) *
            R7.x;
    } else if (mShape == 6) {
        vec2 e = R4.xy;
        q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        float len = R7.x;
        float along = clamp(q.x / len, -1.0, 0.3);
        m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len)) * R7.y;
    } else if (mShape == 7) {
        m = 1.0 - smoothstep(0.7, 1.0, length(l));
    } else {
        if (R7.x < 0.5) return;  // flickered out in this slot
        box8 = max(abs(dp.x / sz), abs(dp.y / sz));  // never rotated
        m = box8 <= 0.7 ? 1.0 : 0.0;
    }
    // 16.
    if (mShape == 4) {
        m /= texelFetch(reachTex, ivec2(i, 6), 0).z;  // the same mass over a bigger area (squared growth)
    } else if (mShape == 5) {
        m += 0.18 / (1.0 + dot(l, l) * 10.0);  // halo
    }
    // 17. End of life: the edges soften into a blur while it fades.
    float blob = exp(-dot(lf, lf) * 1.6) * 0.85;
    m = mix(m, min(m, blob) + blob * 0.35, endB) * (1.0 - 0.85 * endB);
    // 18-19. Depth: far pieces hazier and dimmer; the fade.
    m *= R5.y;
    if (m <= 0.001) return;
    COUNT(gShown, 1.0);
    COUNT(gReads, 2.0);  // row 2, the atlas

    // 10. Surface.
    vec4 own = texelFetch(reachTex, ivec2(i, 2), 0);  // key light, highlight, near the floor, variety
    float dif = own.x;
    float backside = ct < 0.0 ? 0.62 : 1.0;
    // 12. Tile.
    vec2 tile = vec2(float(i % 12), float(i / 12));
    float emissive = 0.0;
    float thick = 0.0;
    vec4 colour = vec4(0.0);
    // 13. The shape's colour.
    if (mShape == 0) {
        thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, length(lf)) * 0.35;
        colour = texture(atlasTex, (tile + clamp(lf * 0.5 + 0.5, 0.02, 0.98)) / kTiles);
    } else if (mShape == 1) {
        thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, length(lf));
        colour = texture(atlasTex, (tile + clamp(lf * 0.5 + 0.5, 0.02, 0.98)) / kTiles);
        colour.rgb += 0.3 * thick * colour.a;  // the cut edge catches light
    } else if (mShape == 2) {
        thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
        colour = texture(atlasTex, (tile + clamp(lf * 0.5 + 0.5, 0.02, 0.98)) / kTiles);
        colour.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
        colour.rgb += vec3(0.12, 0.14, 0.05) * exp(-lf.x * lf.x * 90.0) * colour.a;  // midrib
    } else if (mShape == 3) {
        vec3 body = unpm(texture(atlasTex, (tile + 0.5) / kTiles), vec3(0.6));
        vec3 nd = vec3(q * 0.9, sqrt(max(1.0 - dot(q, q) * 0.81, 0.0)));
        float fr = pow(1.0 - nd.z, 3.0);
        vec3 c = mix(body * 1.05 + 0.08, px.env + body * 0.6 + 0.25, fr) +
                 vec3(1.0) * pow(max(dot(reflect(-kKey, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0) * 1.6;
        float alpha = 0.85 + 0.15 * fr;
        // Premultiplied like every other layer colour.
        colour = vec4(min(c, 1.0) * alpha, alpha);
        dif = 1.0;
        backside = 1.0;
    } else if (mShape == 4) {
        colour = vec4(unpm(texture(atlasTex, (tile + clamp(l * 0.15 + 0.5, 0.02, 0.98)) / kTiles), vec3(0.5)), 1.0);
        emissive = mAdditive;
    } else if (mShape == 5) {
        colour = vec4(mix(unpm(texture(atlasTex, (tile + 0.5) / kTiles), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
        emissive = 1.0;
    } else if (mShape == 6) {
        colour = vec4(mix(mix(unpm(texture(atlasTex, (tile + 0.5) / kTiles), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8),
                              0.4) * 1.8,
                          vec3(1.0, 0.35, 0.08), R7.z * 0.6),
                      1.0);
        emissive = 1.0;
    } else if (mShape == 7) {
        colour = vec4(unpm(texture(atlasTex, (tile + 0.5) / kTiles), vec3(0.7)) * R7.x, 1.0);
    } else {
        thick = box8 >= 0.55 ? 0.4 : 0.0;
        colour = texture(atlasTex, (tile + clamp(dp / sz * 0.5 + 0.5, 0.02, 0.98)) / kTiles);
    }

    // 14. Lighting: key light, bounce light from the effect and from the floor.
#ifndef SELF_LIT
    if (emissive < 0.5 && mShape != 3) {
        vec3 alb = unpm(colour, vec3(0.5));
        vec3 floorBounce = unpm(px.floorSample, px.env) * 0.25 * own.z;
        vec3 col = alb * (0.34 + 0.8 * dif) * backside + px.env * alb * 0.45 + floorBounce * alb;
        col = mix(col, col * 0.55, thick);  // the side is in shade
        if (mShape == 1 || mShape >= 8 || mShape < 0) col += vec3(1.0) * own.y;
        colour = vec4(min(col, 1.0) * colour.a, colour.a);
    }
#endif
    // 15. Variety.
    colour.rgb *= own.w;
    // 18. Depth tint.
    colour.rgb *= R5.z;

    // 20. In front of the body when flying at the camera, else behind it.
    bool inFront = R5.w < -0.05;
    if (emissive > 0.0) {
        if (inFront)
            px.glowF += colour.rgb * m * emissive;
        else
            px.glowB += colour.rgb * m * emissive;
        colour *= 1.0 - emissive;
    }
    colour *= m;
    if (inFront)
        px.front = colour + px.front * (1.0 - colour.a);
    else
        px.back = colour + px.back * (1.0 - colour.a);
}

// Always valid premultiplied output, whatever the glow adds up to.
vec4 validPremultiplied(vec4 o)
{
    if (any(isnan(o)) || any(isinf(o))) o = vec4(0.0);
    o.a = clamp(o.a, 0.0, 1.0);
    o.rgb = clamp(o.rgb, vec3(0.0), vec3(o.a));
    return o;
}

// The lowest piece left in the list, -1 when it is empty.
int firstPiece(uvec4 w)
{
    return w.x != 0u ? findLSB(w.x) : w.y != 0u ? 24 + findLSB(w.y) : w.z != 0u ? 48 + findLSB(w.z) :
           w.w != 0u ? 72 + findLSB(w.w) : -1;
}

#ifdef PLAIN_TILES
void main()
{
    fragColor = validPremultiplied(texture(fxTex, uv));
#ifdef COUNT_PIECES
    fragColor = vec4(0.0, 0.0, 1.0, 0.0);
#endif
}
#else
void main()
{
    Pixel px;
    px.P = vec2(uv.x * aspect, uv.y);
    px.nearBottom = uv.y < 0.08;
    px.front = vec4(0.0);
    px.back = vec4(0.0);
    px.glowF = vec3(0.0);
    px.glowB = vec3(0.0);
    px.floorShadow = 0.0;
    vec4 f = texture(fxTex, uv);

    {
#ifndef SELF_LIT
        // Light the effect throws around this pixel and the floor below it, the same for every piece.
        vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                    texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
        px.env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
        px.floorSample = texture(fxTex, vec2(uv.x, 0.04));
#else
        px.env = vec3(0.0);  // nothing this program draws is lit
        px.floorSample = vec4(0.0);
#endif
#ifdef EVERY_PIECE
        for (int i = 0; i < kPieces; ++i) drawPiece(i, px);
#else
        // The tile's pieces in ascending order, so later pieces still go over earlier ones. This program draws
        // only tiles with at least one piece: the loop tests at its end.
        uvec4 words = uvec4(tileWords);
        int i = firstPiece(words);
        do {
            drawPiece(i, px);
            words[i / 24] &= ~(1u << uint(i % 24));
            i = firstPiece(words);
        } while (i >= 0);
#endif
    }

    vec4 gB = vec4(px.glowB, clamp(max(max(px.glowB.r, px.glowB.g), px.glowB.b), 0.0, 1.0));
    vec4 gF = vec4(px.glowF, clamp(max(max(px.glowF.r, px.glowF.g), px.glowF.b), 0.0, 1.0));
    vec4 behind = px.back + gB * (1.0 - px.back.a);
    behind += vec4(0.0, 0.0, 0.0, px.floorShadow) * (1.0 - behind.a);
    vec4 res = f + behind * (1.0 - f.a);  // pieces behind the body show only where the effect is transparent
    vec4 infront = px.front + gF * (1.0 - px.front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    fragColor = validPremultiplied(o);
#ifdef COUNT_PIECES
#ifdef SELF_LIT
    gReads += 1.0;  // the effect output
#else
    gReads += 6.0;  // the effect output, the light round the pixel and the floor below it
#endif
    fragColor = vec4(gVisits, gShown, gReads, 1.0);
#endif
}
#endif
