#include "host/toolkit/GpuFrameTimer.h"

namespace toolkit {

bool GpuFrameTimer::create() {
    release();
    return queries_[0].create() && queries_[1].create();
}

void GpuFrameTimer::release() {
    queries_[0].release();
    queries_[1].release();
    issued_.fill(false);
    running_ = false;
}

void GpuFrameTimer::begin() {
    if (!queries_[0].created() || running_) return;
    if (issued_[current_]) collect(current_);  // never reuse a query whose result was not read
    queries_[current_].begin();
    running_ = true;
}

void GpuFrameTimer::end() {
    if (!running_) return;
    queries_[current_].end();
    running_ = false;
    issued_[current_] = true;
    current_ ^= 1;
}

double GpuFrameTimer::latestMs() {
    // The query issued before the last one has had a whole frame to finish.
    const size_t older = current_;
    if (issued_[older] && queries_[older].ready()) collect(older);
    return latest_;
}

double GpuFrameTimer::finalMs() {
    const size_t last = current_ ^ 1;
    if (issued_[current_]) collect(current_);
    if (issued_[last]) collect(last);
    return latest_;
}

void GpuFrameTimer::collect(size_t slot) {
    latest_ = queries_[slot].milliseconds();
    total_ += latest_;
    ++count_;
    issued_[slot] = false;
}

}  // namespace toolkit
