// GPU time per frame segment, for developers: with FX_PASS_TIMES in the environment when the library is
// loaded, every segment of a frame is timed with a GL_TIME_ELAPSED query and every 30 frames one line of
// averages goes to standard error. Without it no query object is ever made and a segment costs one flag
// test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kit/GL.h"

namespace diagnostics {

constexpr int kSegmentCount = 8;  // stab, fields, hist, pre, state, main, blit, debris
constexpr int kReportFrames = 30;

class PassTimer {
public:
    using ContextKey = uintptr_t (*)();
    // `enabled` is fixed for the timer's life; report lines go to `out`; `contextKey` names the current GL
    // context (the platform's by default). No GL call.
    explicit PassTimer(bool enabled, std::FILE* out = stderr, ContextKey contextKey = nullptr);
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    bool enabled() const { return enabled_; }
    // Ends the segment that is open and starts timing segment k. Segments are contiguous, so together they
    // cover the GPU work from the first segment of the frame to its report.
    void open(int k) {
        if (enabled_) openTimed(k);
    }
    // Once per frame that opened segments, after the last one: ends it, reads this frame's times (waiting
    // for the GPU) and every 30th frame prints the averages and starts new sums.
    void report() {
        if (enabled_) reportTimed();
    }

    // An instance starts or stops rendering on the current context (its initialise and clean-up hooks,
    // with that context current). When the last one on the context whose queries the timer holds leaves,
    // the queries are deleted there: a context made later may get the same handle and must not be handed
    // names it never made. Nothing happens while the timer is off.
    void attach();
    void detach();

    bool queriesMade() const { return made_; }
    // The averages of the last line printed, per segment (ms; zero before the first line).
    const double* lastLine() const { return last_; }
    int64_t frameCount() const { return frames_; }

private:
    void openTimed(int k);
    void reportTimed();
    bool mayTimeThisFrame() const;
    uintptr_t currentContext() const;

    struct Instances {
        uintptr_t context;
        int count;
    };

    const bool enabled_;
    std::FILE* out_;
    ContextKey contextKey_;
    std::vector<Instances> instances_;  // changed by the hooks only, never in a frame
    bool made_ = false;
    GLuint names_[kSegmentCount] = {};
    // The queries belong to the context that made them: frames on another context (one that does not
    // share objects with it) are neither timed nor counted.
    uintptr_t context_ = 0;
    bool measured_[kSegmentCount] = {};
    double sums_[kSegmentCount] = {};  // ms since the last line
    double last_[kSegmentCount] = {};  // the last line's averages
    int open_ = -1;
    int64_t frames_ = 0;  // frames counted since load
    bool inFrame_ = false;     // a segment has been opened since the last report
    bool frameTimed_ = false;  // and this frame is measured
};

namespace detail {
extern PassTimer processPassTimer;
}  // namespace detail

// The process's timer: enabled when FX_PASS_TIMES existed at load, whatever its value.
inline PassTimer& passTimer() { return detail::processPassTimer; }

}  // namespace diagnostics
