#include "pipeline/diagnostics/FrameTimestamps.h"

namespace diagnostics {

void FrameTimestamps::start(PerfStats& stats) {
    if (!made_) {
        glGenQueries(2 * kRingSlots, names_);
        made_ = true;
        for (bool& p : pending_) p = false;
        position_ = 0;
    }
    collect(stats);
    started_ = !pending_[position_];
    if (started_) glQueryCounter(names_[2 * position_], GL_TIMESTAMP);
}

void FrameTimestamps::end() {
    // Only a slot that took this frame's start: with every slot pending, the frame goes untimed.
    if (!made_ || !started_) return;
    started_ = false;
    glQueryCounter(names_[2 * position_ + 1], GL_TIMESTAMP);
    pending_[position_] = true;
    position_ = (position_ + 1) % kRingSlots;
}

void FrameTimestamps::collect(PerfStats& stats) {
    for (int i = 0; i < kRingSlots; ++i) {
        if (!pending_[i]) continue;
        GLint available = 0;
        glGetQueryObjectiv(names_[2 * i + 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;  // a later frame reads it
        GLuint64 t0 = 0, t1 = 0;
        glGetQueryObjectui64v(names_[2 * i], GL_QUERY_RESULT, &t0);
        glGetQueryObjectui64v(names_[2 * i + 1], GL_QUERY_RESULT, &t1);
        pending_[i] = false;
        if (t0 < t1) stats.addGpu(static_cast<double>(t1 - t0) / 1e6);  // an end not after its start is dropped
    }
}

void FrameTimestamps::release() {
    if (made_) glDeleteQueries(2 * kRingSlots, names_);
    for (GLuint& n : names_) n = 0;
    made_ = false;
    started_ = false;
    for (bool& p : pending_) p = false;
    position_ = 0;
}

int FrameTimestamps::pendingCount() const {
    int n = 0;
    for (bool p : pending_) n += p ? 1 : 0;
    return n;
}

}  // namespace diagnostics
