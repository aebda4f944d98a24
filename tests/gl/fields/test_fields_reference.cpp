// Every field pass against the straightforward shaders it replaced, kept here as the reference: the same
// random inputs through both, frame after frame, each with its own history. The fields must agree within
// 1/255 (most of them exactly): the mask field at Scope "Person", "Luma Key" and "Full Frame" with the motion
// field, the body physics, and the reveal with its change test in the stabilisation pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "kit/FrameBindings.h"
#include "pipeline/fields/BodyPhysics.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/fields/FieldSource.h"
#include "pipeline/fields/MaskField.h"
#include "pipeline/fields/RevealField.h"
#include "pipeline/fields/Stabilisation.h"
#include "pipeline/groundwork/PassProgram.h"
#include "tests/gl/MotionSupport.h"

namespace pipeline {
// GLSL text from the pipeline, defining storedHalf among others. The first test puts it in front
// of its own fragment shader.
extern const char* const kFieldSmoothing;
}  // namespace pipeline

namespace {

using pipeline::FieldGrid;
using pipeline::PassProgram;
using pipeline::RenderTarget;
using testgl::FloatTexture;
using testmotion::Vec4;

// One 8-bit step: the unit of every tolerance below.
constexpr float kByte = 1.0f / 255.0f;

// maskMode is rounded by adding 0.5, so 0.4 reads as alpha and 1.4 as the luma key. The test sets
// fieldTexel to one texel of the 480 x rows target, so the four taps sit a quarter of a field
// texel around its centre.
const char* const kDownsampleReference = R"GLSL(#version 410 core
// Mask downsample: one field-grid texel from four input taps a quarter texel off its centre, which with
// the input's linear filtering read a 2 x 2 pattern inside the texel's footprint.
// Output: r mask (by maskMode), g and b left for the blur, a luma of the premultiplied colour.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;  // premultiplied; the picture fills 0..maxUV
uniform vec2 maxUV;
uniform vec2 fieldTexel;         // one field texel in uv
uniform float maskMode;          // 0 alpha, 1 luma key, 2 whole frame; anything else alpha
uniform float lumaKey;

// Reads stop at the centres of the picture's edge texels: a host may allocate the texture larger than the
// picture, and a linear read at its edge would mix in whatever fills the rest.
vec2 inPicture(vec2 p)
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 lo = 0.5 / size;
    vec2 hi = max(lo, (ceil(maxUV * size - 1e-3) - 0.5) / size);
    return clamp(clamp(p, 0.0, 1.0) * maxUV, lo, hi);
}

void main()
{
    vec2 o = fieldTexel * 0.25;
    vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec4 col = texture(inputTexture, inPicture(uv + taps[i]));
        vec3 s = col.a > 1e-4 ? col.rgb / col.a : vec3(0.0);  // straight colour; transparent is black
        float y = dot(s, vec3(0.299, 0.587, 0.114));
        float mask = col.a;
        if (mode == 1) {
            mask = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * (col.a >= 1e-4 ? 1.0 : 0.0);
        } else if (mode == 2) {
            mask = 1.0;
        }
        m += mask;
        l += y * col.a;
    }
    fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
)GLSL";
// The small blur's weight exp(-i² / 8) is a Gaussian of sigma 2 taps. The large one's exp(-i² /
// 32) has sigma 4 taps, and at a stride of 3 texels that gives about 12 texels. The test draws it
// twice: horizontally from mask into tmp, then vertically from tmp back into mask.
const char* const kBlurReference = R"GLSL(#version 410 core
// Separable mask blur, one direction per draw. Horizontal (passIndex 0): blurs the mask r into g (small:
// 9 taps, sigma 2 texels) and b (large: 15 taps at a stride of 3, sigma about 12 texels). Vertical
// (passIndex 1): blurs g and b further. r and a pass through. Taps past the edge read the edge texel, so a
// mask touching the border stays at full value there.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;         // one field texel along the blur direction, in uv
uniform float passIndex;

void main()
{
    bool hor = passIndex < 0.5;
    vec4 ctr = texture(src, uv);
    float gs = 0.0;
    float ws = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float w = exp(-float(i * i) / 8.0);
        vec4 s = texture(src, uv + dir * float(i));
        gs += w * (hor ? s.r : s.g);
        ws += w;
    }
    float gl = 0.0;
    float wl = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = texture(src, uv + dir * float(i) * 3.0);
        gl += w * (hor ? s.r : s.b);
        wl += w;
    }
    fragColor = vec4(ctr.r, gs / ws, gl / wl, ctr.a);
}
)GLSL";
// k = amin + smoothstep(0.06, 0.35, |change|). With the test's amin of 0.28, a change of 0.2 gives
// t = 0.14 / 0.29 ≈ 0.483, a smoothstep of about 0.474, and k ≈ 0.75. A change of 0.35 or more
// reaches k = 1 and is taken at once. With warm at 0.5 or below, the current field passes
// unchanged.
const char* const kSmoothReference = R"GLSL(#version 410 core
// Temporal smoothing of the mask field, per channel: a change of 0.35 or more is taken at once, one of
// 0.06 or less moves the fraction amin of the way per frame. During warm-up the current field passes.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
    vec4 cur = texture(curTex, uv);
    vec4 prev = texture(prevTex, uv);
    vec4 k = clamp(vec4(amin) + smoothstep(vec4(0.06), vec4(0.35), abs(cur - prev)), 0.0, 1.0);
    fragColor = warm > 0.5 ? mix(prev, cur, k) : cur;
}
)GLSL";
const char* const kMotionReference = R"GLSL(#version 410 core
// Motion field on the field grid: raw motion is the change of the input's luma against the luma this
// field stored last frame; the history spreads to its neighbours, decays, and never falls below raw.
// Output: r history, g raw, b luma (the next frame's reference), a 1.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;  // premultiplied; the picture fills 0..maxUV
uniform sampler2D prevTex;       // the motion field of the previous frame
uniform vec2 maxUV;
uniform vec2 fieldTexel;         // one field texel in uv
uniform float sens;              // 0: a luma change of 0.14 registers, 1: one of 0.012
uniform float decay;             // per frame
uniform float warm;

// Reads stop at the centres of the picture's edge texels: a host may allocate the texture larger than the
// picture, and a linear read at its edge would mix in whatever fills the rest.
vec2 inPicture(vec2 p)
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 lo = 0.5 / size;
    vec2 hi = max(lo, (ceil(maxUV * size - 1e-3) - 0.5) / size);
    return clamp(clamp(p, 0.0, 1.0) * maxUV, lo, hi);
}

float luma(vec2 p)
{
    return dot(texture(inputTexture, inPicture(p)).rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    // Four taps a quarter texel off the centre: with linear filtering they average the field texel's area.
    vec2 o = fieldTexel * 0.25;
    float lc = 0.25 * (luma(uv + vec2(-o.x, -o.y)) + luma(uv + vec2(o.x, -o.y)) + luma(uv + vec2(-o.x, o.y)) +
                       luma(uv + vec2(o.x, o.y)));
    vec4 p = texture(prevTex, uv);
    // Out-of-range sensitivities would turn the ramp around.
    float thr = mix(0.14, 0.012, clamp(sens, 0.0, 1.0));
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r
            + texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r
                               + texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
)GLSL";
// n counts how many of the 9 texels in the 3 x 3 block changed. smoothstep(2.5, 5.0, n) gives 0
// for n = 2, about 0.10 for n = 3 and 1 from n = 5 up. The trail's weights, 0.5 plus four times
// 0.125, sum to 1, and its taps lie two texels away.
const char* const kRevealReference = R"GLSL(#version 410 core
// Reveal field at the stabilisation size, over the whole allocated input texture: a texel reveals when
// enough of its 3 x 3 block changed between two stabilised frames, so single noisy texels do not.
// The trail blurs, decays and never falls below the raw reveal. Output: r trail, g raw, b 0, a 1.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;   // stabilised frame of this frame, premultiplied
uniform sampler2D prevTex;  // stabilised frame of the previous frame
uniform sampler2D histTex;  // the reveal field of the previous frame
uniform vec2 texel;         // one texel of the reveal field in uv
uniform float thr;          // a texel changed when its luma or 0.8 x its alpha changed by this much
uniform float decay;        // per frame
uniform float warm;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 p = uv + vec2(float(i), float(j)) * texel;
            vec4 c = texture(curTex, p);
            vec4 q = texture(prevTex, p);
            float d = max(abs(luma(c.rgb) - luma(q.rgb)), abs(c.a - q.a) * 0.8);
            n += step(thr, d);
        }
    }
    float raw = smoothstep(2.5, 5.0, n) * warm;
    float hb = 0.5 * texture(histTex, uv).r +
               0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r
                       + texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r
                                + texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    fragColor = vec4(max(raw, hb * decay), raw, 0.0, 1.0);
}
)GLSL";
// kStiffness 101 gives sqrt(101) ≈ 10.05 rad/s, which is 1.6 Hz. The damping term is 2 * 0.35 *
// 10.05 ≈ 7.0. Its two outputs need a framebuffer with two colour attachments; the test uses
// ref.olderJoined().
const char* const kPhysicsReference = R"GLSL(#version 410 core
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
)GLSL";

// One draw of a reference program into `fb` at w x h; textures on units 0, 1, 2 in order.
struct Draw {
    // Held by reference, so a Draw must not outlive the program it names.
    const PassProgram& program;
    GLuint fb;
    int w, h;
    // Each entry is a sampler uniform's name and the texture bound for it. Its position in the
    // list is the texture unit it uses.
    std::vector<std::pair<const char*, GLuint>> textures;
    // Binds the framebuffer, viewport, program and textures, and sets each sampler to its unit.
    // The callback then sets the remaining uniforms through the program id, and the quad is drawn.
    // Afterwards every unit used is unbound, unit 0 is selected, and no program or framebuffer is
    // left bound, so the pipeline pass that follows does not inherit the reference's bindings.
    void operator()(const std::function<void(GLuint)>& uniforms) const {
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glViewport(0, 0, w, h);
        glUseProgram(program.id());
        for (size_t i = 0; i < textures.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, textures[i].second);
            // A name the program lacks gives location -1, which glUniform1i ignores.
            glUniform1i(glGetUniformLocation(program.id(), textures[i].first), static_cast<GLint>(i));
        }
        uniforms(program.id());
        testpipe::quad().draw();
        for (size_t i = 0; i < textures.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

// Locations are looked up by name on every call. A name the program does not have gives -1, and
// the value is then ignored.
void set1f(GLuint p, const char* name, float v) { glUniform1f(glGetUniformLocation(p, name), v); }
void set2f(GLuint p, const char* name, float x, float y) { glUniform2f(glGetUniformLocation(p, name), x, y); }

// Reads both targets back and returns the largest absolute difference over all channels. It is 0
// when they are identical.
float largestDifference(const RenderTarget& a, const RenderTarget& b) {
    const std::vector<Vec4> x = testpipe::readBack(a), y = testpipe::readBack(b);
    float d = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
        for (int c = 0; c < 4; ++c) d = std::max(d, std::fabs(x[i][c] - y[i][c]));
    return d;
}

// Premultiplied picture: smooth colour and alpha waves with a few hard-edged blocks, new for each seed.
std::vector<Vec4> randomPicture(int w, int h, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float fx = 2.0f + 10.0f * u(rng), fy = 2.0f + 10.0f * u(rng), ph = 6.28f * u(rng);
    std::vector<Vec4> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float s = static_cast<float>(x) / w, t = static_cast<float>(y) / h;
            float a = std::clamp(0.5f + 0.7f * std::sin(fx * s + ph) * std::cos(fy * t), 0.0f, 1.0f);
            // Blue is drawn anew for every texel, so it adds per-texel noise on top of the waves.
            Vec4 c{0.5f + 0.5f * std::sin(3 * fx * s), 0.5f + 0.5f * std::cos(2 * fy * t + ph), u(rng), 1.0f};
            // This selects cells of 37 x 23 texels along diagonals, for example every texel with x
            // < 37 and y < 23. There alpha is 0 or 1 and the colour is random for each texel.
            if (((x / 37 + y / 23) % 7) == 0) {
                a = u(rng) < 0.5f ? 0.0f : 1.0f;
                c = {u(rng), u(rng), u(rng), 1.0f};
            }
            // Stored premultiplied. Every call advances rng, so each call with the same generator
            // gives a new picture.
            px[static_cast<size_t>(y * w + x)] = {c[0] * a, c[1] * a, c[2] * a, a};
        }
    return px;
}

// Each texel gets its own x: (x + 0.5 + 64 y) * 0.00048828 * 1.0137, up to about 2.03 at texel
// (63, 63). Row 0 is scaled by 1e-4 for tiny values. The half-float target rounds x and -x as the
// hardware stores them, and the float target keeps storedHalf's results, so texel for texel the
// two must be equal.
TEST(FieldsAgainstReference, FoldedSmoothingSeesWhatAHalfFloatTargetHolds) {
    REQUIRE_PIPELINE_GL();
    // x over 0..2 in uneven steps (and a few tiny values): into a half-float target as it is, and through
    // storedHalf into a float target.
    const std::string text = std::string("#version 410 core\n") + pipeline::kFieldSmoothing +
                             "layout(location = 0) out vec4 o;\n"
                             "void main() {\n  float x = (gl_FragCoord.x + 64.0 * floor(gl_FragCoord.y)) * 0.00048828 *"
                             " 1.0137 + 1e-7;\n  if (gl_FragCoord.y < 1.0) x *= 1e-4;\n"
                             "  o = vec4(x, storedHalf(x), -x, storedHalf(-x));\n}\n";
    PassProgram program;
    ASSERT_TRUE(testpipe::compilePass(program, text.c_str()));
    RenderTarget half, full;
    ASSERT_TRUE(half.create(64, 64, GL_RGBA16F) && full.create(64, 64, GL_RGBA32F));
    // No textures and no uniforms: the shader needs only gl_FragCoord.
    for (const RenderTarget* t : {&half, &full}) Draw{program, t->framebuffer(), 64, 64, {}}([](GLuint) {});
    const std::vector<Vec4> a = testpipe::readBack(half), b = testpipe::readBack(full);
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Counts texels where the hardware's stored value and storedHalf differ, for x or for -x.
        // Only the first such texel is printed.
        if (a[i][0] != b[i][1] || a[i][2] != b[i][3]) ++differ;
        if (differ == 1 && (a[i][0] != b[i][1] || a[i][2] != b[i][3]))
            ADD_FAILURE() << "x " << b[i][0] << ": stored " << a[i][0] << ", storedHalf " << b[i][1];
    }
    EXPECT_EQ(differ, 0);
    program.release();
    half.release();
    full.release();
}

// The 1000 x 77 input is no whole multiple of the 480 x 36 targets the references draw into and
// are compared at.
TEST(FieldsAgainstReference, MaskAndMotionFields) {
    REQUIRE_PIPELINE_GL();
    const int rows = 36, iw = 1000, ih = 77;  // an input of no whole multiple of the grid
    PassProgram down, blur, smooth, motion;
    ASSERT_TRUE(testpipe::compilePass(down, kDownsampleReference) && testpipe::compilePass(blur, kBlurReference) &&
                testpipe::compilePass(smooth, kSmoothReference) && testpipe::compilePass(motion, kMotionReference));
    pipeline::MaskField passes;
    ASSERT_TRUE(passes.compileDownsample() && passes.compileBlur() && passes.compileMotion());
    float worstMask = 0.0f, worstMotion = 0.0f;
    // Mode 0 is alpha, 1 the luma key and 2 the whole frame.
    for (const float mode : {0.0f, 1.0f, 2.0f}) {
        FieldGrid grid;
        pipeline::FrameState state;
        ASSERT_TRUE(grid.ensure(rows, true, false, state));
        // mask and tmp carry the two blur directions. field and mot each hold two frames of
        // history, alternated by frame parity. mot is cleared so the first frame's reference luma
        // is 0.
        RenderTarget mask, tmp, field[2], mot[2];
        ASSERT_TRUE(mask.create(480, rows, GL_RGBA16F) && tmp.create(480, rows, GL_RGBA16F));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(field[i].create(480, rows, GL_RGBA16F) && mot[i].create(480, rows, GL_RGBA16F));
            pipeline::clearToZero(mot[i]);
        }
        // The reference passes keep their own warm-ups, counted down after their draws just as the
        // pipeline counts down the warm-ups it is given.
        pipeline::WarmUp refMask, refMotion;
        // A different seed for each mode. Within a frame, both paths read the same input texture.
        std::mt19937 rng(7 + static_cast<unsigned>(mode));
        for (int frame = 0; frame < 5; ++frame) {
            FloatTexture input(iw, ih, randomPicture(iw, ih, rng), true);
            // maxU and maxV below 1 leave part of the texture outside the picture, which exercises
            // the clamping of reads at the picture's edge.
            const float maxU = 0.9f, maxV = 0.95f, amin = 0.28f, sens = 0.6f, decay = 0.9f;
            // On frame 0 the reference reads field[0] and mot[0] and writes index 1. On frame 1 it
            // reads index 1 and writes index 0.
            const int n = frame & 1;  // the reference's newest
            // Reference chain: downsample into mask, blur horizontally into tmp and vertically
            // back into mask, smooth against the previous field, then compute the motion field
            // from the input and its previous frame.
            Draw{down, mask.framebuffer(), 480, rows, {{"inputTexture", input.id()}}}([&](GLuint p) {
                set2f(p, "maxUV", maxU, maxV);
                set2f(p, "fieldTexel", 1.0f / 480, 1.0f / rows);
                set1f(p, "maskMode", mode);
                set1f(p, "lumaKey", 0.3f);
            });
            Draw{blur, tmp.framebuffer(), 480, rows, {{"src", mask.texture()}}}([&](GLuint p) {
                set2f(p, "dir", 1.0f / 480, 0.0f);
                set1f(p, "passIndex", 0.0f);
            });
            Draw{blur, mask.framebuffer(), 480, rows, {{"src", tmp.texture()}}}([&](GLuint p) {
                set2f(p, "dir", 0.0f, 1.0f / rows);
                set1f(p, "passIndex", 1.0f);
            });
            Draw{smooth, field[n ^ 1].framebuffer(), 480, rows, {{"curTex", mask.texture()}, {"prevTex",
                    field[n].texture()}}}(
                [&](GLuint p) {
                    set1f(p, "amin", amin);
                    set1f(p, "warm", refMask.warm());
                });
            Draw{motion, mot[n ^ 1].framebuffer(), 480, rows, {{"inputTexture", input.id()}, {"prevTex",
                    mot[n].texture()}}}(
                [&](GLuint p) {
                    set2f(p, "maxUV", maxU, maxV);
                    set2f(p, "fieldTexel", 1.0f / 480, 1.0f / rows);
                    set1f(p, "sens", sens);
                    set1f(p, "decay", decay);
                    set1f(p, "warm", refMotion.warm());
                });
            // Counted down only after this frame's draws have read warm().
            refMask.countDown();
            refMotion.countDown();

            // The pipeline gets the same values the reference uniforms were given.
            pipeline::MaskField::Inputs in;
            in.input = input.id();
            in.maxU = maxU;
            in.maxV = maxV;
            in.maskMode = mode;
            in.lumaKey = 0.3f;
            in.amin = amin;
            pipeline::MaskField::Motion m;
            m.sens = sens;
            m.decay = decay;
            m.warmUp = &state.motion;
            kit::FrameBindings bindings(kit::boundDrawFramebuffer());
            // Writes the grid's newest mask field and, through &m, its motion field. m.warmUp and
            // state.maskSmooth are the warm-ups the pipeline counts down.
            passes.run(bindings, testpipe::quad(), grid, in, state.maskSmooth, &m);

            // Both results are compared with the reference's output of this same frame.
            const float dm = largestDifference(grid.maskField().newest(), field[n ^ 1]);
            const float dv = largestDifference(grid.motion().newest(), mot[n ^ 1]);
            // The replaced passes read their centre-aligned taps through linear filtering at computed positions,
            // these fetch the texels: where a luma key cuts hard edges the smoothing's feedback takes that
            // slight difference a little past 1/255.
            EXPECT_LE(dm, mode == 1.0f ? 2 * kByte : kByte) << "mask field, mode " << mode << ", frame " << frame;
            EXPECT_LE(dv, kByte) << "motion field, mode " << mode << ", frame " << frame;
            worstMask = std::max(worstMask, dm);
            worstMotion = std::max(worstMotion, dv);
        }
        for (RenderTarget* t : {&mask, &tmp, &field[0], &field[1], &mot[0], &mot[1]}) t->release();
        grid.release();
    }
    std::printf("largest difference: mask field %g, motion field %g\n", worstMask, worstMotion);
    for (PassProgram* p : {&down, &blur, &smooth, &motion}) p->release();
    passes.release();
}

// Each PingPongSet has two pairs of two half-float targets: pair 0 for the physics output and pair
// 1 for the spring output. All are cleared before the first frame.
TEST(FieldsAgainstReference, BodyPhysics) {
    REQUIRE_PIPELINE_GL();
    const int w = 480, h = 40;
    PassProgram reference;
    ASSERT_TRUE(testpipe::compilePass(reference, kPhysicsReference));
    pipeline::BodyPhysics physics;
    ASSERT_TRUE(physics.compile());
    pipeline::PingPongSet<2> mine, ref;
    for (auto* set : {&mine, &ref}) {
        for (size_t pair = 0; pair < 2; ++pair)
            for (int which = 0; which < 2; ++which) {
                ASSERT_TRUE(set->at(pair, which).create(w, h, GL_RGBA16F));
                pipeline::clearToZero(set->at(pair, which));
            }
        // join() must succeed for olderJoined() to give the framebuffer the two-output reference
        // draws into.
        ASSERT_TRUE(set->join());
    }
    RenderTarget gradient;
    // Used only by the pipeline's physics pass: the grid size padded by kGradientPad on every
    // side, in 32-bit floats.
    ASSERT_TRUE(gradient.create(w + 2 * FieldGrid::kGradientPad, h + 2 * FieldGrid::kGradientPad, GL_RGBA32F));
    pipeline::WarmUp mineWarm, refWarm;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Three soft bodies drifting at random speeds, with a little noise in the luma.
    float cx[3], cy[3], vx[3], vy[3];
    // Centres lie anywhere in 0..1 uv, with velocities of up to ±0.02 uv per frame.
    for (int b = 0; b < 3; ++b) {
        cx[b] = u(rng), cy[b] = u(rng), vx[b] = (u(rng) - 0.5f) * 0.04f, vy[b] = (u(rng) - 0.5f) * 0.04f;
    }
    float worst[2] = {0.0f, 0.0f};
    for (int frame = 0; frame < 24; ++frame) {
        std::vector<Vec4> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float g = 0.0f;
                for (int b = 0; b < 3; ++b) {
                    // dy is scaled by 0.1, and exp(-d² / 0.004) has a sigma of about 0.045 uv.
                    // That is about 21 texels across 480 and, after the scaling, about 18 texels
                    // across 40, so the bodies are roughly round in texels.
                    const float dx = (x + 0.5f) / w - cx[b], dy = ((y + 0.5f) / h - cy[b]) * 0.1f;
                    g += std::exp(-(dx * dx + dy * dy) / 0.004f);
                }
                g = std::min(g, 1.0f);
                // As a mask field: g is read as the small blur and a as the luma, with up to 0.05
                // of noise added to a.
                px.push_back({g, g, g, 0.4f * g + 0.05f * u(rng)});
            }
        for (int b = 0; b < 3; ++b) cx[b] += vx[b], cy[b] += vy[b];
        FloatTexture field(w, h, px, true);
        // Every third frame has twice the time step, as after a dropped frame.
        const float dt = frame % 3 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f;
        const float inertia = 1.0f;
        // The reference reads the newest target of each pair and writes both older ones. flip()
        // then makes them the newest, which is what is compared.
        Draw{reference, ref.olderJoined(), w, h,
             {{"fieldTex", field.id()}, {"physTex", ref.newest(0).texture()}, {"physVTex", ref.newest(1).texture()}}}(
            [&](GLuint p) {
                set2f(p, "fieldTexel", 1.0f / w, 1.0f / h);
                set1f(p, "dt", dt);
                set1f(p, "warm", refWarm.warm());
                set1f(p, "inertia", inertia);
            });
        ref.flip();
        refWarm.countDown();
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        // Same field, time step and inertia as the reference, with its own warm-up and the padded
        // gradient target.
        physics.run(bindings, testpipe::quad(), mine, gradient, field.id(), dt, inertia, mineWarm);
        // The spring velocity is the pass's own state (uv per second, up to several): within 2/255 after
        // frames of feedback through half floats; what effects read within 1/255.
        for (size_t pair = 0; pair < 2; ++pair) {
            const float d = largestDifference(mine.newest(pair), ref.newest(pair));
            EXPECT_LE(d, pair ? 2 * kByte : kByte) << (pair ? "spring" : "physics") << ", frame " << frame;
            worst[pair] = std::max(worst[pair], d);
        }
    }
    // The largest body velocity component at the end must exceed 0.05 uv/s, otherwise agreement
    // would only show both paths at rest.
    float moving = 0.0f;
    for (const Vec4& v : testpipe::readBack(mine.newest(0))) moving = std::max({moving, std::fabs(v[0]),
            std::fabs(v[1])});
    EXPECT_GT(moving, 0.05f) << "the bodies must move for the comparison to mean something";
    std::printf("largest difference: physics %g, spring %g\n", worst[0], worst[1]);
    reference.release();
    physics.release();
    mine.release();
    ref.release();
    gradient.release();
}

TEST(FieldsAgainstReference, RevealField) {
    REQUIRE_PIPELINE_GL();
    const int w = 120, h = 70;
    PassProgram reference;
    ASSERT_TRUE(testpipe::compilePass(reference, kRevealReference));
    pipeline::Stabilisation stab;
    pipeline::RevealField reveal;
    bool failed = false;
    ASSERT_TRUE(stab.compile() && stab.ensureChangeProgram(failed) && reveal.ensureProgram(failed));
    // The first ensurePair of each object must create its pair. The reveal's pair is sized from
    // the stabilisation pair.
    ASSERT_EQ(stab.ensurePair({w, h}), pipeline::Stabilisation::Pair::Recreated);
    ASSERT_EQ(reveal.ensurePair(stab.pair()), pipeline::RevealField::Pair::Created);
    RenderTarget hist[2];
    for (RenderTarget& t : hist) {
        ASSERT_TRUE(t.create(w, h, GL_RGBA8));
        pipeline::clearToZero(t);
    }
    pipeline::WarmUp stabWarm, revealWarm, refWarm;
    std::mt19937 rng(5);
    std::vector<Vec4> base = randomPicture(w, h, rng);
    float worst = 0.0f;
    int revealing = 0;
    for (int frame = 0; frame < 8; ++frame) {
        // The picture changes in places: some blocks anew, some texels a little.
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        // About 5% of texels change a little. Green is capped at alpha, which keeps them validly
        // premultiplied.
        for (Vec4& p : base)
            if (u(rng) < 0.05f) p = {p[0] * 0.9f, std::min(p[3], p[1] + 0.08f), p[2], p[3]};
        const std::vector<Vec4> fresh = randomPicture(w, h, rng);
        // A 20 x 20 block is replaced with a fresh picture. Its corner stays within 0..w-20 and
        // 0..h-20, so it fits inside the picture.
        const int bx = static_cast<int>(u(rng) * (w - 20)), by = static_cast<int>(u(rng) * (h - 20));
        for (int y = by; y < by + 20; ++y)
            for (int x = bx; x < bx + 20; ++x) base[static_cast<size_t>(y * w
                    + x)] = fresh[static_cast<size_t>(y * w + x)];
        FloatTexture input(w, h, base, true);
        // The same change threshold and decay go to the pipeline's change test and to the
        // reference.
        const float thr = pipeline::revealThreshold(0.6f), decay = 0.92f;
        pipeline::Stabilisation::Change change;
        // The stabilisation pass writes its change test into the reveal's framebuffer that matches
        // the stabilisation pair's current selector.
        change.framebuffer = reveal.changeFramebuffer(stab.pair().selector());
        change.thr = thr;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        stab.run(bindings, testpipe::quad(), input.id(), 0.28f, stabWarm, &change);
        // warm is 1 only while both the reveal's and the stabilisation's warm-ups report above
        // 0.5. The reference and the pipeline get the same value.
        const float warm = revealWarm.warm() > 0.5f && stabWarm.warm() > 0.5f ? 1.0f : 0.0f;
        const int n = frame & 1;
        // Reads this frame's and the previous frame's stabilised pictures and the previous reveal,
        // and writes hist[n ^ 1], alternating as in the mask test.
        Draw{reference, hist[n ^ 1].framebuffer(), w, h,
             {{"curTex", stab.pair().newest().texture()},
              {"prevTex", stab.pair().older().texture()},
              {"histTex", hist[n].texture()}}}([&](GLuint p) {
            set2f(p, "texel", 1.0f / w, 1.0f / h);
            set1f(p, "thr", thr);
            set1f(p, "decay", decay);
            set1f(p, "warm", warm);
        });
        refWarm.countDown();
        pipeline::RevealField::Inputs in;
        in.decay = decay;
        in.warm = warm;
        reveal.run(bindings, testpipe::quad(), in, revealWarm);
        const float d = largestDifference(reveal.pair().newest(), hist[n ^ 1]);
        EXPECT_LE(d, kByte) << "frame " << frame;
        worst = std::max(worst, d);
        // Counts the frames in which the reference's raw reveal, channel 1, exceeds 0.5 somewhere.
        if (testmotion::maxOf(testpipe::readBack(hist[n ^ 1]), 1) > 0.5f) ++revealing;
    }
    // More than 3 of the 8 frames must reveal for the comparison to show anything.
    EXPECT_GT(revealing, 3) << "the inputs must make the reveal work";
    std::printf("largest difference: reveal field %g\n", worst);
    reference.release();
    stab.release();
    reveal.release();
    for (RenderTarget& t : hist) t.release();
}

}  // namespace
