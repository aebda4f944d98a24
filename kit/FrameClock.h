// Per-instance frame clock: time, deltaTime and frame for every effect program.
#pragma once

#include <cstdint>

namespace kit {

enum class ClockMode { Realtime, Host };

class FrameClock {
public:
    explicit FrameClock(int64_t creationNs) : creationNs_(creationNs) {}

    // One frame's update; pure, so tests drive it with chosen times instead of sleeping.
    void update(ClockMode mode, double hostTime, int64_t nowNs);

    int frame() const { return frame_; }
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }

    // Decided once per process at the first frame: host clock when FX_DEMO_CLOCK exists.
    static ClockMode processMode();

private:
    int64_t creationNs_;
    int frame_ = 0;
    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    float lastTime_ = 0.0f;
};

}  // namespace kit
