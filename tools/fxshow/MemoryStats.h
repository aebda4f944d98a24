// The effect memory as a probe of the memory test effect (tests/fixtures/testfx/memory_fx.glsl) reports it:
// each frame's picture holds, as exact grey values, what the state pass remembers (its frame count and
// stateDt), the echo count, each echo's age and the red of the input each echo captured (the probe's
// inputs number the frames by their red). A window counts the frames in which the state memory did not
// advance by one frame or forgot what it had (a restart), stateDt off the host's frame step, echoes out of
// order, and the captures.
#pragma once

#include <cstddef>
#include <vector>

namespace fxshow {

struct MemoryFigures {
    size_t frames = 0;
    size_t stalls = 0;      // frames whose remembered count did not grow by one
    size_t restarts = 0;    // frames whose remembered count is not the count of frames the probe was sent
    size_t badDt = 0;       // stateDt not a number, at or below 0 or above 1/15
    size_t badEchoes = 0;   // fewer echoes than the history holds, or an age not a number, negative or
                            // younger than a newer echo's
    size_t captures = 0;    // frames whose newest echo shows a new input
    double meanDt = 0;      // seconds
    double maxDtError = 0;  // seconds: largest |stateDt - the host's frame step|
};

class MemoryWindow {
public:
    // One probe picture (RGBA32F, rows from the bottom) of `width` x `height`; `depth` echoes expected;
    // `sent` frames the probe has been sent since it was made (its memory remembers as many unless it
    // restarted); `step` the host time since its previous frame.
    void add(const std::vector<float>& rgba, size_t width, size_t height, int depth, double sent, double step);
    MemoryFigures figures() const;

private:
    MemoryFigures f_;
    double dtSum_ = 0;
    float lastFrames_ = -1;
    float lastNewest_ = -1;
};

}  // namespace fxshow
