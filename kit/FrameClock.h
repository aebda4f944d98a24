// Per-instance frame clock: time, deltaTime and frame for every effect program.
#pragma once

#include <cstdint>

namespace kit {

enum class ClockMode { Realtime, Host };

class FrameClock {
public:
    // creationNs: the real-time clock when the instance was made. Only the aged fixture build (compiled
    // with ZI_AGED_CLOCK, never the shipped binary) moves it back by the age its test driver asks for.
    explicit FrameClock(int64_t creationNs);

    // One frame's update; pure, so tests drive it with chosen times instead of sleeping.
    void update(ClockMode mode, double hostTime, int64_t nowNs);

    int frame() const { return frame_; }
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }

    // Decided once per process at the first frame: host clock when FX_DEMO_CLOCK exists.
    static ClockMode processMode();

    // Nanoseconds an instance made now counts as already alive: 0 in every shipped build. The aged fixture
    // build reads ZI_AGED_CLOCK_HOURS at each construction, so a show driver can make each instance as if
    // it had been created that many hours ago.
    static int64_t startingAgeNs();

private:
    int64_t creationNs_;
    int frame_ = 0;
    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    float lastTime_ = 0.0f;
};

}  // namespace kit
