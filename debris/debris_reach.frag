#version 410 core
// Per-piece reach, once per frame: one fragment per piece and row over a 96 x 3 target. Row 0 writes
//   x, y  projected centre (picture heights: x scaled by the aspect, y up)
//   z     reach: no pixel further from the centre gets a coverage above the composite's 0.001 cut
//         (-1 for a dead piece)
//   w     reach of the contact shadow across x, in the bottom band (-1 when the piece casts none)
// The bounds cover the end-of-life swell and blur, the Digital grid snap, the flutter, the motion blur and
// the Light halo and arms, so the composite's tile lists never cut a piece.
// Row 1 holds what every pixel of a piece would otherwise work out alike: cos and sin of its angle, cos and
// sin of its tilt; row 2 its key light and highlight (both only without flutter, which changes them with the
// age; zero otherwise), how near the floor it is and its brightness variety.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;  // position, velocity
uniform sampler2D s1Tex;  // life, gravity, angle, spin
uniform sampler2D s2Tex;  // size, piece seed, spawned, life scale
uniform sampler2D s3Tex;  // depth, depth velocity, tilt, tilt speed

uniform float lastDt;  // seconds
uniform float aspect;  // render width / render height
uniform float mLife, mStretch, mExpand, mQuant, mFlutA, mFlutW;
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

void main()
{
    ivec2 tc = ivec2(int(gl_FragCoord.x), 0);
    int row = int(gl_FragCoord.y);
    if (row >= 1) {
        float a = texelFetch(s1Tex, tc, 0).z;
        float tilt = texelFetch(s3Tex, tc, 0).z;
        vec4 trig = vec4(cos(a), sin(a), cos(tilt), sin(tilt));
        if (row == 1) {
            fragColor = mFlutW > 0.0 ? vec4(0.0) : trig;
            return;
        }
        vec3 n = normalize(vec3(trig.x * trig.w, trig.y * trig.w, trig.z));
        float dif = abs(dot(n, kKey));
        float spec = pow(max(dot(reflect(-kKey, n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
        float nearFloor = exp(-max(texelFetch(s0Tex, tc, 0).y - 0.03, 0.0) * 10.0);
        float variety = 0.72 + 0.56 * fract(texelFetch(s2Tex, tc, 0).y * 3.17);
        fragColor = vec4(mFlutW > 0.0 ? vec2(0.0) : vec2(dif, spec), nearFloor, variety);
        return;
    }
    vec4 S0 = texelFetch(s0Tex, tc, 0);
    vec4 S1 = texelFetch(s1Tex, tc, 0);
    vec4 S2 = texelFetch(s2Tex, tc, 0);
    vec4 S3 = texelFetch(s3Tex, tc, 0);
    float z = S3.x;
    float life = S1.x;

    float persp = kCamera / max(kCamera + z, 0.35);
    vec2 ctr = vec2(aspect * 0.5, 0.5);
    vec2 cp = ctr + (vec2(S0.x * aspect, S0.y) - ctr) * persp;
    float spd = length(vec2(S0.z * aspect, S0.w) * persp);
    float sz0 = S2.x * persp;

    // Contact shadow: exp(-dx^2 / (2 sz0^2)) x exp(-12 height) x 0.5, only for low pieces that live.
    float hgt = S0.y - 0.03;
    float shadowReach = -1.0;
    if (hgt < 0.2 && life >= 0.001) {
        float spread = max(sz0 * sz0 * 2.0, 1e-6);
        shadowReach = sqrt(spread * max(log(0.5 / kShadowCut) - max(hgt, 0.0) * 12.0, 0.0)) * 1.01 + 1e-5;
    }

    float reach = -1.0;
    if (life > 0.0) {
        float endB = 1.0 - smoothstep(0.0, 0.5, life);
        float grow = 1.0 + mExpand * (1.0 - life);
        float sz = max(sz0 * grow * (1.0 + 0.35 * endB), 1e-5);
        float blurLen = spd * lastDt * 0.5 / max(sz, 0.0001);
        // Where the outline is drawn from: the flutter shifts it sideways, the grid snap moves it.
        vec2 drawn = cp;
        if (mQuant > 0.5) {
            float q = max(sz, 0.004);
            drawn = (floor(cp / q) + 0.5) * q;
        } else {
            float age = (1.0 - life) * mLife;
            drawn.x += mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + S2.y) * persp;
        }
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
        if (blobK > kBlobCut)
            r = max(r, sqrt(log(blobK / kBlobCut) / 1.6) * sz * (1.0 + blurLen));
        reach = (r + distance(drawn, cp)) * 1.01 + 1e-5;
    }
    vec4 o = vec4(cp, reach, shadowReach);
    fragColor = any(isnan(o)) || any(isinf(o)) ? vec4(0.0, 0.0, -1.0, -1.0) : o;
}
