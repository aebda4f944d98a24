// Pairs of render targets with one selector naming the target that holds the newest result. A pass reads
// the newest and writes the older; flip() then makes the target just written the newest. N pairs share
// the selector (the physics and spring pairs flip together); PingPong is the usual single pair.
#pragma once

#include <cstddef>

#include "pipeline/RenderTarget.h"

namespace pipeline {

template <size_t N>
class PingPongSet {
public:
    RenderTarget& newest(size_t pair = 0) { return targets_[pair][selector_]; }
    const RenderTarget& newest(size_t pair = 0) const { return targets_[pair][selector_]; }
    RenderTarget& older(size_t pair = 0) { return targets_[pair][selector_ ^ 1]; }
    const RenderTarget& older(size_t pair = 0) const { return targets_[pair][selector_ ^ 1]; }
    // By position (0 or 1), whatever the selector says: creation order is by position.
    RenderTarget& at(size_t pair, int which) { return targets_[pair][which & 1]; }
    const RenderTarget& at(size_t pair, int which) const { return targets_[pair][which & 1]; }

    int selector() const { return selector_; }
    void flip() { selector_ ^= 1; }
    void resetSelector() { selector_ = 0; }

    bool complete() const {
        for (const auto& pair : targets_)
            if (!pair[0].exists() || !pair[1].exists()) return false;
        return true;
    }
    // Releases every target; the selector keeps its value.
    void release() {
        for (auto& pair : targets_) {
            pair[0].release();
            pair[1].release();
        }
    }

private:
    RenderTarget targets_[N][2];
    int selector_ = 0;
};

using PingPong = PingPongSet<1>;

}  // namespace pipeline
