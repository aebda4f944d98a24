/*
 * Keeps a ring of RGBA8 echo slots. ensure() remakes them at the requested size and depth. run()
 * asks the schedule which slot, or all of them, to capture this frame and copies the input into it
 * with the capture program. giveTo() hands the slots to the effect pass in the order the schedule
 * gives, with their ages. recreated_ carries the fact that fresh slots are empty from ensure() to
 * the schedule's next step.
 */
#include "pipeline/memory/EchoHistory.h"

#include <algorithm>

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kEchoCapture;

bool EchoHistory::compile() {
    return program_.compile(kEchoCapture, u_);
}

void EchoHistory::release() {
    program_.release();
    releaseSlots();
    schedule_.reset();
    recreated_ = false;
}

void EchoHistory::releaseSlots() {
    for (RenderTarget& s : slots_) s.release();
    size_ = Size();
    depth_ = 0;
}

bool EchoHistory::ensure(Size size, int depth) {
    // Clamped before the comparison, so a depth above kMaxSlots matches the clamped depth_ and
    // does not force a re-creation each frame.
    depth = std::clamp(depth, 1, EchoSchedule::kMaxSlots);
    if (size == size_ && depth == depth_ && slots_[0].exists()) return true;
    releaseSlots();
    // Set before creation, so the first capture after new slots refills them all.
    recreated_ = true;
    for (int i = 0; i < depth; ++i) {
        if (!slots_[i].create(size.width, size.height, GL_RGBA8)) {
            // One failed slot releases every slot, leaving size_ and depth_ at 0 so exists() is
            // false.
            releaseSlots();
            return false;
        }
    }
    size_ = size;
    depth_ = depth;
    return true;
}

void EchoHistory::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const Inputs& in) {
    if (!exists()) return;
    const EchoSchedule::Step step = schedule_.advance(in.now, in.interval, depth_, recreated_);
    if (step.capture == EchoSchedule::Capture::None) return;
    // Cleared only once a capture happens, so a pending refill survives frames where the schedule
    // captures nothing.
    recreated_ = false;
    // Refill draws slots 0 to depth_ - 1; a single capture draws only step.slot.
    const int first = step.capture == EchoSchedule::Capture::Refill ? 0 : step.slot;
    const int last = step.capture == EchoSchedule::Capture::Refill ? depth_ - 1 : step.slot;

    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture t0(bindings, u_.inputTexture.unit(), in.input);
    u_.maxUV.set(in.maxU, in.maxV);
    glViewport(0, 0, size_.width, size_.height);
    for (int s = first; s <= last; ++s) {
        kit::RestoringFramebuffer fb(bindings, slots_[s].framebuffer());
        quad.draw();
    }
}

void EchoHistory::giveTo(EffectInputs& in, double now) const {
    EffectInputs::Echo echo{};
    for (int i = 0; i < EchoSchedule::kMaxSlots; ++i) {
        const int s = schedule_.slotFor(i, depth_);
        // Without slots each echo sampler still gets texture 0.
        in.give(echoSampler(i), exists() ? slots_[s].texture() : 0);
        echo.age[i] = schedule_.age(s, now);
    }
    if (!exists()) return;
    echo.count = depth_;
    in.echo = echo;
}

}  // namespace pipeline
