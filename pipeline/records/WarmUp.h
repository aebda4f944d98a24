// A pass with a history runs without it for the first two frames after any (re)start: its new signal is
// gated off until the counter has counted down to 0.
#pragma once

namespace pipeline {

class WarmUp {
public:
    void restart() { count_ = 2; }
    // The pass's `warm` uniform.
    float warm() const { return count_ <= 0 ? 1.0f : 0.0f; }
    // After each run of the pass.
    void countDown() {
        if (count_ > 0) --count_;
    }
    int count() const { return count_; }

private:
    int count_ = 2;
};

}  // namespace pipeline
