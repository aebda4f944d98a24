// The GPU side of the performance log: a GL_TIMESTAMP at the start and at the end of each frame, in a ring
// of four frames, read when the GPU has them (up to four frames later) and never waited for.
#pragma once

#include "pipeline/diagnostics/PerfStats.h"
#include "kit/GL.h"

namespace diagnostics {

constexpr int kRingSlots = 4;

class FrameTimestamps {
public:
    FrameTimestamps() = default;
    virtual ~FrameTimestamps() = default;
    FrameTimestamps(const FrameTimestamps&) = delete;
    FrameTimestamps& operator=(const FrameTimestamps&) = delete;

    // At the frame's start: makes the queries on first use, adds every finished frame's GPU time to
    // `stats`, and records the start timestamp when the current slot is free.
    virtual void start(PerfStats& stats);
    // At the frame's end: records the end timestamp and moves on, when the slot took a start.
    virtual void end();
    // Clean-up hook only: deletes the queries; the next logged frame makes new ones.
    virtual void release();

    bool made() const { return made_; }
    int pendingCount() const;

private:
    void collect(PerfStats& stats);

    bool made_ = false;
    GLuint names_[2 * kRingSlots] = {};  // slot i: 2i at the frame's start, 2i + 1 at its end
    bool pending_[kRingSlots] = {};
    bool started_ = false;  // the current slot took a start timestamp this frame
    int position_ = 0;
};

}  // namespace diagnostics
