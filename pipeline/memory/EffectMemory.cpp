/*
 * Runs the effect's optional memory services for one frame: echo history, the pre pass and the
 * state pass, each only when its feature is on. compile() builds the programs of the services that
 * are on and stops at the first failure. Each run method makes its targets as needed inside a
 * ScopedPassState, which keeps the host's blending, scissor and similar state out of the internal
 * passes. After that scope closes, it sets the host's viewport back from the frame values.
 * giveTo() passes each enabled service's textures to the effect inputs.
 */
#include "pipeline/memory/EffectMemory.h"

#include "pipeline/memory/MemorySizes.h"

namespace pipeline {

namespace {
void restoreViewport(const FrameValues& f) { glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]); }
}  // namespace

bool EffectMemory::compile() {
    // Resolved whatever the features are, so runHistory() can ask whether a Delay parameter
    // exists.
    delay_.resolve(effect_.plugin(), "Delay");
    const EffectSources& sources = effect_.effectSources();
    const std::vector<std::string>& declared = effect_.declaredUniforms();
    // State compiles before pre; a failure of either returns false before the echo program is
    // tried.
    if (features_.state.enabled && !state_.compile(effect_.plugin(), sources.state, declared)) return false;
    if (features_.pre.enabled && !pre_.compile(effect_.plugin(), sources.pre, declared)) return false;
    return !historyOn() || echo_.compile();
}

void EffectMemory::release() {
    state_.release();
    pre_.release();
    echo_.release();
}

void EffectMemory::runHistory(kit::FrameBindings& bindings, const EffectInputs& in, const FrameValues& f, const HostState& host) {
    if (!historyOn()) return;
    {
        // The scope closes before restoreViewport(), so the host's state is put back and the
        // viewport reset even when no capture ran.
        ScopedPassState own(host);
        // Without slots nothing is captured; the next frame tries again.
        if (echo_.ensure(memorySize(f.viewport[2], f.viewport[3], features_.history.scale), features_.history.depth)) {
            EchoHistory::Inputs e;
            e.input = in.texture(EffectSampler::Input);
            e.maxU = in.maxU;
            e.maxV = in.maxV;
            e.now = effect_.plugin().hostTime();
            // The Delay value is read with 0 as its fallback and passed to captureInterval() with
            // the feature's own interval and whether Delay exists.
            e.interval = captureInterval(delay_.exists(), delay_.read(effect_.plugin(), 0.0f),
                                         features_.history.captureInterval);
            echo_.run(bindings, effect_.screenQuad(), e);
        }
    }
    restoreViewport(f);
}

void EffectMemory::runPre(kit::FrameBindings& bindings, const EffectInputs& in, const FrameValues& f, const HostState& host) {
    if (!features_.pre.enabled) return;
    {
        ScopedPassState own(host);
        // Runs only when the pre target exists at the size and format derived from the features;
        // otherwise nothing is drawn this frame.
        if (pre_.ensure(preSize(f.render, features_.pre), preFormat(features_.pre)))
            pre_.run(bindings, effect_.screenQuad(), effect_.plugin(), in, f.render);
    }
    restoreViewport(f);
}

void EffectMemory::runState(kit::FrameBindings& bindings, const EffectInputs& in, const FrameValues& f, const HostState& host) {
    if (!features_.state.enabled) return;
    {
        ScopedPassState own(host);  // also around the restart clears
        const Size size = memorySize(f.viewport[2], f.viewport[3], features_.state.scale);
        if (state_.ensure(size, effect_.plugin().hostTime())) {
            // The pre texture and size reach the state pass only when preReady(); otherwise
            // texture 0 and an empty size, while features_.pre.enabled is still passed.
            const bool pre = preReady();
            state_.run(bindings, effect_.screenQuad(), effect_.plugin(), in, {f.viewport[2], f.viewport[3]}, features_.state.iterations,
                       features_.pre.enabled, pre ? pre_.target().texture() : 0, pre ? pre_.size() : Size());
        }
    }
    // The passes leave the viewport at their target's size; the frame's viewport is set again so
    // later passes and the final draw use the host's.
    restoreViewport(f);
}

void EffectMemory::giveTo(EffectInputs& in) const {
    // A service that is on but lost its targets this frame reads texture 0 (black), never a texture the
    // host left on that unit.
    if (features_.pre.enabled) pre_.giveTo(in);
    if (features_.state.enabled) state_.giveTo(in);
    // The echo ages are taken at the host time of this call.
    if (historyOn()) echo_.giveTo(in, effect_.plugin().hostTime());
}

}  // namespace pipeline
