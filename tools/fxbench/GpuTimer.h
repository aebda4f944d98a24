// One GL elapsed-time query: begin, end, then read the GPU time in milliseconds (waits for the result).
// Construction and destruction make no GL call.
#pragma once

#include "kit/GL.h"

namespace fxbench {

class GpuTimer {
public:
    GpuTimer() = default;
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    bool create();
    void release();
    void begin() const { glBeginQuery(GL_TIME_ELAPSED, query_); }
    void end() const { glEndQuery(GL_TIME_ELAPSED); }
    double milliseconds() const;

private:
    GLuint query_ = 0;
};

}  // namespace fxbench
