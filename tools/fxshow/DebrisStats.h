// Debris as a probe instance draws it: the probe keys a moving disc (Scope "Person", transparent
// background), so whatever is drawn away from the disc is debris. Share: the mean alpha there per frame;
// flicker: the mean change of that alpha from one frame to the next.
#pragma once

#include <cstddef>
#include <vector>

namespace fxshow {

struct DebrisFigures {
    size_t frames = 0;
    double share = 0;    // mean alpha away from the subject, 0..1
    double flicker = 0;  // mean |alpha change| away from the subject per frame, 0..1
};

class DebrisWindow {
public:
    // The disc's centre and radius in pixels; pixels within radius + margin count as the subject.
    void add(const std::vector<float>& rgba, size_t width, size_t height, double cx, double cy, double keepOut);
    DebrisFigures figures() const;

private:
    std::vector<float> previous_;
    size_t frames_ = 0;
    size_t flickerFrames_ = 0;
    double share_ = 0, flicker_ = 0;
};

}  // namespace fxshow
