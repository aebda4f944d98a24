#version 410 core
// Debris simulation: one fragment per piece over a 96 x 1 target. Every stage recomputes the whole update
// of the piece and writes one quarter of its new state:
//   stage 0 -> S0 (position x, y, velocity x, y)
//   stage 1 -> S1 (life, gravity, angle, spin)
//   stage 2 -> S2 (size, piece seed, spawned, life scale)
//   stage 3 -> S3 (depth z, depth velocity, tilt, tilt speed)
// Positions in uv (y up, floor at 0), velocities in uv per second, sizes in picture heights.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;      // this frame's effect output, premultiplied
uniform sampler2D s0Tex;      // current state set
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;    // rg body velocity (uv/s), used x 1.6
uniform sampler2D fieldTex;   // r mask, g small blur, b large blur
uniform sampler2D motionTex;  // r motion history (read only with useMotion)

uniform float stage;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform uint frame;  // debris frame counter: every frame draws new numbers
uniform float aspect;  // render width / render height
uniform float useMotion;

uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mTurb, mSizeBy;
uniform float mRest, mFric, mCollide, mFloor;

const int kCandidates = 24;
const float kNormalStep = 0.004;  // uv, central differences of the large blur

// rnd(piece, frame, stream): all four stages of a frame draw the same numbers.
#include "debris_hash.glsl"

float wideAt(vec2 p) { return texture(fieldTex, p).b; }

vec2 wideGradient(vec2 p)
{
    return vec2(wideAt(p + vec2(kNormalStep, 0.0)) - wideAt(p - vec2(kNormalStep, 0.0)),
                wideAt(p + vec2(0.0, kNormalStep)) - wideAt(p - vec2(0.0, kNormalStep)));
}

bool finite4(vec4 v) { return !any(isnan(v)) && !any(isinf(v)); }

void main()
{
    int i = int(gl_FragCoord.x);
    ivec2 tc = ivec2(i, 0);
    vec4 S0 = texelFetch(s0Tex, tc, 0);
    vec4 S1 = texelFetch(s1Tex, tc, 0);
    vec4 S2 = texelFetch(s2Tex, tc, 0);
    vec4 S3 = texelFetch(s3Tex, tc, 0);

    vec2 pos = S0.xy;
    vec2 vel = S0.zw;
    float life = S1.x;
    float gravity = S1.y;
    float angle = S1.z;
    float spin = S1.w;
    float size = S2.x;
    float pieceSeed = S2.y;
    float L = S2.w > 0.1 ? S2.w : 1.0;  // a cleared texture holds 0
    float spawned = 0.0;
    float z = S3.x;
    float zVel = S3.y;
    float tilt = S3.z;
    float tiltSpeed = S3.w;

    if (life > 0.0) {
        // 1. Drag and gravity, solved exactly over the frame.
        float sizeMid = 0.5 * (mSizeMin + mSizeMax);
        float tau = mTau * clamp(size / max(sizeMid, 0.0001), 0.35, 2.8);
        float k = exp(-dt / tau);
        vec2 gv = vec2(0.0, -gravity) * tau;
        vec2 vOld = vel;
        vel = gv + (vOld - gv) * k;
        // 2. Turbulence; it reaches the position from the next frame on.
        vel += vec2(rnd(i, frame, kTurbStream) - 0.5, rnd(i, frame, kTurbStream + 1u) - 0.5) * mTurb *
               vec2(1.0 / aspect, 1.0) * sqrt(dt) * 4.0;
        // 3. The exact integral of step 1.
        pos += gv * dt + (vOld - gv) * tau * (1.0 - k);
        // 4.
        float age = (1.0 - life) * mLife;

        // 5. Body collision, for pieces at the body's depth that are not brand new.
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
            vec4 Fc = texture(fieldTex, pos);
            if (Fc.r > 0.5) {
                vec2 gn = wideGradient(pos);
                vec2 gP = vec2(gn.x / aspect, gn.y);
                float gl = length(gP);
                vec2 n = gl > 1e-6 ? -gP / gl : vec2(0.0);
                vec2 vP = vec2(vel.x * aspect, vel.y);
                vec2 bP = texture(physTex, pos).rg * 1.6;
                bP.x *= aspect;
                vec2 vr = vP - bP;
                float vn = dot(vr, n);
                if (vn < 0.0) {
                    vec2 vt = vr - vn * n;
                    float r = mRest * mCollide;
                    float fr = mFric * mCollide;
                    vr = -r * vn * n + vt * (1.0 - fr);
                    spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;  // grazing hits tumble
                    tiltSpeed += abs(vn) * 6.0 * fr;
                    vP = bP + vr;
                    vel = vec2(vP.x / aspect, vP.y);
                }
                float pen = max((Fc.g - 0.5) * 0.03, 0.0) + 0.004;
                pos += vec2(n.x / aspect, n.y) * pen * mCollide;
            }
        }

        // 6. Floor: bounce, settle, slide and lie down flat. Light floaters pass through it.
        if (mFloor > 0.5 && mCollide > 0.0 && gravity > 0.05) {
            float fy = 0.03 + size * 0.5;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;
                    vel.x *= 1.0 - mFric * 0.7;
                    spin *= 0.4;
                    tiltSpeed *= 0.3;
                }
                vel.x *= exp(-dt * 6.0 * mFric);
                tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);
            }
        }

        // 7. Side walls; there is no ceiling.
        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if (pos.x > 1.0 && vel.x > 0.0) {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        // 8. Depth, with the same drag.
        zVel *= k;
        z = clamp(z + zVel * dt, -1.1, 3.0);
        // 9. Rotation.
        angle += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tiltSpeed * dt;
        tiltSpeed *= exp(-dt / 2.0);
        // 10. Every piece lives its own time.
        life -= dt / (mLife * L);
        // 11. Bounds.
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (rnd(i, frame, kSpawnStream) < min(amount * 0.6 * mSpawn, 0.95)) {
        // A dead piece looks for a soft, moving, opaque edge of the body.
        for (int kc = 0; kc < kCandidates; ++kc) {
            vec2 cand = vec2(rnd(i, frame, kCandXStream + uint(kc)), rnd(i, frame, kCandYStream + uint(kc)));
            vec2 bv = texture(physTex, cand).rg * 1.6;
            float spd = length(vec2(bv.x * aspect, bv.y));
            float edge = 1.0 - abs(texture(fieldTex, cand).b - 0.5) * 2.0;
            float mot = useMotion > 0.5 ? texture(motionTex, cand).r : 1.0;
            if (edge < 0.35 || mot < 0.3 || texture(fxTex, cand).a < 0.6) continue;
            vec2 gn = wideGradient(cand);
            float gl = length(gn);
            vec2 nout = gl > 1e-5 ? -gn / gl : vec2(0.0);
            bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
            if (spd < 0.15 && !drip) continue;
            if (drip && rnd(i, frame, kDripStream) > 0.25) continue;

            vec4 hh = vec4(rnd(i, frame, kBirthStream), rnd(i, frame, kBirthStream + 1u),
                           rnd(i, frame, kBirthStream + 2u), rnd(i, frame, kBirthStream + 3u));
            float strong = smoothstep(0.15, 1.2, spd);
            vec2 inherited = bv * mInherit * inertia;

            pos = cand;
            z = 0.0;
            angle = 0.0;
            tilt = 0.0;
            life = 1.0;
            if (drip) {
                vel = vec2(0.0, -0.05);
                zVel = 0.0;
            } else {
                vel = inherited + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia +
                      (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
                zVel = (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
            }
            gravity = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
            spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tiltSpeed = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);

            float sMid = 0.5 * (mSizeMin + mSizeMax);
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
            size *= exp((hh.w - 0.5) * 1.9);
            size = clamp(size, mSizeMin * 0.4, mSizeMax * 2.0);
            // Light pieces are flung harder, heavy ones lag.
            float massK = clamp(size / max(sMid, 0.0001), 0.4, 2.5);
            if (!drip) vel = (vel - inherited) / sqrt(massK) + inherited * (0.7 + 0.6 * fract(hh.y * 5.3));

            L = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
            pieceSeed = hh.x * 97.0;
            spawned = 1.0;
            break;
        }
    }

    vec4 o0 = vec4(pos, vel);
    vec4 o1 = vec4(max(life, 0.0), gravity, angle, spin);
    vec4 o2 = vec4(size, pieceSeed, spawned, L);
    vec4 o3 = vec4(z, zVel, tilt, tiltSpeed);
    // A piece whose state is no longer a finite number (an absurd host value) dies cleanly.
    if (!(finite4(o0) && finite4(o1) && finite4(o2) && finite4(o3))) {
        o0 = vec4(0.0);
        o1 = vec4(0.0);
        o2 = vec4(0.0);
        o3 = vec4(0.0);
    }
    fragColor = stage < 0.5 ? o0 : stage < 1.5 ? o1 : stage < 2.5 ? o2 : o3;
}
