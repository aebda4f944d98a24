/*
 * Times the fields segment run directly on a FieldGrid, beside the effect pass of a whole plug-in
 * frame, at three outputs. Part 0 of each sample times kRunsPerSample runs of mask, physics and,
 * for large outputs, the inertia filter under passTimer. Part 1 times physics alone under `timer`.
 * Then one Dadiri frame reuses passTimer for its effect pass. Two disc pictures alternate as input
 * so the motion field sees a change.
 */
#include "tools/fxbench/FieldsBench.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/Texture.h"
#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/fields/BodyPhysics.h"
#include "pipeline/records/DecayFactor.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/records/FrameSizes.h"
#include "pipeline/fields/InertiaFilter.h"
#include "pipeline/fields/MaskField.h"
#include "tools/fxbench/GpuTimer.h"
#include "tools/fxbench/TimedDadiri.h"
#include "tools/fxbench/Stats.h"

namespace fxbench {

namespace {

// An opaque picture with a soft bright disc whose place depends on `frame`, so the fields see motion.
host::Picture movingDisc(uint32_t w, uint32_t h, int frame) {
    // Opaque dark background; the disc's centre moves 1% of the width per frame.
    host::Picture p = host::Picture::filled(w, h, 20, 20, 30, 255);
    const double cx = w * (0.3 + 0.01 * frame), cy = h * 0.5, r = h * 0.2;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // d is the squared distance over r squared: 0 at the centre gives 220, 0.75 gives 70,
            // and at the edge it falls to 20, close to the background.
            const double d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
            if (d < 1.0) {
                uint8_t* px = p.at(x, y);
                px[0] = px[1] = px[2] = static_cast<uint8_t>(200.0 * (1.0 - d) + 20.0);
            }
        }
    return p;
}

struct Output {
    const char* label;
    uint32_t w, h;
    // Chooses whether the inertia filter is part of the fields timing.
    bool large;
    host::InputTexture input[2];
    pipeline::FieldGrid grid;
    pipeline::FrameState state;
    std::unique_ptr<TimedDadiri> fx;
    host::HostFramebuffer fb;
    // One sample per round from round 0 on.
    std::vector<double> fields, physics, effect;
};

}  // namespace

bool benchFields(int rounds) {
    // Runs inside one timer bracket; the elapsed time is divided by this count to give one run.
    constexpr int kRunsPerSample = 4;
    kit::ScreenQuad quad;
    pipeline::MaskField mask;
    pipeline::BodyPhysics physics;
    pipeline::InertiaFilter inertia;
    GpuTimer timer, passTimer;
    if (!quad.create() || !mask.compileDownsample() || !mask.compileBlur() || !mask.compileMotion() ||
        !physics.compile() || !inertia.compile() || !timer.create() || !passTimer.create()) {
        std::fprintf(stderr, "fxbench: field passes could not be set up\n");
        return false;
    }
    Output outputs[3];
    outputs[0].label = "1920x1080";
    outputs[0].w = 1920, outputs[0].h = 1080;
    outputs[1].label = "3840x2160";
    outputs[1].w = 3840, outputs[1].h = 2160;
    outputs[2].label = "10x2000";  // an LED strip: the tallest field grid
    outputs[2].w = 10, outputs[2].h = 2000;
    for (Output& o : outputs) {
        // isLargeOutput is called with its first argument fixed to true.
        o.large = pipeline::isLargeOutput(true, {static_cast<int>(o.w), static_cast<int>(o.h)});
        o.fx = std::make_unique<TimedDadiri>(passTimer);
        const kit::ViewportStruct vp{0, 0, o.w, o.h};
        // The grid's height comes from fieldHeight(w, h), and its width prints as 480.
        if (!o.input[0].create(movingDisc(o.w, o.h, 0)) || !o.input[1].create(movingDisc(o.w, o.h, 1)) ||
            !o.grid.ensure(pipeline::fieldHeight(o.w, o.h), true, true, o.state) || !o.fb.create(o.w, o.h) ||
            !o.fx->set("Render_Scale", 1.0f) || !o.fx->initGL(vp)) {
            std::fprintf(stderr, "fxbench: no targets for %s\n", o.label);
            return false;
        }
    }
    const float dt = 1.0f / 60.0f;
    // Captured once; every FrameBindings below starts from this framebuffer.
    const GLint draw = kit::boundDrawFramebuffer();
    for (int r = -1; r < rounds; ++r) {  // round -1 warms the driver's shader variants up
        for (Output& o : outputs) {
            double fieldsMs = 0.0, physicsMs = 0.0;
            for (int part = 0; part < 2; ++part) {
                (part ? timer : passTimer).begin();
                for (int i = 0; i < kRunsPerSample; ++i) {
                    kit::FrameBindings bindings(draw);  // one frame's
                    if (part == 0) {
                        pipeline::MaskField::Inputs in;
                        // i & 1 alternates the two disc frames 0, 1, 0, 1 so each mask run sees
                        // motion.
                        in.input = o.input[i & 1].name();
                        in.maskMode = 2.0f;  // Scope "Full Frame", the default
                        in.amin = 0.28f;
                        pipeline::MaskField::Motion m;
                        m.sens = 0.6f;
                        m.decay = pipeline::decayPerFrame(0.92f, dt);
                        m.warmUp = &o.state.motion;
                        mask.run(bindings, quad, o.grid, in, o.state.maskSmooth, &m);
                    }
                    // Physics runs in both parts, so the physics figure is a share of the fields
                    // figure.
                    physics.run(bindings, quad, o.grid.physics(), o.grid.gradient(), o.grid.maskField().newest().texture(), dt,
                                1.0f, o.state.physics);
                    if (part == 0 && o.large)
                        inertia.run(bindings, quad, o.grid.inertia(),
                                    o.grid.physics().newest(pipeline::FieldGrid::kPhysicsPair).texture(),
                                    pipeline::inertiaAspect(static_cast<int>(o.w), static_cast<int>(o.h)));
                }
                (part ? timer : passTimer).end();
                (part ? physicsMs : fieldsMs) = (part ? timer : passTimer).milliseconds() / kRunsPerSample;
            }

            // r & 1 alternates the frame's input; the warm-up round r = -1 gives 1 in two's
            // complement.
            kit::TextureStruct record = o.input[r & 1].record();
            kit::TextureStruct* records[1] = {&record};
            const kit::ProcessOpenGLStruct frame{1, records, o.fb.fbo()};
            // passTimer now times the effect pass; its fields reading was already stored in
            // fieldsMs.
            o.fx->timePass(true);
            o.fb.bind();
            const bool ok = o.fx->processOpenGL(frame);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!ok) {
                std::fprintf(stderr, "fxbench: frame failed for %s\n", o.label);
                return false;
            }
            const double effectMs = passTimer.milliseconds();
            if (r >= 0) {
                o.fields.push_back(fieldsMs);
                o.physics.push_back(physicsMs);
                o.effect.push_back(effectMs);
            }
        }
    }
    std::printf("fields segment beside the effect pass (Dadiri, Render_Scale Full), ms, %d rounds (min / median):\n",
                rounds);
    for (Output& o : outputs)
        std::printf("  %-10s grid 480x%d%s  fields %8.3f / %8.3f  (physics %8.3f / %8.3f)  effect pass %9.2f / %9.2f"
                    "  fields / effect %.3f\n",
                    o.label, o.grid.height(), o.large ? " + inertia filter" : "", minimum(o.fields),
                    median(o.fields), minimum(o.physics), median(o.physics), minimum(o.effect), median(o.effect),
                    median(o.effect) > 0 ? median(o.fields) / median(o.effect) : 0.0);
    // Every ratio prints 0 when its divisor is zero.
    const double f0 = median(outputs[0].fields), f1 = median(outputs[1].fields);
    std::printf("  ratio 2160p / 1080p: fields %.3f, effect pass %.3f (medians)\n", f0 > 0 ? f1 / f0 : 0.0,
                median(outputs[0].effect) > 0 ? median(outputs[1].effect) / median(outputs[0].effect) : 0.0);
    // The strip's fields and effect pass together, set against the same sum at 1080p.
    const double strip = median(outputs[2].fields) + median(outputs[2].effect);
    const double hd = f0 + median(outputs[0].effect);
    std::printf("  ratio 10x2000 / 1920x1080, fields + effect pass: %.3f (medians)\n", hd > 0 ? strip / hd : 0.0);

    // Each output's instance, framebuffer, grid and inputs are released before the shared passes
    // and timers.
    for (Output& o : outputs) {
        o.fx->deInitGL();
        o.fb.release();
        o.grid.release();
        o.input[0].release();
        o.input[1].release();
    }
    mask.release();
    physics.release();
    inertia.release();
    quad.release();
    timer.release();
    passTimer.release();
    return true;
}

}  // namespace fxbench
