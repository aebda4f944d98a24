/*
 * Times GPU work with two GL_TIME_ELAPSED queries used in turn, so one frame's result can be read
 * while the next is timed. begin and end bracket the work. latestMs reads the older query only
 * when its result is ready. finalMs waits for both queries, and each result read adds to the
 * running total and count.
 */
#include "tools/fxrender/GpuFrameTimer.h"

#include <GL/glew.h>

namespace fxrender {

bool GpuFrameTimer::create() {
    release();
    glGenQueries(2, queries_.data());
    return queries_[0] != 0;
}

void GpuFrameTimer::release() {
    if (queries_[0]) glDeleteQueries(2, queries_.data());
    queries_.fill(0);
    issued_.fill(false);
    running_ = false;
}

void GpuFrameTimer::begin() {
    if (!queries_[0] || running_) return;
    if (issued_[current_]) collect(current_);  // never reuse a query whose result was not read
    glBeginQuery(GL_TIME_ELAPSED, queries_[current_]);
    running_ = true;
}

void GpuFrameTimer::end() {
    if (!running_) return;
    glEndQuery(GL_TIME_ELAPSED);
    running_ = false;
    issued_[current_] = true;
    // After the flip, the next begin uses the other query and current_ names the older one.
    current_ ^= 1;
}

double GpuFrameTimer::latestMs() {
    // The query issued before the last one has had a whole frame to finish.
    const size_t older = current_;
    if (issued_[older]) {
        GLint available = 0;
        glGetQueryObjectiv(queries_[older], GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) collect(older);
    }
    return latest_;
}

double GpuFrameTimer::finalMs() {
    const size_t last = current_ ^ 1;
    if (issued_[current_]) collect(current_);
    if (issued_[last]) collect(last);
    return latest_;
}

void GpuFrameTimer::collect(size_t slot) {
    GLuint64 ns = 0;
    glGetQueryObjectui64v(queries_[slot], GL_QUERY_RESULT, &ns);
    // Nanoseconds to milliseconds.
    latest_ = double(ns) * 1e-6;
    total_ += latest_;
    ++count_;
    issued_[slot] = false;
}

}  // namespace fxrender
