#version 410 core
// Body physics on the field grid. The body signal (mostly the mask's small blur, a little luma) is tracked
// by a regularised Lucas-Kanade flow; the body velocity blends that flow with its own past and its
// neighbours'; the body's acceleration drives an under-damped spring whose displacement lags behind the
// body and overshoots when it stops. The signal's differences come from the gradient pre-pass
// (body_gradient.frag). One draw from the previous targets writes both new ones:
//   output 0 -> physics pair: rg body velocity (uv/s), ba spring displacement (uv)
//   output 1 -> spring pair: rg spring velocity (uv/s), b and a the mask's g and a (next frame's signal)
in vec2 uv;
layout(location = 0) out vec4 physOut;
layout(location = 1) out vec4 springOut;

uniform sampler2D fieldTex;  // mask field: g small blur of the mask, a luma
uniform sampler2D physTex;   // previous physics target
uniform sampler2D physVTex;  // previous spring target
uniform sampler2D gradTex;   // gradient pre-pass: rg gradient, b temporal derivative, a mask g; padded
uniform vec2 fieldTexel;
uniform vec2 gradTexel;      // one texel of the padded gradient target
uniform float pad;           // its padding in texels
uniform float dt;       // seconds since the previous frame
uniform float warm;
uniform float inertia;  // drive of the spring

const float kStiffness = 101.0;  // 1.6 Hz
const float kDampingRatio = 0.35;
const float kMaxDisplacement = 0.08;  // uv per axis
// Far above anything an in-range Inertia reaches; keeps half-float storage finite for any host value.
const float kMaxSpringVelocity = 64.0;
// Window weights exp(-(i^2 + j^2) / 4), row by row from (-2, -2).
const float kWindow[25] = float[25](
    exp(-2.0), exp(-1.25), exp(-1.0), exp(-1.25), exp(-2.0),
    exp(-1.25), exp(-0.5), exp(-0.25), exp(-0.5), exp(-1.25),
    exp(-1.0), exp(-0.25), 1.0, exp(-0.25), exp(-1.0),
    exp(-1.25), exp(-0.5), exp(-0.25), exp(-0.5), exp(-1.25),
    exp(-2.0), exp(-1.25), exp(-1.0), exp(-1.25), exp(-2.0));
// Eight directions, 45 degrees apart from +x.
const vec2 kRing[8] = vec2[8](vec2(cos(0.0), sin(0.0)), vec2(cos(0.78539816), sin(0.78539816)),
                              vec2(cos(1.5707963), sin(1.5707963)), vec2(cos(2.3561945), sin(2.3561945)),
                              vec2(cos(3.1415927), sin(3.1415927)), vec2(cos(3.9269908), sin(3.9269908)),
                              vec2(cos(4.712389), sin(4.712389)), vec2(cos(5.4977871), sin(5.4977871)));

// The gradient target at a field-grid position in texels (0 = centre of the first texel).
vec4 gradAt(vec2 t) { return texture(gradTex, (t + pad + 0.5) * gradTexel); }

void main()
{
    vec2 e = fieldTexel;
    ivec2 centre = ivec2(gl_FragCoord.xy);
    vec2 here = gl_FragCoord.xy - 0.5;  // this texel, in field texels
    vec4 F = texelFetch(fieldTex, centre, 0);
    vec4 Pp = texelFetch(physTex, centre, 0);
    vec4 Vp = texelFetch(physVTex, centre, 0);

    // Local flow over a 5 x 5 window, 1.5 texels apart, Gaussian weighted: one linear read of the
    // gradient target per window point.
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec4 d = gradAt(here + vec2(float(i), float(j)) * 1.5);
            vec2 g = d.xy;  // per uv
            float t = d.z;  // per second
            float w = kWindow[(j + 2) * 5 + i + 2];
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
        vec2 q = uv + kRing[k] * e * 2.5;
        float wm = 0.3 + gradAt(here + kRing[k] * 2.5).a;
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
