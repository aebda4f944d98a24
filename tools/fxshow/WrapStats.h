// The wrap probe's measure: pictures drawn at a steady frame rate on both sides of a wrap of the 4096 s
// period of `time`. The change of a picture is the mean absolute difference from the picture before it over
// every pixel and channel (premultiplied, 0..1); the changes before the wrap set the scale, and the largest
// change of the pictures from the one that straddles the wrap on is measured against the largest of them.
// A function of time that jumps where time wraps (a noise offset falling from 409.6 to 0) shows as a change
// many times any before it; one that carries on shows as one more ordinary frame.
#pragma once

#include <cstddef>
#include <vector>

namespace fxshow {

struct WrapFigures {
    size_t before = 0;         // changes between pictures both drawn before the wrap
    size_t across = 0;         // changes into pictures drawn at or past the wrap
    double largestBefore = 0;  // mean channel difference, 0..1
    double largestAcross = 0;
    // largestAcross over largestBefore; a scene that stands still before the wrap counts its changes
    // against 1e-6 instead (a ten-thousandth of an 8-bit step on average, a few steps over a few pixels).
    double ratio() const;
};

class WrapWindow {
public:
    // One picture (RGBA32F) and whether it was drawn at or past the wrap. Pictures of another size than the
    // first are not counted.
    void add(const std::vector<float>& rgba, bool pastWrap);
    const WrapFigures& figures() const { return figures_; }

private:
    std::vector<float> last_;
    WrapFigures figures_;
};

}  // namespace fxshow
