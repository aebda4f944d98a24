#version 410 core
// Body physics on the field grid. The body signal (mostly the mask's small blur, a little luma) is tracked
// by a regularised Lucas-Kanade flow; the body velocity blends that flow with its own past and its
// neighbours'; the body's acceleration drives an under-damped spring whose displacement lags behind the
// body and overshoots when it stops. One draw from the previous targets writes both new ones:
//   output 0 -> physics pair: rg body velocity (uv/s), ba spring displacement (uv)
//   output 1 -> spring pair: rg spring velocity (uv/s), b and a the mask's g and a (next frame's signal)
in vec2 uv;
layout(location = 0) out vec4 physOut;
layout(location = 1) out vec4 springOut;

uniform sampler2D fieldTex;  // mask field: g small blur of the mask, a luma
uniform sampler2D physTex;   // previous physics target
uniform sampler2D physVTex;  // previous spring target
uniform vec2 fieldTexel;
uniform float dt;       // seconds since the previous frame
uniform float warm;
uniform float inertia;  // drive of the spring

const float kStiffness = 101.0;  // 1.6 Hz
const float kDampingRatio = 0.35;
const float kMaxDisplacement = 0.08;  // uv per axis
// Far above anything an in-range Inertia reaches; keeps half-float storage finite for any host value.
const float kMaxSpringVelocity = 64.0;

float sig(vec2 p)
{
    vec4 f = texture(fieldTex, p);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    vec2 e = fieldTexel;
    vec4 F = texture(fieldTex, uv);
    vec4 Pp = texture(physTex, uv);
    vec4 Vp = texture(physVTex, uv);

    // Local flow over a 5 x 5 window, 1.5 texels apart, Gaussian weighted.
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
            vec2 g = vec2(sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0)),
                          sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e);  // per uv
            vec4 pv = texture(physVTex, q);
            float t = (sig(q) - (0.75 * pv.b + 0.25 * pv.a)) / dt;  // per second
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += g.x * g.x * w;
            sxy += g.x * g.y * w;
            syy += g.y * g.y * w;
            sxt += g.x * t * w;
            syt += g.y * t * w;
        }
    }
    float tr = sxx + syy;
    float lam = tr * 0.02 + 0.001;  // Tikhonov: no blow-up along a straight edge
    float det = (sxx + lam) * (syy + lam) - sxy * sxy;
    vec2 vn = -vec2((syy + lam) * sxt - sxy * syt, (sxx + lam) * syt - sxy * sxt) / max(det, 1e-6);
    vn = clamp(vn, -4.0, 4.0);
    vn *= smoothstep(0.03, 0.09, length(vn));  // keying and sensor noise
    float w = smoothstep(20.0, 200.0, tr) * warm;  // the flow counts only where the signal has structure

    // Neighbours 2.5 texels around; those inside the body count more, so limbs move as a whole.
    vec2 nsum = vec2(0.0);
    float wsum = 0.0;
    for (int k = 0; k < 8; ++k) {
        float a = 6.2831853 * float(k) / 8.0;
        vec2 q = uv + vec2(cos(a), sin(a)) * e * 2.5;
        float wm = 0.3 + texture(fieldTex, q).g;
        nsum += texture(physTex, q).rg * wm;
        wsum += wm;
    }
    vec2 nbr = nsum / max(wsum, 1e-6);

    // A velocity persists for 1/1.5 s inside the body, 1/4 s outside.
    float inside = smoothstep(0.3, 0.7, F.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 vel = mix(mix(nbr, Pp.rg, 0.35) * keep, vn, w * 0.6) * warm;
    vec2 acc = clamp((vel - Pp.rg) / dt, -6.0, 6.0);

    // Semi-implicit Euler: the displacement moves with the new spring velocity.
    float damping = 2.0 * kDampingRatio * sqrt(kStiffness);
    vec2 sv = Vp.rg + (-kStiffness * Pp.ba - damping * Vp.rg - acc * 3.0 * inertia) * dt;
    sv = clamp(sv, -kMaxSpringVelocity, kMaxSpringVelocity);
    vec2 D = clamp(Pp.ba + sv * dt, -kMaxDisplacement, kMaxDisplacement);

    physOut = vec4(vel, D * warm);
    springOut = vec4(sv * warm, F.g, F.a);
}
