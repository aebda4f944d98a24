/*
 * Drives the debris effect. ensure makes sure the programs, a shared slot at the render size, the
 * state textures and the tiles all exist. simulate advances the counter and the wrapped time, then
 * runs the simulation, atlas, flip and tile passes with the host's blending, scissor, depth,
 * culling and colour mask kept out. composite draws the result. release frees everything and
 * clears the failure flag, so the programs are tried again.
 */
#include "pipeline/debris/Debris.h"

#include <cmath>

#include "pipeline/groundwork/ScopedPassState.h"

namespace debris {

namespace {
constexpr float kTimeWrap = 4096.0f;  // seconds
}

bool Debris::ensurePrograms() {
    // Once all four programs are ready nothing is compiled again, and after a failure
    // programsFailed_ blocks any recompile until release clears it.
    if (simulation_.ready() && atlas_.ready() && composite_.ready() && tiles_.ready()) return true;
    if (programsFailed_) return false;
    if (simulation_.compile(shaderPrefix_) && composite_.compile(shaderPrefix_) && atlas_.compile(shaderPrefix_) &&
        tiles_.compile(shaderPrefix_))
        return true;
    simulation_.release();
    composite_.release();
    atlas_.release();
    tiles_.releasePrograms();
    programsFailed_ = true;
    return false;
}

namespace {
// The frame's record, or outside a frame the state kept out as it stands.
const pipeline::HostState& recordOr(const pipeline::HostState* host, pipeline::HostState& asked) {
    if (host) return *host;
    asked.readKeptOut();
    return asked;
}
}  // namespace

bool Debris::ensure(int renderWidth, int renderHeight, const pipeline::HostState* host) {
    if (!ensurePrograms()) return false;
    if (!pipeline::acquireShared(slot_, renderWidth, renderHeight)) return false;
    // The set-up looks at all ten textures, not only the first: a set that lost one is made anew.
    if (!state_.complete()) {
        pipeline::HostState asked;
        pipeline::ScopedPassState own(recordOr(host, asked));  // the clears stay clear of the host's scissor and colour mask
        if (!state_.create()) return false;
    }
    if (!tiles_.ensure(renderWidth, renderHeight)) return false;
    width_ = renderWidth;
    height_ = renderHeight;
    return true;
}

void Debris::runSimulation(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisFrame& frame) const {
    SimulationInputs in;
    in.effect = slot_.target()->texture();
    in.maskField = frame.maskField;
    in.physics = frame.physics;
    in.useMotion = frame.motion != 0;
    // Without a motion texture the mask field is bound in its place, so the motion input always
    // has a texture, and useMotion records which one it holds.
    in.motion = in.useMotion ? frame.motion : frame.maskField;
    in.dt = frame.dt;
    in.amount = frame.amount;
    in.inertia = frame.inertia;
    in.frame = frameCounter_;
    in.aspect = aspect();
    in.collide = frame.collide;
    in.ground = frame.ground;
    in.preset = &materialPreset(frame.preset);
    simulation_.run(bindings, quad, state_, in);
}

void Debris::runAtlas(kit::FrameBindings& bindings, const kit::ScreenQuad& quad) const {
    atlas_.run(bindings, quad, state_, slot_.target()->texture(), aspect());
}

void Debris::runTiles(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, float lastDt) const {
    TileInputs in;
    in.lastDt = lastDt;
    in.aspect = aspect();
    in.ptime = time_;
    in.preset = &materialPreset(preset_);
    tiles_.run(bindings, quad, state_, in);
}

void Debris::simulate(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisFrame& frame) {
    ++frameCounter_;
    // Time wraps at 4096 seconds, so 4095.9 plus a step of 0.2 gives about 0.1.
    time_ = std::fmod(time_ + frame.dt, kTimeWrap);
    preset_ = frame.preset;
    GLint askedViewport[4];
    const GLint* viewport = frame.viewport;
    // When the frame gives no viewport, the current one is read from GL so that it can be put back
    // after the passes.
    if (!viewport) {
        glGetIntegerv(GL_VIEWPORT, askedViewport);
        viewport = askedViewport;
    }
    {
        pipeline::HostState asked;
        pipeline::ScopedPassState own(recordOr(frame.host, asked));
        runSimulation(bindings, quad, frame);
        runAtlas(bindings, quad);
        // Flipping between the atlas and tile passes means the first two passes see the selector
        // as the frame found it and the tile pass sees it flipped.
        state_.flip();
        runTiles(bindings, quad, frame.dt);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void Debris::composite(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const pipeline::HostState* host) const {
    CompositeInputs in;
    in.effect = slot_.target()->texture();
    // The effect output is copied only when there is a frame record and the composite does not
    // draw every piece, and blitEffectOutput's result tells the composite whether the copy took
    // place.
    in.effectCopied = host && !composite_.everyPiece() && blitEffectOutput(*slot_.target(), *host);
    in.aspect = aspect();
    in.preset = &materialPreset(preset_);
    composite_.draw(bindings, quad, state_, tiles_, in);
}

void Debris::release() {
    simulation_.release();
    atlas_.release();
    composite_.release();
    tiles_.releasePrograms();
    tiles_.releaseTargets();
    state_.release();
    state_.resetSelector();
    pipeline::releaseShared(slot_);
    width_ = 0;
    height_ = 0;
    frameCounter_ = 0;
    time_ = 0.0f;
    preset_ = 0;
    programsFailed_ = false;
}

}  // namespace debris
