// The performance log of one effect instance: while the switch is on, the CPU time of each frame (monotonic
// clock) and its GPU time (timestamp ring) are gathered, and every five seconds one line is appended to
// perf.log in the product folder. The folder is never created: no folder, no line.
#pragma once

#include <string>

#include "pipeline/diagnostics/FrameTimestamps.h"
#include "pipeline/diagnostics/PerfStats.h"
#include "pipeline/diagnostics/PerfSwitch.h"

namespace diagnostics {

constexpr double kReportPeriod = 5.0;  // s between lines of one instance

class PerfLog {
public:
    // The process's switch and this instance's own timestamp ring unless given. No GL call.
    explicit PerfLog(PerfSwitch& perfSwitch = processPerfSwitch(), FrameTimestamps* gpu = nullptr)
        : switch_(perfSwitch), gpu_(gpu ? *gpu : ownGpu_) {}
    PerfLog(const PerfLog&) = delete;
    PerfLog& operator=(const PerfLog&) = delete;

    // Right after the host viewport is known: looks at the switch when due, and when logging, starts the
    // frame's CPU and GPU timing.
    void frameStart();
    // The frame's last step, with the host viewport size and the render scale: ends the timing and writes
    // the line when it is due.
    void frameEnd(int viewportWidth, int viewportHeight, float renderScale);
    // Clean-up hook: deletes the timestamp queries.
    void release() { gpu_.release(); }

    bool logging() const { return on_; }
    const std::string& folder() const { return folder_; }
    const PerfStats& stats() const { return stats_; }

private:
    void restart(double now);
    void writeLine(double now, int width, int height, float renderScale);

    PerfSwitch& switch_;
    FrameTimestamps ownGpu_;
    FrameTimestamps& gpu_;
    bool on_ = false;
    double nextCheck_ = 0.0;  // 0: the first frame looks at the switch
    double nextReport_ = 0.0;
    double intervalStart_ = 0.0;
    double frameStart_ = 0.0;
    PerfStats stats_;
    std::string folder_;
    std::string path_;  // reused for folder + perf.log
};

}  // namespace diagnostics
