// The debris subsystem: 96 pieces that break off the moving subject, simulated on the GPU and drawn over
// and under the effect output. One object per effect instance; GL objects are made by ensure() and freed
// by release(), never by construction or destruction.
//
// A debris frame: ensure(render size) before the effect pass, which then draws into effectTarget();
// simulate() after it (into the plug-in's own targets: the state, the atlas, the pieces' reach and the
// tile lists); composite() as the frame's last draw, into the host's framebuffer at the host's viewport with
// the host's blend state. While debris is off nothing runs and the pieces stay as they are.
#pragma once

#include <cstdint>
#include <string>

#include "kit/FrameBindings.h"
#include "pipeline/debris/DebrisPasses.h"
#include "pipeline/debris/DebrisState.h"
#include "pipeline/debris/DebrisTiles.h"
#include "pipeline/debris/EffectBlit.h"
#include "pipeline/groundwork/SharedTargetPool.h"

namespace debris {

// What one debris frame needs from the frame around it.
struct DebrisFrame {
    GLuint maskField = 0;  // newest mask field
    GLuint physics = 0;    // newest physics field
    GLuint motion = 0;     // newest motion field, 0 when there is none
    float dt = 1.0f / 60.0f;  // frame interval, seconds
    float amount = 0.0f;      // Debris
    float inertia = 1.0f;     // Inertia
    float collide = 1.0f;     // Collide
    float ground = 1.0f;      // Ground
    int preset = 0;           // material preset number 0..9
    // The viewport to leave behind (the frame's record of the host's); null: the one in force, asked of GL.
    const GLint* viewport = nullptr;
    // The frame's record of the host's state, kept out of the simulation; null: the state in force, asked of GL.
    const pipeline::HostState* host = nullptr;
};

class Debris {
public:
    // The five programs (once; a failed compile switches debris off until release()), the debris effect
    // target of this size from the shared pool, the state on first use and the tile grid for this size. A
    // new size keeps the pieces. False: no debris this frame. The clears of a new state keep the state of
    // `host` out (the frame's record; null: the state in force, asked of GL).
    bool ensure(int renderWidth, int renderHeight, const pipeline::HostState* host = nullptr);
    // The debris effect target, for the effect pass to clear and draw into; valid after ensure() succeeded.
    const pipeline::RenderTarget& effectTarget() const { return *slot_.target(); }

    // Advances the frame counter and the debris time, runs the four simulation stages and the atlas pass,
    // makes the new set current and lists each tile's pieces for the composite. Keeps the host's blending,
    // scissor, depth, culling and colour mask out; leaves the frame's viewport behind.
    void simulate(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisFrame& frame);
    // Every piece with the effect output between them, into the bound framebuffer at the viewport in force.
    // Given the frame's record of the host's state, the effect output goes there by a blit where that is the
    // same picture, and only the pixels pieces can reach are drawn; without it, every pixel is drawn.
    void composite(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const pipeline::HostState* host = nullptr) const;

    // From the clean-up hook: programs, state, atlas and the pool reference; the next ensure() starts with
    // every piece dead.
    void release();

    // For tests and tools.
    const DebrisState& state() const { return state_; }
    uint32_t frameCounter() const { return frameCounter_; }
    float time() const { return time_; }
    bool programsFailed() const { return programsFailed_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const pipeline::PoolSlot& effectSlot() const { return slot_; }
    const DebrisTiles& tiles() const { return tiles_; }

    // Single passes, for tests and the benchmark: they neither advance the counter nor flip the sets.
    void runSimulation(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisFrame& frame) const;
    void runAtlas(kit::FrameBindings& bindings, const kit::ScreenQuad& quad) const;
    // The pieces' reach and the tile lists of the current set, for a frame interval of lastDt.
    void runTiles(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, float lastDt) const;
    void flip() { state_.flip(); }
    // Tests: the counter and debris time the next simulate() advances from; the material of the composite.
    void setClock(uint32_t frameCounter, float time) {
        frameCounter_ = frameCounter;
        time_ = time;
    }
    void setPreset(int preset) { preset_ = preset; }
    // Tests: text put after the version line of every debris program at the next compile.
    void setShaderPrefix(const std::string& prefix) { shaderPrefix_ = prefix; }

private:
    bool ensurePrograms();
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

    DebrisSimulation simulation_;
    DebrisAtlas atlas_;
    DebrisComposite composite_;
    DebrisTiles tiles_;
    DebrisState state_;
    pipeline::PoolSlot slot_;
    int width_ = 0;  // the render size the state was last set up for
    int height_ = 0;
    uint32_t frameCounter_ = 0;
    float time_ = 0.0f;  // seconds, modulo 4096
    int preset_ = 0;     // of the last simulated frame, for the composite
    bool programsFailed_ = false;
    std::string shaderPrefix_;
};

}  // namespace debris
