// A phase integrates its speed parameter: turning the knob changes the rate, never the position; it wraps to
// its period and keeps its resolution after days of frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/Phases.h"

namespace {

TEST(Phases, TurningTheSpeedNeverJumps) {
    framework::Phases phases;
    phases.add(7, 1, 1.0);
    float values[2] = {0.0f, 0.5f};
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 60; ++i) phases.advance(dt, values, 2);
    EXPECT_NEAR(phases.value(0), 0.5, 1e-9);
    // The knob from 0.5 to 3 turns per second: the next frame moves by 3 * dt from where it was.
    const double before = phases.value(0);
    values[1] = 3.0f;
    phases.advance(dt, values, 2);
    EXPECT_NEAR(phases.value(0), before + 3.0 * dt, 1e-9);
    EXPECT_EQ(phases.handle(0), 7);
}

TEST(Phases, WrapsBothWaysAndSkipsWhatIsNotANumber) {
    framework::Phases phases;
    phases.add(0, 0, 2.0);
    float speed[1] = {-1.0f};
    phases.advance(0.5, speed, 1);
    EXPECT_NEAR(phases.value(0), 1.5, 1e-12);
    speed[0] = 3.0f;
    phases.advance(1.0, speed, 1);
    EXPECT_NEAR(phases.value(0), 0.5, 1e-12);
    speed[0] = std::numeric_limits<float>::infinity();
    phases.advance(1.0, speed, 1);
    phases.advance(std::nan(""), speed, 1);
    EXPECT_NEAR(phases.value(0), 0.5, 1e-12);
    speed[0] = 3.0e38f;  // a huge knob value stays inside the period
    phases.advance(1.0, speed, 1);
    EXPECT_GE(phases.value(0), 0.0);
    EXPECT_LT(phases.value(0), 2.0);
}

// A week at 60 frames per second with a slow knob: the phase is as exact as a short run's, where a float
// sum would have lost the step long before.
TEST(Phases, KeepsResolutionOverAWeek) {
    framework::Phases phases;
    phases.add(0, 0, 1.0);
    float speed[1] = {0.01f};
    const double dt = 1.0 / 60.0;
    const long frames = 7L * 24 * 3600 * 60;
    for (long i = 0; i < frames; ++i) phases.advance(dt, speed, 1);
    const double exact = std::fmod(static_cast<double>(speed[0]) * dt * static_cast<double>(frames), 1.0);
    EXPECT_NEAR(phases.value(0), exact, 1e-6);
    const double before = phases.value(0);
    phases.advance(dt, speed, 1);
    EXPECT_NEAR(std::fmod(phases.value(0) - before + 1.0, 1.0), speed[0] * dt, 1e-9);
}

}  // namespace
