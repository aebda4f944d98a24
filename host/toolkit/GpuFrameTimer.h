// The plug-in's own GPU time per frame: an elapsed-time query around each call of code 17. Results are
// read one frame late (two queries take turns) so measuring never waits for the GPU.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/toolkit/GpuTimer.h"

namespace toolkit {

class GpuFrameTimer {
public:
    GpuFrameTimer() = default;
    ~GpuFrameTimer() { release(); }
    GpuFrameTimer(const GpuFrameTimer&) = delete;
    GpuFrameTimer& operator=(const GpuFrameTimer&) = delete;

    bool create();
    void release();
    void begin();
    void end();
    // The newest finished measurement in milliseconds; negative while there is none yet.
    double latestMs();
    // Waits for the last measurement (at the end of a run).
    double finalMs();
    // Every measurement collected so far, added up, and their number.
    double totalMs() const { return total_; }
    uint32_t count() const { return count_; }

private:
    std::array<GpuTimer, 2> queries_;
    size_t current_ = 0;
    bool running_ = false;
    std::array<bool, 2> issued_{};
    double latest_ = -1.0;
    double total_ = 0.0;
    uint32_t count_ = 0;
    void collect(size_t slot);
};

}  // namespace toolkit
