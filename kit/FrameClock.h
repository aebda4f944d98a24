// Per-instance frame clock: time, deltaTime and frame for every effect program.
#pragma once

#include <cstdint>

namespace kit {

enum class ClockMode { Realtime, Host };

class FrameClock {
public:
    // `time` counts seconds modulo this period in both modes, so its float keeps 2^-12 s (a quarter of a
    // millisecond) or better at any age; a power of two, so loops of 1, 2, 4 ... 4096 s close across it.
    static constexpr double kPeriod = 4096.0;

    // creationNs: the real-time clock when the instance was made. Only the aged fixture build (compiled
    // with ZI_AGED_CLOCK, never the shipped binary) moves it back by the age its test driver asks for.
    explicit FrameClock(int64_t creationNs);

    // One frame's update; pure, so tests drive it with chosen times instead of sleeping.
    void update(ClockMode mode, double hostTime, int64_t nowNs);

    // Frames so far, the first is 1, modulo 2^31: the shaders' int `frame` never goes negative, and after
    // 2^31 - 1 frames (103 days at 240 frames a second) it starts again from 0.
    int frame() const { return frameUniform(frames_); }
    uint64_t frames() const { return frames_; }     // frames so far, never wrapping
    static int frameUniform(uint64_t frames) { return static_cast<int>(frames & 0x7fffffffu); }
    // Seconds in [0, kPeriod) in both modes: the remainder is floored, so a negative host time counts back
    // from the period's end (-1 s is 4095 s). A host time that is not a finite number holds the clock.
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }  // from the unrounded seconds, exact across the wrap

    // Decided once per process at the first frame: host clock when FX_DEMO_CLOCK exists.
    static ClockMode processMode();

    // Nanoseconds an instance made now counts as already alive: 0 in every shipped build. The aged fixture
    // build reads ZI_AGED_CLOCK_HOURS at each construction, so a show driver can make each instance as if
    // it had been created that many hours ago.
    static int64_t startingAgeNs();
    // False in every shipped build. The aged fixture build reads ZI_AGED_CLOCK_HELD at each construction:
    // such an instance's real-time clock reads the host time as its seconds since construction, so a show
    // driver can hold it at exact times of any age.
    static bool startsHeld();

private:
    int64_t creationNs_;
    bool held_ = false;
    uint64_t frames_ = 0;
    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    // The previous frame's seconds before rounding to float: the host time modulo kPeriod in the host clock
    // mode, the seconds since construction in the real-time mode.
    double last_ = 0.0;
};

}  // namespace kit
