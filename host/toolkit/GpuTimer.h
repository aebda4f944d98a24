// One GL elapsed-time query: begin, end, then read the GPU time in milliseconds (waits for the result, or
// ask ready() first). Construction and destruction make no GL call. The one GPU timer of the tools:
// fxbench times passes with it, GpuFrameTimer times whole frames with two.
#pragma once

#include <GL/glew.h>

namespace toolkit {

class GpuTimer {
public:
    GpuTimer() = default;
    GpuTimer(const GpuTimer&) = delete;
    GpuTimer& operator=(const GpuTimer&) = delete;

    bool create();
    void release();
    void begin() const { glBeginQuery(GL_TIME_ELAPSED, query_); }
    void end() const { glEndQuery(GL_TIME_ELAPSED); }
    // True once the result can be read without waiting.
    bool ready() const;
    double milliseconds() const;
    bool created() const { return query_ != 0; }

private:
    GLuint query_ = 0;
};

}  // namespace toolkit
