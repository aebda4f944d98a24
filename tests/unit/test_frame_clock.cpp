#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "kit/FrameClock.h"

using kit::ClockMode;
using kit::FrameClock;

namespace {

struct HostCase {
    const char* what;
    double first, second;
    float time2, delta2;
};

class HostClock : public testing::TestWithParam<HostCase> {};

TEST_P(HostClock, SecondFrame) {
    const HostCase& c = GetParam();
    FrameClock clock(0);
    clock.update(ClockMode::Host, c.first, 0);
    clock.update(ClockMode::Host, c.second, 0);
    EXPECT_EQ(clock.frame(), 2);
    EXPECT_NEAR(clock.time(), c.time2, 1e-3f) << c.what;
    EXPECT_NEAR(clock.deltaTime(), c.delta2, 1e-5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostClock,
    testing::Values(HostCase{"step clamped to 0.25", 10.0, 10.5, 10.5f, 0.25f},
                    HostCase{"small step passes", 10.0, 10.1, 10.1f, 0.1f},
                    HostCase{"wrap at 4096 s gives no step", 4095.99, 4096.01, 0.01f, 0.0f},
                    HostCase{"host going back gives no step", 20.0, 19.0, 19.0f, 0.0f},
                    HostCase{"host standing still", 7.0, 7.0, 7.0f, 0.0f}));

TEST(FrameClock, HostThatNeverSendsTimeStaysAtZeroWhileFramesCount) {
    FrameClock clock(0);
    for (int i = 0; i < 5; ++i) clock.update(ClockMode::Host, 0.0, 1000000000LL * i);
    EXPECT_EQ(clock.frame(), 5);
    EXPECT_EQ(clock.time(), 0.0f);
    EXPECT_EQ(clock.deltaTime(), 0.0f);
}

TEST(FrameClock, NotANumberHostTimeHoldsTheClock) {
    FrameClock clock(0);
    clock.update(ClockMode::Host, 3.0, 0);
    clock.update(ClockMode::Host, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_FLOAT_EQ(clock.time(), 3.0f);
    EXPECT_EQ(clock.deltaTime(), 0.0f);
    clock.update(ClockMode::Host, 3.1, 0);
    EXPECT_NEAR(clock.deltaTime(), 0.1f, 1e-5f);
}

TEST(FrameClock, RealtimeFirstFrameIsTimeSinceCreation) {
    const int64_t created = 1'700'000'000'000'000'000LL;
    FrameClock clock(created);
    clock.update(ClockMode::Realtime, 99.0, created + 2'500'000'000LL);
    EXPECT_EQ(clock.frame(), 1);
    EXPECT_FLOAT_EQ(clock.time(), 2.5f);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 2.5f);
    clock.update(ClockMode::Realtime, 99.0, created + 3'000'000'000LL);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.5f);
}

TEST(FrameClock, RealtimeClockSetBackShowsNegativeStep) {
    FrameClock clock(0);
    clock.update(ClockMode::Realtime, 0.0, 5'000'000'000LL);
    clock.update(ClockMode::Realtime, 0.0, 4'000'000'000LL);
    EXPECT_FLOAT_EQ(clock.time(), 4.0f);
    EXPECT_FLOAT_EQ(clock.deltaTime(), -1.0f);
}

}  // namespace

#ifndef _WIN32
// Only the aged fixture build starts an instance's clock hours back; this build ignores the variable.
TEST(FrameClock, ShippedBuildIgnoresTheAgedClockVariable) {
    setenv("ZI_AGED_CLOCK_HOURS", "10", 1);
    EXPECT_EQ(FrameClock::startingAgeNs(), 0);
    FrameClock clock(1000);
    unsetenv("ZI_AGED_CLOCK_HOURS");
    clock.update(ClockMode::Realtime, 0.0, 1000 + 2'000'000'000);
    EXPECT_NEAR(clock.time(), 2.0f, 1e-5f);
}
#endif
