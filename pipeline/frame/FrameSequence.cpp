// The frame sequence: one call per step, in frame order.
#include <algorithm>
#include <optional>

#include "pipeline/frame/FrameSequence.h"

#include "kit/FrameBindings.h"
#include "pipeline/frame/Frame.h"
#include "pipeline/records/DecayFactor.h"
#include "pipeline/groundwork/ScopedPassState.h"
#include "pipeline/frame/Segment.h"

namespace pipeline {

namespace {

constexpr float kEdgeSmoothOn = 0.001f;  // Edge_Smooth at or below: edge smoothing off
constexpr float kBelowFullScale = 0.999f;
constexpr GLfloat kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

bool FrameSequence::init() {
    // The pass timer's queries live while an instance renders on their context.
    if (!timerAttached_) diagnostics::passTimer().attach();
    timerAttached_ = true;
    params_.resolve(effect_.plugin());
    // The effect program and its lean build first, then the internal programs in their fixed order (state,
    // pre and echo capture after motion). The reveal program is compiled on the first frame that wants it.
    return effectPass_.compile() && maskField_.compileDownsample() &&
           maskField_.compileBlur() && (!features_.motionField || maskField_.compileMotion()) && memory_.compile() &&
           physics_.compile() && stabilisation_.compile() && (!features_.genericInertia || inertiaFilter_.compile());
}

bool FrameSequence::render(const kit::ProcessOpenGLStruct& frame) {
    FrameValues f;
    // 1. The input picture; none fails the frame.
    if (!takeInput(frame, f)) return false;
    // The frame: everything it asks of the host's state, in one run of questions with the input check's (the
    // record every pass restores from, what a blit skips in a frame that may draw debris, the draw buffers
    // a hook may reach, the sampler on every unit the frame selected last time; a unit first selected in
    // this frame is asked about then); the host's samplers off and every draw filled until it ends.
    FrameQuestions ask;
    ask.blit = debris::selectPreset(read(params_.material, fallback::kMaterial), read(params_.debris, fallback::kDebris),
                                    features_.autoDebrisMaterial) >= 0;
    ask.hooks = &effectPass_;
    ask.units = unitsUsed_;
    Frame thisFrame(ask);
    const bool drawn = renderSteps(thisFrame, f);
    unitsUsed_ = thisFrame.unitsSelected();
    return drawn;
}

bool FrameSequence::renderSteps(Frame& frame, FrameValues& f) {
    const HostState& host = frame.host();
    kit::FrameBindings& bindings = frame.bindings();
    // 2. The field grid at the aspect of the host's viewport; without it the frame fails.
    const kit::ViewportStruct& hostViewport = effect_.plugin().viewport();
    f.fieldHeight = fieldHeight(hostViewport.width, hostViewport.height);
    {
        ScopedPassState own(host);  // its creation clears targets
        if (!fieldGrid_.ensure(f.fieldHeight, features_.motionField, features_.genericInertia, frameState_))
            return false;
    }
    // The effect program or its lean build, for the whole frame (its hooks see the one the pass runs).
    effectPass_.choose(params_, features_.motionReveal);
    // 3. Mask mode and luma key.
    readMaskSettings(f);
    // 4. The host's viewport, render scale and size; the performance log's frame starts.
    sizeFrame(host, f);
    perfLog_.frameStart();

    // 5. Input stabilisation and the reveal field. The host's blending, scissor, depth, culling and colour
    // mask stay out of every pass into the plug-in's own targets.
    segment(Segment::Stab);
    {
        ScopedPassState own(host);
        runStabSegment(bindings, f);
    }
    restoreHostViewport(f);

    // 6-7. Mask and motion fields; then the frame interval for this frame's physics and later passes.
    segment(Segment::Fields);
    {
        ScopedPassState own(host);
        runFieldsSegment(bindings, f);
        frameState_.frameInterval = advanceFrameInterval(frameState_.lastFrameTime, effect_.plugin().hostTime());
        runPhysics(bindings, f);
    }

    // 8. Back at the host's viewport; the effect may add its own work after the analysis passes. What its
    // hook leaves behind is put back, so the memory passes keep the host's state out as before.
    restoreHostViewport(f);
    effectPass_.afterFields(bindings, host, f.viewport);

    // What every program made from the effect text reads this frame, built once: the memory passes' programs
    // read it as it is, the effect pass with its own textures and values added.
    EffectInputs in = frameInputs(f);

    // 9-11. Effect memory: echo capture, pre pass, state passes, for the services the effect switched on.
    segment(Segment::Hist);
    memory_.runHistory(bindings, in, f, host);
    segment(Segment::Pre);
    memory_.runPre(bindings, in, f, host);
    segment(Segment::State);
    memory_.runState(bindings, in, f, host);

    // 12-13. The effect pass: into the debris effect target in a debris frame, else at the render size when
    // below full scale.
    segment(Segment::Main);
    chooseEffectTarget(host, f);
    runEffectPass(bindings, host, f, in);

    // 14. Upscaling copy into the host's framebuffer.
    segment(Segment::Blit);
    if (f.scaledTarget) runOutputCopy(bindings, f);

    // 15. Debris: simulation, atlas and the composite into the host's framebuffer, in place of the copy.
    segment(Segment::Debris);
    if (f.debrisPreset >= 0) runDebris(bindings, host, f);

    // 16. Pass-times report, then the performance log's frame ends.
    reportPassTimes();
    perfLog_.frameEnd(f.viewport[2], f.viewport[3], f.renderScale);
    return true;
}

void FrameSequence::clean() {
    effectPass_.release();
    maskField_.release();
    physics_.release();
    inertiaFilter_.release();
    revealField_.release();
    stabilisation_.release();
    outputCopy_.release();
    fieldGrid_.release();
    fieldGrid_.resetSelectors();
    releaseShared(scaledSlot_);
    debris_.release();
    memory_.release();
    frameState_.reset();
    perfLog_.release();
    inputCheck_.reset();
    if (timerAttached_) diagnostics::passTimer().detach();
    timerAttached_ = false;
}

bool FrameSequence::takeInput(const kit::ProcessOpenGLStruct& frame, FrameValues& f) {
    if (frame.numInputTextures < 1 || !frame.inputTextures || !frame.inputTextures[0]) return false;
    const kit::TextureStruct& in = *frame.inputTextures[0];
    // A record without a texture or with an empty picture is no input.
    if (in.Handle == 0 || in.Width == 0 || in.Height == 0 || in.HardwareWidth == 0 || in.HardwareHeight == 0)
        return false;
    // A name that is no texture (a source the host tore down) fails here, before anything binds it.
    if (!inputCheck_.usable(in.Handle)) return false;
    f.hostInput = in.Handle;
    f.input = in.Handle;
    f.allocatedWidth = in.HardwareWidth;
    f.allocatedHeight = in.HardwareHeight;
    f.maxU = static_cast<float>(in.Width) / static_cast<float>(in.HardwareWidth);
    f.maxV = static_cast<float>(in.Height) / static_cast<float>(in.HardwareHeight);
    return true;
}

void FrameSequence::readMaskSettings(FrameValues& f) const {
    // Kept where the shader's float-to-int rounding is defined; -1 and 3 both read as alpha there.
    f.maskMode = std::clamp(read(params_.maskSource, fallback::kMaskSource), -1.0f, 3.0f);
    if (read(params_.scope, fallback::kScope) < 0.5f) f.maskMode = 2.0f;  // "Full Frame"
    f.lumaKey = read(params_.lumaKey, fallback::kLumaKey);
}

void FrameSequence::sizeFrame(const HostState& host, FrameValues& f) const {
    for (int i = 0; i < 4; ++i) f.viewport[i] = host.viewport[i];
    const float option = read(params_.renderScale, fallback::kRenderScale);
    f.renderScale = renderScale(option, f.viewport[2], f.viewport[3]);
    f.render = renderSize(f.viewport[2], f.viewport[3], f.renderScale);
    f.largeOutput = isLargeOutput(features_.genericInertia, f.render);
}

void FrameSequence::restoreHostViewport(const FrameValues& f) {
    glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]);
}

void FrameSequence::runStabSegment(kit::FrameBindings& bindings, FrameValues& f) {
    FrameState& s = frameState_;
    f.edgeSmooth = read(params_.edgeSmooth, fallback::kEdgeSmooth);
    f.smoothingFactor = edgeSmoothingFactor(f.edgeSmooth, s.frameInterval);

    f.revealWanted = features_.motionReveal && read(params_.motionMode, fallback::kMotionMode) > 0.5f &&
                     read(params_.motion, fallback::kMotion) > 0.001f;
    const bool revealWanted = f.revealWanted;
    const bool edgeWanted =
        read(params_.scope, fallback::kScope) >= 0.5f && f.edgeSmooth > kEdgeSmoothOn;
    if (!edgeWanted && !revealWanted) {
        s.stabActive = false;
        s.revealActive = false;
        return;
    }
    if (!s.stabActive) {
        s.stab.restart();
        s.reveal.restart();
    }
    if (revealWanted && !s.revealActive) s.reveal.restart();
    s.stabActive = true;
    s.revealActive = revealWanted;

    const Size size = stabilisationSize(f.allocatedWidth, f.allocatedHeight, f.renderScale, f.render);
    switch (stabilisation_.ensurePair(size)) {
        case Stabilisation::Pair::Failed:
            return;  // the host's input this frame; tried again next frame
        case Stabilisation::Pair::Recreated:
            s.stab.restart();
            s.reveal.restart();
            revealField_.releasePair();  // made again at the new size when next wanted
            break;
        case Stabilisation::Pair::Ready:
            break;
    }
    // The reveal's programs and pair before the stab pass, which writes the reveal's change test.
    const bool reveal = revealWanted && prepareReveal();
    Stabilisation::Change change;
    if (reveal) {
        change.framebuffer = revealField_.changeFramebuffer(stabilisation_.pair().selector());
        change.thr = revealThreshold(read(params_.motionSens, fallback::kMotionSensReveal));
    }
    stabilisation_.run(bindings, quad(), f.hostInput, 1.0f - f.smoothingFactor, s.stab, reveal ? &change : nullptr);
    f.input = stabilisation_.stabilised();
    if (reveal) runReveal(bindings);
}

bool FrameSequence::prepareReveal() {
    FrameState& s = frameState_;
    if (!revealField_.ensureProgram(s.revealCompileFailed) ||
        !stabilisation_.ensureChangeProgram(s.revealCompileFailed))
        return false;
    switch (revealField_.ensurePair(stabilisation_.pair())) {
        case RevealField::Pair::Failed:
            s.reveal.restart();
            return false;  // tried again on the next frame that wants it
        case RevealField::Pair::Created:
            s.reveal.restart();
            break;
        case RevealField::Pair::Ready:
            break;
    }
    return true;
}

void FrameSequence::runReveal(kit::FrameBindings& bindings) {
    FrameState& s = frameState_;
    RevealField::Inputs in;
    // The previous frame's interval: this one is not known before the fields segment.
    in.decay = decayPerFrame(read(params_.motionDecay, fallback::kMotionDecayReveal), s.frameInterval);
    // Both histories must be warm: the stabilised frames compared here are only valid from then on.
    in.warm = s.reveal.warm() > 0.5f && s.stab.warm() > 0.5f ? 1.0f : 0.0f;
    revealField_.run(bindings, quad(), in, s.reveal);
}

void FrameSequence::runFieldsSegment(kit::FrameBindings& bindings, const FrameValues& f) {
    MaskField::Inputs in;
    in.input = f.input;
    in.maxU = f.maxU;
    in.maxV = f.maxV;
    in.maskMode = f.maskMode;
    in.lumaKey = f.lumaKey;
    in.amin = f.edgeSmooth > kEdgeSmoothOn ? 1.0f - f.smoothingFactor : 1.0f;
    // The motion field comes out of the mask downsample's draw.
    MaskField::Motion m;
    if (features_.motionField) {
        m.sens = read(params_.motionSens, fallback::kMotionSensMotion);
        // Still the previous frame's interval: it is refreshed after this pass.
        m.decay = decayPerFrame(read(params_.motionDecay, fallback::kMotionDecayMotion),
                                frameState_.frameInterval);
        m.warmUp = &frameState_.motion;
    }
    maskField_.run(bindings, quad(), fieldGrid_, in, frameState_.maskSmooth, features_.motionField ? &m : nullptr);
}

void FrameSequence::runPhysics(kit::FrameBindings& bindings, const FrameValues& f) {
    const float inertia = read(params_.inertia, fallback::kInertia);
    physics_.run(bindings, quad(), fieldGrid_.physics(), fieldGrid_.gradient(), fieldGrid_.maskField().newest().texture(),
                 frameState_.frameInterval, inertia, frameState_.physics);
    if (f.largeOutput && inertia > 0.0f && fieldGrid_.inertia().exists())
        inertiaFilter_.run(bindings, quad(), fieldGrid_.inertia(), fieldGrid_.physics().newest(FieldGrid::kPhysicsPair).texture(),
                           inertiaAspect(f.viewport[2], f.viewport[3]));
}

void FrameSequence::chooseEffectTarget(const HostState& host, FrameValues& f) {
    f.scaledTarget = false;
    frameState_.scaledTarget = Size();
    f.debrisPreset = debris::selectPreset(read(params_.material, fallback::kMaterial),
                                          read(params_.debris, fallback::kDebris), features_.autoDebrisMaterial);
    if (f.debrisPreset >= 0) {
        if (debris_.ensure(f.render.width, f.render.height, &host)) return;
        f.debrisPreset = -1;  // no debris this frame
    }
    if (f.renderScale >= kBelowFullScale) return;
    FrameState& s = frameState_;
    if (!outputCopy_.ready() && !s.outputCopyCompileFailed) s.outputCopyCompileFailed = !outputCopy_.compile();
    if (!outputCopy_.ready()) return;
    if (!acquireShared(scaledSlot_, f.render.width, f.render.height)) return;
    s.scaledTarget = f.render;
    f.scaledTarget = true;
}

EffectInputs FrameSequence::frameInputs(const FrameValues& f) {
    EffectInputs in;
    in.give(EffectSampler::Input, f.input);
    in.give(EffectSampler::MaskField, fieldGrid_.maskField().newest().texture());
    if (features_.motionField) in.give(EffectSampler::MotionField, fieldGrid_.motion().newest().texture());
    in.give(EffectSampler::PhysField, fieldGrid_.physics().newest(FieldGrid::kPhysicsPair).texture());
    in.maxU = f.maxU;
    in.maxV = f.maxV;
    in.fieldTexelX = 1.0f / static_cast<float>(kFieldWidth);
    in.fieldTexelY = 1.0f / static_cast<float>(f.fieldHeight);
    // The bar count advances once a frame whether or not a program reads it; every pass sees the same count.
    in.beatClock = frameState_.bars.advance(effect_.plugin().barPhase());
    return in;
}

void FrameSequence::runEffectPass(kit::FrameBindings& bindings, const HostState& host, const FrameValues& f, EffectInputs& in) {
    // Into the plug-in's own targets the host's state stays out; into the host's framebuffer it applies.
    std::optional<ScopedPassState> own;
    std::optional<kit::RestoringFramebuffer> scaled;
    const RenderTarget* target = f.debrisPreset >= 0 ? &debris_.effectTarget()
                                 : f.scaledTarget    ? scaledSlot_.target()
                                                     : nullptr;
    if (target) {
        const RenderTarget& t = *target;
        own.emplace(host);
        scaled.emplace(bindings, t.framebuffer());
        glViewport(0, 0, t.width(), t.height());
        glClearBufferfv(GL_COLOR, 0, kTransparent);
    }

    // The wrapper reads the reveal whenever it is wanted: without a reveal pair it reads texture 0 (no
    // movement), never a texture the host left on that unit. The lean program has no reveal step.
    if (features_.motionReveal) in.give(EffectSampler::RevealField, revealField_.exists() ? revealField_.newest() : 0);
    if (features_.genericInertia && f.largeOutput) in.give(EffectSampler::InertiaField, fieldGrid_.inertia().texture());
    // The size the pass draws at: its own target's, else the host's viewport as the kit records it.
    in.resolutionX = target ? static_cast<float>(f.render.width) : kit::viewportResolutionX(effect_.plugin());
    in.resolutionY = target ? static_cast<float>(f.render.height) : kit::viewportResolutionY(effect_.plugin());
    if (features_.genericInertia) in.inertiaPre = f.largeOutput ? 1.0f : 0.0f;
    memory_.giveTo(in);
    effectPass_.run(bindings, quad(), in, host, f.viewport, target);
}

void FrameSequence::runOutputCopy(kit::FrameBindings& bindings, const FrameValues& f) {
    restoreHostViewport(f);
    outputCopy_.draw(bindings, quad(), scaledSlot_.target()->texture());
}

void FrameSequence::runDebris(kit::FrameBindings& bindings, const HostState& host, const FrameValues& f) {
    debris::DebrisFrame d;
    d.maskField = fieldGrid_.maskField().newest().texture();
    d.physics = fieldGrid_.physics().newest(FieldGrid::kPhysicsPair).texture();
    d.motion = features_.motionField ? fieldGrid_.motion().newest().texture() : 0;
    d.dt = frameState_.frameInterval;
    d.amount = read(params_.debris, fallback::kDebris);
    d.inertia = read(params_.inertia, fallback::kInertia);
    d.collide = read(params_.collide, fallback::kCollide);
    d.ground = read(params_.ground, fallback::kGround);
    d.preset = f.debrisPreset;
    d.viewport = f.viewport;  // left behind by the simulation: the composite draws at the host's viewport
    d.host = &host;
    debris_.simulate(bindings, quad(), d);
    // The frame's last draw: into the host's framebuffer at its viewport, with its blend state (the effect
    // output by a blit where the frame's record and GL say that is the same picture).
    debris_.composite(bindings, quad(), &host);
}

}  // namespace pipeline
