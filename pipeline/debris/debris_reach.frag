#version 410 core
// Per piece, once per frame, everything its pixels would otherwise work out alike: one fragment per piece
// and row. Row
//   0  projected centre (picture heights: x scaled by the aspect, y up); reach: no pixel further from the
//      centre gets a coverage above the composite's 0.001 cut (-1 for a dead piece); reach of the contact
//      shadow across x, in the bottom band (-1 when the piece casts none)
//   1  cos and sin of its angle, cos and sin of its tilt (with the flutter's wobble)
//   2  key light, highlight, how near the floor it is, brightness variety
//   3  the centre its outline is drawn from (flutter and grid snap applied), size, motion-blur length
//   4  direction of travel (the shape's own when it barely moves), blur squeeze, piece seed
//   5  end-of-life share, coverage factor of depth and fade, colour factor of depth, depth
//   6  contact-shadow spread and strength, squared growth
//   7  what its shape needs (see the composite)
//   8  the box round what it draws (picture heights, low x, low y, high x, high y): within the box round
//      its reach, and for every shape drawn in the piece's own frame the exact box of its outline turned,
//      flattened by the tilt and stretched back along the travel by the blur squeeze
// The bounds cover every shape, tilt and angle, the end-of-life swell and blob, the Digital grid snap and
// square, the flutter, the motion blur's squeeze and the Light halo and arms, so the composite's tile lists
// never cut a piece. (A 96 x 9 target.)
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
// Coverage left beyond the reach: the shape and the end-of-life blob share the composite's 0.001 cut.
const float kShapeCut = 0.0008;
const float kBlobCut = 0.0002;
const float kShadowCut = 0.0005;  // largest floor shadow dropped beyond its reach (0.13 / 255)

// Radius, in units of the piece's size, beyond which the outline's coverage is at most kShapeCut.
float shapeRadius(float grow)
{
    if (mShape == 0) return 0.95;  // rim at most 0.72 + 0.14 + 0.08
    if (mShape == 1) return 0.83;  // 0.82 x the polygon's corner radius 1
    if (mShape == 2) return 1.09;  // tips at |y| 1, half-width at most 0.42
    if (mShape == 4) {
        // Three lobes, the furthest centre 0.45 out: 0.32 x 2.3 x exp(-3 (r - 0.45)^2), spread over grow^2.
        return 0.45 + sqrt(max(log(0.32 * 2.3 / (kShapeCut * grow * grow)), 0.0) / 3.0);
    }
    if (mShape == 5) {
        // The halo 0.18 / (1 + 10 r^2) outlasts the core and the arms (below 1e-20 there).
        return sqrt((0.18 / kShapeCut - 1.0) / 10.0);
    }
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

    vec4 o;
    if (row == 0 || row == 8) {
        float shadowReach = -1.0;
        if (shadow) shadowReach = sqrt(spread * max(log(0.5 / kShadowCut) - max(hgt, 0.0) * 12.0, 0.0)) * 1.01 + 1e-5;
        float reach = -1.0;
        float blobR = 0.0;  // the end-of-life blob's radius, in sizes
        if (life > 0.0) {
            // The blur squeeze divides the distance along the travel by 1 + blurLen at most.
            float r = shapeRadius(grow) * sz * (1.0 + blurLen);
            if (mShape == 3) {
                r = sz * (1.0 + mStretch * spd * 8.0 + blurLen);
            } else if (mShape == 6) {
                float len = 1.0 + mStretch * spd * 14.0 + blurLen;
                r = sz * sqrt(len * len + 1.6);  // across: exp(-6 q^2) below the cut beyond 1.13
            }
            // The end-of-life blob: 0.35 x 0.85 x endB (1 - 0.85 endB) x exp(-1.6 r^2).
            float blobK = 0.2975 * endB * (1.0 - 0.85 * endB);
            if (blobK > kBlobCut) blobR = sqrt(log(blobK / kBlobCut) / 1.6);
            r = max(r, blobR * sz * (1.0 + blurLen));
            reach = (r + distance(drawn, cp)) * 1.01 + 1e-5;
        }
        if (row == 0) {
            o = vec4(cp, reach, shadowReach);
        } else {
            o = vec4(cp - reach, cp + reach);
            bool square = mShape >= 8 || mShape < 0;
            if (reach >= 0.0 && mShape != 3 && mShape != 6) {
                // The box round what it draws, as a bound rather than a widened box. A pixel dp from the
                // drawn centre is shaded at dp' = dp - s e (e.dp), s = b / (1 + b) the blur squeeze (b the blur
                // length; 0 unsqueezed), so dp = A dp' with A = I + b e e^T. Shapes 0-2 and the end-of-life
                // blob lie in |lf| <= R, the other shapes and the halo in |l| <= R (there fore is taken as 1;
                // |l| <= |lf| keeps the blob inside), and dp' = sz Rot(angle) diag(fore, 1) lf. So dp = sz M lf
                // with M = A Rot diag, and over the disc dp_j reaches R sz |row j of M| and no further
                // (Cauchy-Schwarz): exact for any tilt, angle and squeeze. The square, |dp' / sz| <= 0.7 on
                // each axis and never turned, reaches 0.7 sz (|A_j1| + |A_j2|).
                float b = squeezed ? blurLen : 0.0;
                float f = mShape <= 2 || square ? fore : 1.0;
                float R = max(square ? 0.0 : shapeRadius(grow), blobR);
                vec2 r0 = vec2(trig.x * f, -trig.y);
                vec2 r1 = vec2(trig.y * f, trig.x);
                vec2 along = e.x * r0 + e.y * r1;
                vec2 ext = R * vec2(length(r0 + b * e.x * along), length(r1 + b * e.y * along));
                if (square) ext = max(ext, 0.7 * vec2(abs(1.0 + b * e.x * e.x) + abs(b * e.x * e.y),
                                                      abs(b * e.x * e.y) + abs(1.0 + b * e.y * e.y)));
                ext = ext * sz * 1.01 + 1e-5;
                o = vec4(max(o.xy, drawn - ext), min(o.zw, drawn + ext));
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
        float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
        float cover = (1.0 - dof * 0.35) * (smoothstep(0.0, 0.3, life) / (1.0 + blurLen * 0.3));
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
            float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
            o.x = mix(1.0, tw, mTwinkle);
        } else if (mShape == 6) {
            o.x = 1.0 + mStretch * spd * 14.0 + blurLen;  // length of the streak
            o.y = mix(1.0, 0.7 + 0.3 * sin(ptime * 30.0 + 7.0 * ph), mTwinkle);
            o.z = smoothstep(0.0, 1.0, age / max(mLife, 0.001));  // cooling
        } else if (mShape == 7) {
            o.x = 0.8 + 0.4 * h21(vec2(float(i), 3.0));
        } else if (mShape >= 8 || mShape < 0) {
            // Flickers out in about 18 % of the 1/15 s slots.
            o.x = rnd(i, uint(floor(ptime * 15.0)), kFlickerStream) < 0.18 ? 0.0 : 1.0;
        }
    }
    fragColor = o;
}
