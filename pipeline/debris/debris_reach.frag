#version 410 core
// Per piece, once per frame, everything its pixels would otherwise work out alike: one fragment per piece
// and row. Row
//   0  projected centre (picture heights: x scaled by the aspect, y up); reach: no pixel further from the
//      centre gets a coverage above the composite's 0.001 cut, its fade and depth factor included (-1 for a
//      piece that draws nothing: dead, faded below the cut, flickered out); reach of the contact shadow
//      across x, in the bottom band (-1 when the piece casts none)
//   1  cos and sin of its angle, cos and sin of its tilt (with the flutter's wobble)
//   2  key light, highlight, how near the floor it is, brightness variety
//   3  the centre its outline is drawn from (flutter and grid snap applied), size, motion-blur length
//   4  direction of travel (the shape's own when it barely moves), blur squeeze, piece seed
//   5  end-of-life share, coverage factor of depth and fade, colour factor of depth, depth
//   6  contact-shadow spread and strength, squared growth
//   7  what its shape needs (see the composite)
//   8  the box round what it draws (picture heights, low x, low y, high x, high y): within the box round
//      its reach, the union of the box of its outline and that of its end-of-life blob, each turned,
//      flattened by the tilt and stretched back along the travel by the blur squeeze
// The bounds cover every shape, tilt and angle, the end-of-life swell and blob, the Digital grid snap and
// square, the flutter, the motion blur's squeeze and the Light halo and arms, with the fade and depth factor
// and the twinkle taken in, so the composite's tile lists never cut a piece (tests/unit/DebrisBounds.h
// works the same bounds out on the CPU). (A 96 x 9 target.)
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;  // position, velocity
uniform sampler2D s1Tex;  // life, gravity, angle, spin
uniform sampler2D s2Tex;  // size, piece seed, spawned, life scale
uniform sampler2D s3Tex;  // depth, depth velocity, tilt, tilt speed

uniform float lastDt;  // seconds
uniform float ptime;   // debris time, seconds
uniform float aspect;  // render width / render height
uniform float mLife, mStretch, mExpand, mTwinkle, mQuant, mFlutA, mFlutW;
uniform int mShape;

const float kCamera = 2.0;
const vec3 kKey = vec3(-0.4472, 0.6202, 0.6202);
// The composite's cut (0.001) with a little room for rounding; beyond the reach of a piece near its end the
// shape's own coverage keeps 0.8 of it and the end-of-life blob 0.2 (before, the shape keeps all of it).
const float kCut = 0.00098;
const float kBlobCut = 0.2 * kCut;
float kShapeCut = kCut;
const float kShadowCut = 0.0005;  // largest floor shadow dropped beyond its reach (0.13 / 255)
const float kTwoPi = 6.2831853;
const float kTimeWrap = 4096.0;  // the debris time's period, seconds

// Radius, in units of the piece's size, beyond which the outline's coverage times `k` (fade, depth, end of
// life) is at most kShapeCut; 0 when it is nowhere above. `tw` the twinkle factor of shapes 5 and 6.
float shapeRadius(float grow, float k, float tw)
{
    if (mShape == 4) {
        // Three lobes, the furthest centre 0.45 out: beyond r each is at most its weight x exp(-a (r - 0.45)^2),
        // all over grow^2. Halving on the decreasing sum.
        float c = 0.32 * k / (grow * grow);
        // Every term is within its weight x exp(-2.2 (r - 0.45)^2) beyond 0.45: the start of the halving.
        if (2.3 * c <= kShapeCut) return 0.0;
        float lo = 0.0, hi = 0.45 + sqrt(log(2.3 * c / kShapeCut) / 2.2);
        for (int n = 0; n < 20; ++n) {
            float r = 0.5 * (lo + hi);
            float d = max(r - 0.45, 0.0);
            float f = c * (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * d * d) + 0.6 * exp(-3.5 * max(r - 0.4, 0.0) * max(r - 0.4, 0.0)));
            if (f <= kShapeCut) hi = r; else lo = r;
        }
        return hi;
    }
    if (mShape == 5) {
        // The core exp(-14 r^2); of the two arms the one along the nearer axis within exp(-1.5 r^2)
        // (exp(-22 a) <= exp(-1.5 a^2) wherever it is not zero), the other within exp(-22 r / sqrt 2); the halo
        // 0.18 / (1 + 10 r^2). Halving on the decreasing sum.
        tw = max(tw, 0.0);
        if ((2.0 * tw + 0.18) * k <= kShapeCut) return 0.0;
        // Each part within half the cut: the start of the halving.
        float lo = 0.0, hi = max(sqrt(max((0.36 * k / kShapeCut - 1.0) / 10.0, 0.0)),
                                 sqrt(max(log(4.0 * tw * k / kShapeCut), 0.0) / 1.5));
        for (int n = 0; n < 20; ++n) {
            float r = 0.5 * (lo + hi);
            float f = k * (tw * (exp(-14.0 * r * r) + 0.5 * exp(-1.5 * r * r) + 0.5 * exp(-15.55 * r)) +
                           0.18 / (1.0 + 10.0 * r * r));
            if (f <= kShapeCut) hi = r; else lo = r;
        }
        return hi;
    }
    // Hard outlines: coverage at most 1 inside, none beyond.
    if (k <= kShapeCut) return 0.0;
    if (mShape == 0) return 0.95;  // rim at most 0.72 + 0.14 + 0.08
    if (mShape == 1) return 0.82;  // the polygon's corners
    if (mShape == 2) return 1.0;   // tips at |y| 1; (x / 0.42)^2 + y^2 <= 1 all along
    if (mShape == 7) return 1.0;
    return 1.0;  // Digital square: half-diagonal 0.7 x sqrt(2)
}

#include "debris_hash.glsl"

float h21(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

void main()
{
    int i = int(gl_FragCoord.x);
    ivec2 tc = ivec2(i, 0);
    int row = int(gl_FragCoord.y);
    vec4 S0 = texelFetch(s0Tex, tc, 0);
    vec4 S1 = texelFetch(s1Tex, tc, 0);
    vec4 S2 = texelFetch(s2Tex, tc, 0);
    vec4 S3 = texelFetch(s3Tex, tc, 0);
    float z = S3.x;
    float life = S1.x;
    float ph = S2.y;
    float age = (1.0 - life) * mLife;

    float persp = kCamera / max(kCamera + z, 0.35);
    vec2 ctr = vec2(aspect * 0.5, 0.5);
    vec2 cp = ctr + (vec2(S0.x * aspect, S0.y) - ctr) * persp;
    vec2 vP = vec2(S0.z * aspect, S0.w) * persp;
    float spd = length(vP);
    float sz0 = S2.x * persp;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float grow = 1.0 + mExpand * (1.0 - life);
    // A size of 0 cannot divide in the composite: a living piece is never that small.
    float sz = max(sz0 * grow * (1.0 + 0.35 * endB), 1e-5);
    float blurLen = spd * lastDt * 0.5 / max(sz, 0.0001);
    // Where the outline is drawn from: the flutter shifts it sideways, the grid snap moves it.
    vec2 drawn = cp;
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        drawn = (floor(cp / q) + 0.5) * q;
    } else {
        drawn.x += mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph) * persp;
    }
    // Contact shadow: exp(-dx^2 / (2 sz0^2)) x exp(-12 height) x 0.5, only for low pieces that live.
    float hgt = S0.y - 0.03;
    bool shadow = hgt < 0.2 && life >= 0.001;
    float spread = max(sz0 * sz0 * 2.0, 1e-6);

    // Orientation: the flutter wobbles angle and tilt with the age.
    float a = S1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
    float tilt = S3.z + (mFlutW > 0.0 ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
    vec4 trig = vec4(cos(a), sin(a), cos(tilt), sin(tilt));
    float fore = max(abs(trig.z), mShape == 2 ? 0.38 : 0.2);
    // Shapes 3 and 6 stretch along the travel themselves (their own direction when it is too slow to tell);
    // the others are squeezed along it over one frame of shutter, unless they snap to a grid.
    bool moving = spd > 0.0001;
    vec2 e = moving ? vP / spd : mShape == 3 ? vec2(0.0, -1.0) : mShape == 6 ? vec2(0.0, 1.0) : vec2(0.0);
    bool squeezed = moving && mShape != 3 && mShape != 6 && mQuant <= 0.5;

    // The fade over the life and under the blur, with the depth's haze: the composite's coverage factor.
    float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
    float cover = (1.0 - dof * 0.35) * (smoothstep(0.0, 0.3, life) / (1.0 + blurLen * 0.3));
    // Twinkle and streak flicker, at whole numbers of cycles per period of the debris time, so they carry on
    // smoothly when it wraps (14 to 24 rad/s and 30 rad/s, each within 0.0008 rad/s).
    float twinkleCycles = floor((14.0 + 10.0 * fract(ph)) * (kTimeWrap / kTwoPi) + 0.5);
    float twinkle = mix(1.0, 0.55 + 0.45 * sin(kTwoPi * fract(ptime * (twinkleCycles / kTimeWrap)) + 5.0 * ph), mTwinkle);
    float streak = mix(1.0, 0.7 + 0.3 * sin(kTwoPi * fract(ptime * (19557.0 / kTimeWrap)) + 7.0 * ph), mTwinkle);
    bool flickered = (mShape >= 8 || mShape < 0) && rnd(i, uint(floor(ptime * 15.0)), kFlickerStream) < 0.18;

    vec4 o;
    if (row == 0 || row == 8) {
        float shadowReach = -1.0;
        if (shadow) shadowReach = sqrt(spread * max(log(0.5 / kShadowCut) - max(hgt, 0.0) * 12.0, 0.0)) * 1.01 + 1e-5;
        // What the composite multiplies the shape's coverage by: end of life, fade and depth.
        float k = (1.0 - 0.85 * endB) * cover;
        if (endB > 0.0) kShapeCut = 0.8 * kCut;
        float len = mShape == 3 ? 1.0 + mStretch * spd * 8.0 + blurLen : 1.0 + mStretch * spd * 14.0 + blurLen;
        // Radii in sizes: the outline (or for the spark its half-width across the travel) and the end-of-life
        // blob, 0.35 x 0.85 x endB x k x exp(-1.6 r^2) at most.
        float R = 0.0, w = 0.0;
        if (life > 0.0 && !flickered) {
            if (mShape == 6)
                w = streak * k > kShapeCut ? sqrt(log(streak * k / kShapeCut) / 6.0) : 0.0;
            else
                R = shapeRadius(grow, k, twinkle);
        }
        float blobK = 0.2975 * endB * k;
        float blobR = life > 0.0 && !flickered && blobK > kBlobCut ? sqrt(log(blobK / kBlobCut) / 1.6) : 0.0;
        bool draws = mShape == 6 ? w > 0.0 : R > 0.0;
        // From the drawn centre: the blur squeeze divides the distance along the travel by 1 + blurLen at most.
        float r = 0.0;
        if (mShape == 3)
            r = draws ? len : 0.0;
        else if (mShape == 6)
            r = draws ? sqrt(len * len + w * w) : 0.0;
        else
            r = R * (1.0 + blurLen);
        r = max(r, blobR * (1.0 + blurLen));
        float reach = draws || blobR > 0.0 ? (r * sz + distance(drawn, cp)) * 1.01 + 1e-5 : -1.0;
        if (row == 0) {
            o = vec4(cp, reach, shadowReach);
        } else {
            // The box round what it draws, as a bound rather than a widened box: the union of the outline's box
            // and the blob's, within the box round the reach. A pixel dp from the drawn centre is shaded at
            // dp' = dp - s e (e.dp), s = b / (1 + b) the blur squeeze (b the blur length; 0 unsqueezed), so
            // dp = A dp' with A = I + b e e^T, and dp' = sz Rot(angle) diag(fore, 1) lf. A shape that lies in
            // |diag(1 / u, 1) lf| <= R (chip and polygon: u = 1; leaf: u = 0.42, as (x / 0.42)^2 + y^2 <= 1
            // holds all along it; the blob) is dp = sz M v, |v| <= R, M = A Rot diag(u fore, 1), and dp_j
            // reaches R sz |row j of M| and no further (Cauchy-Schwarz): exact for any tilt, angle and squeeze.
            // Shapes drawn in l (puff, glint, grain) take fore as 1 (|l| <= R). The polygon's box is that of its
            // corners. The square, |dp' / sz| <= 0.7 on each axis and never turned, reaches
            // 0.7 sz (|A_j1| + |A_j2|). The droplet (an ellipse, len along the travel and 1 across) and the
            // spark (a band from -len to 0.3 len along the travel, w to each side) are never squeezed.
            o = vec4(cp - reach, cp + reach);
            if (reach >= 0.0) {
                float b = squeezed ? blurLen : 0.0;
                bool square = mShape >= 8 || mShape < 0;
                vec4 box = vec4(1e9, 1e9, -1e9, -1e9);  // from the drawn centre, in sizes
                // The blob, flattened like the outline of every shape.
                if (blobR > 0.0) {
                    vec2 r0 = vec2(trig.x * fore, -trig.y);
                    vec2 r1 = vec2(trig.y * fore, trig.x);
                    vec2 along = e.x * r0 + e.y * r1;
                    vec2 ext = blobR * vec2(length(r0 + b * e.x * along), length(r1 + b * e.y * along));
                    box = vec4(-ext, ext);
                }
                if (draws) {
                    vec2 ext;
                    vec2 mid = vec2(0.0);
                    if (mShape == 3) {
                        ext = vec2(length(vec2(len * e.x, e.y)), length(vec2(len * e.y, e.x)));
                    } else if (mShape == 6) {
                        // Along the travel t = q.x / len in [-1, 0.3], the coverage streak x k x f(t) x
                        // exp(-6 q.y^2) with f rising to 1 at -0.2, 1 to 0, falling after: across, at most
                        // sqrt(log(streak k f / cut) / 6). Over each of 130 steps of t, f at most its value at
                        // the step's point nearest -0.1.
                        vec2 en = vec2(-e.y, e.x);
                        for (int j = 0; j < 130; ++j) {
                            float ta = -1.0 + 0.01 * float(j), tb = ta + 0.01;
                            float t = clamp(-0.1, ta, tb);
                            float f = smoothstep(-1.0, -0.2, t) * (1.0 - smoothstep(0.0, 0.3, t)) * streak * k;
                            if (f <= kShapeCut) continue;
                            float y = sqrt(log(f / kShapeCut) / 6.0);
                            vec2 a0 = ta * len * e, a1 = tb * len * e;
                            vec2 across = y * abs(en);
                            box = vec4(min(box.xy, min(a0, a1) - across), max(box.zw, max(a0, a1) + across));
                        }
                        ext = vec2(0.0);  // its centre is drawn: what the box adds below is inside
                    } else if (square) {
                        ext = 0.7 * vec2(abs(1.0 + b * e.x * e.x) + abs(b * e.x * e.y),
                                         abs(b * e.x * e.y) + abs(1.0 + b * e.y * e.y));
                    } else {
                        float u = mShape == 2 ? 0.42 * fore : mShape <= 1 ? fore : 1.0;
                        vec2 r0 = vec2(trig.x * u, -trig.y);
                        vec2 r1 = vec2(trig.y * u, trig.x);
                        vec2 along = e.x * r0 + e.y * r1;
                        vec2 m0 = r0 + b * e.x * along;  // rows of M
                        vec2 m1 = r1 + b * e.y * along;
                        ext = R * vec2(length(m0), length(m1));
                        if (mShape == 0) {
                            // The rim rr(th) (cos th, sin th) in lf, at 64 angles; between two of them a side's
                            // extent passes the larger by at most |g''| d^2 / 8 <= 5.84 |row| (2 pi / 64)^2 / 8.
                            vec4 c = vec4(1e9, 1e9, -1e9, -1e9);
                            for (int j = 0; j < 64; ++j) {
                                float th = kTwoPi * float(j) / 64.0;
                                float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
                                vec2 v = rr * vec2(cos(th), sin(th));
                                vec2 d = vec2(dot(m0, v), dot(m1, v));
                                c = vec4(min(c.xy, d), max(c.zw, d));
                            }
                            vec2 slack = 0.00705 * vec2(length(m0), length(m1));
                            c = vec4(max(c.xy - slack, -ext), min(c.zw + slack, ext));
                            ext = vec2(0.0);
                            box = vec4(min(box.xy, c.xy), max(box.zw, c.zw));
                        }
                        if (mShape == 1) {
                            // Corners at angles 2 pi j / n - ph in lf, 0.82 out.
                            float n = 3.0 + floor(fract(ph * 0.37) * 3.0);
                            vec4 c = vec4(1e9, 1e9, -1e9, -1e9);
                            for (int j = 0; j < 5; ++j) {
                                if (float(j) >= n) break;
                                float t = kTwoPi * float(j) / n - ph;
                                vec2 v = 0.82 * vec2(cos(t), sin(t));
                                vec2 d = vec2(dot(m0, v), dot(m1, v));
                                c = vec4(min(c.xy, d), max(c.zw, d));
                            }
                            ext = vec2(0.0);
                            mid = vec2(0.0);
                            box = vec4(min(box.xy, c.xy), max(box.zw, c.zw));
                        }
                    }
                    box = vec4(min(box.xy, mid - ext), max(box.zw, mid + ext));
                }
                vec2 pad = vec2(0.01 * max(max(abs(box.x), abs(box.z)), max(abs(box.y), abs(box.w))) * sz + 1e-5);
                box = vec4(drawn + box.xy * sz - pad, drawn + box.zw * sz + pad);
                o = vec4(max(o.xy, box.xy), min(o.zw, box.zw));
            }
        }
        fragColor = any(isnan(o)) || any(isinf(o)) ? vec4(0.0, 0.0, -1.0, -1.0) : o;
        return;
    }
    if (row == 1) {
        o = trig;
    } else if (row == 2) {
        vec3 n = normalize(vec3(trig.x * trig.w, trig.y * trig.w, trig.z));
        float dif = abs(dot(n, kKey));
        float spec = pow(max(dot(reflect(-kKey, n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
        float nearFloor = exp(-max(hgt, 0.0) * 10.0);
        float variety = 0.72 + 0.56 * fract(ph * 3.17);
        o = vec4(dif, spec, nearFloor, variety);
    } else if (row == 3) {
        o = vec4(drawn, sz, blurLen);
    } else if (row == 4) {
        o = vec4(e, squeezed ? 1.0 - 1.0 / (1.0 + blurLen) : 0.0, ph);
    } else if (row == 5) {
        // Far pieces hazier and dimmer; the fade over the life and under the blur.
        float tint = z > 0.0 ? 1.0 - clamp(z * 0.18, 0.0, 0.45) : 1.0;
        o = vec4(endB, cover, tint, z);
    } else if (row == 6) {
        o = vec4(spread, shadow ? exp(-max(hgt, 0.0) * 12.0) * 0.5 : 0.0, grow * grow, 0.0);
    } else {
        o = vec4(0.0);
        if (mShape == 1) {
            o.x = 3.0 + floor(fract(ph * 0.37) * 3.0);  // corners
        } else if (mShape == 3) {
            o.x = 1.0 + mStretch * spd * 8.0 + blurLen;  // stretch of the droplet
        } else if (mShape == 4) {
            float rot = age * (0.6 + 0.4 * fract(ph));
            o = vec4(vec2(cos(ph + rot), sin(ph + rot)) * 0.45, vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4);
        } else if (mShape == 5) {
            o.x = twinkle;
        } else if (mShape == 6) {
            o.x = 1.0 + mStretch * spd * 14.0 + blurLen;  // length of the streak
            o.y = streak;
            o.z = smoothstep(0.0, 1.0, age / max(mLife, 0.001));  // cooling
        } else if (mShape == 7) {
            o.x = 0.8 + 0.4 * h21(vec2(float(i), 3.0));
        } else if (mShape >= 8 || mShape < 0) {
            // Flickers out in about 18 % of the 1/15 s slots.
            o.x = flickered ? 0.0 : 1.0;
        }
    }
    fragColor = o;
}
