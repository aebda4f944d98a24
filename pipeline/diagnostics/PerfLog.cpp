/*
 * Drives one instance's performance log frame by frame. frameStart polls the shared switch at most
 * every kSwitchPeriod seconds, starts a fresh interval when logging turns on, and begins CPU and
 * GPU timing. frameEnd must follow it: it adds the frame's CPU milliseconds and writes a line once
 * kReportPeriod has passed.
 */
#include "pipeline/diagnostics/PerfLog.h"

#include <cstdio>

namespace diagnostics {

void PerfLog::frameStart() {
    const double now = switch_.system().now();
    // A next check more than kClockWentBack ahead means the clock went back; checking now keeps
    // the schedule from stalling.
    if (now >= nextCheck_ || nextCheck_ > now + kClockWentBack) {
        nextCheck_ = now + kSwitchPeriod;
        switch_.examine(now, folder_);
        if (!switch_.on()) {
            on_ = false;  // the unfinished interval is dropped
            return;
        }
        if (!on_) {
            // Turning on starts a new interval with empty stats, so no frame from before logging
            // is counted.
            restart(now);
            on_ = true;
        }
    } else if (!on_) {
        return;
    }
    frameStart_ = now;
    gpu_.start(stats_);
}

void PerfLog::frameEnd(int viewportWidth, int viewportHeight, float renderScale) {
    if (!on_) return;
    const double now = switch_.system().now();
    gpu_.end();
    // Seconds are turned into milliseconds: e.g. 0.0042 s becomes 4.2 ms.
    stats_.addCpu((now - frameStart_) * 1000.0);
    if (nextReport_ > now + kClockWentBack) {
        restart(now);  // the clock went back: a new interval rather than none for a long time
        return;
    }
    if (now < nextReport_) return;
    writeLine(now, viewportWidth, viewportHeight, renderScale);
    restart(now);
}

void PerfLog::restart(double now) {
    nextReport_ = now + kReportPeriod;
    intervalStart_ = now;
    stats_.reset();
}

void PerfLog::writeLine(double now, int width, int height, float renderScale) {
    if (folder_.empty()) return;
    path_.assign(folder_).append(kLogName);
    PerfSystem& system = switch_.system();
    char time[32];
    system.localTime(time, sizeof time);
    char name[kNameBytes + 1];
    system.pluginName(name);
    PerfLineValues v;
    v.time = time;
    v.name = name;
    v.width = width;
    v.height = height;
    v.renderScale = renderScale;
    v.seconds = now - intervalStart_;
    char line[256];
    const size_t length = formatPerfLine(line, sizeof line, v, stats_);
    if (length == 0) return;
    std::FILE* file = system.openForAppend(path_);
    if (!file) return;  // no folder: no line
    std::fwrite(line, 1, length, file);
    std::fclose(file);
}

}  // namespace diagnostics
