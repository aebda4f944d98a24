/*
 * Tests kit::FrameClock. Each update gets a mode, a host time in seconds and a timestamp in
 * nanoseconds, and the clock then reports a frame count, a time in [0, 4096) and a delta. In Host
 * mode the time is the host value wrapped to the period. There the delta is the forward step
 * capped at 0.25 s, and it is 0 when the host goes back, stands still, wraps or sends a non-finite
 * value. In Realtime mode the time is the nanoseconds since construction, wrapped the same way,
 * and the delta is the exact signed difference, even across a wrap. frameUniform turns the 64-bit
 * frame count into the shader's int.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "kit/FrameClock.h"
#include "tests/CaseName.h"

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

// For example, 10.0 to 10.5 is a step of 0.5 that is capped to 0.25, while the time still reads
// 10.5. 4095.99 to 4096.01 wraps to 0.01 with no step.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostClock,
    testing::Values(HostCase{"step clamped to 0.25", 10.0, 10.5, 10.5f, 0.25f},
                    HostCase{"small step passes", 10.0, 10.1, 10.1f, 0.1f},
                    HostCase{"wrap at 4096 s gives no step", 4095.99, 4096.01, 0.01f, 0.0f},
                    HostCase{"host going back gives no step", 20.0, 19.0, 19.0f, 0.0f},
                    HostCase{"host standing still", 7.0, 7.0, 7.0f, 0.0f}),
    testnames::ByWhat());

// The timestamp advances by one second per frame here but has no effect in Host mode: only the
// host value moves time.
TEST(FrameClock, HostThatNeverSendsTimeStaysAtZeroWhileFramesCount) {
    FrameClock clock(0);
    for (int i = 0; i < 5; ++i) clock.update(ClockMode::Host, 0.0, 1000000000LL * i);
    EXPECT_EQ(clock.frame(), 5);
    EXPECT_EQ(clock.time(), 0.0f);
    EXPECT_EQ(clock.deltaTime(), 0.0f);
}

// After the bad value the clock keeps 3.0, so the next good time, 3.1, is measured from it and
// gives a delta of 0.1. The frame count still advances on the bad frame.
TEST(FrameClock, HostTimeThatIsNotAFiniteNumberHoldsTheClock) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        FrameClock clock(0);
        clock.update(ClockMode::Host, 3.0, 0);
        clock.update(ClockMode::Host, bad, 0);
        EXPECT_FLOAT_EQ(clock.time(), 3.0f) << bad;
        EXPECT_EQ(clock.deltaTime(), 0.0f) << bad;
        EXPECT_EQ(clock.frame(), 2);
        clock.update(ClockMode::Host, 3.1, 0);
        EXPECT_NEAR(clock.deltaTime(), 0.1f, 1e-5f) << bad;
        // Held from the first frame on: time stays where it starts.
        FrameClock fresh(0);
        fresh.update(ClockMode::Host, bad, 0);
        EXPECT_EQ(fresh.time(), 0.0f) << bad;
        EXPECT_EQ(fresh.deltaTime(), 0.0f) << bad;
    }
}

// The remainder is floored, so any finite host time, negative ones too, gives a time in [0, 4096).
TEST(FrameClock, NegativeHostTimeCountsBackFromThePeriodsEnd) {
    // The time is host minus floor(host / 4096) periods: -4097.5 + 2 * 4096 = 4094.5, and -1e12 -
    // 0.5 lands on 4095.5. A value that would sit at the top of the period, such as -1e-300, reads
    // as 0.
    const struct {
        double host;
        float time;
    } cases[] = {{-1.0, 4095.0f}, {-0.25, 4095.75f}, {-4096.0, 0.0f}, {-4097.5, 4094.5f}, {-1e-300, 0.0f},
                 {-1e12 - 0.5, 4095.5f}, {8192.5, 0.5f}};
    for (const auto& c : cases) {
        FrameClock clock(0);
        clock.update(ClockMode::Host, c.host, 0);
        EXPECT_GE(clock.time(), 0.0f) << c.host;
        EXPECT_LT(clock.time(), 4096.0f) << c.host;
        EXPECT_NEAR(clock.time(), c.time, 1e-3f) << c.host;
    }
    // Going forwards through zero steps on as anywhere else.
    FrameClock clock(0);
    // -0.01 maps to 4095.99; the next host time, 0.01, reads as 0.01.
    clock.update(ClockMode::Host, -0.01, 0);
    clock.update(ClockMode::Host, 0.01, 0);
    EXPECT_NEAR(clock.time(), 0.01f, 1e-6f);
}

// The shaders' int `frame` counts modulo 2^31: defined and never negative at any age.
TEST(FrameClock, FrameUniformNeverOverflows) {
    // The uniform keeps the low 31 bits: 2^31 gives 0, 2^40 + 3 gives 3, and all ones gives
    // 2147483647. frames() keeps the full unsigned count.
    const struct {
        uint64_t frames;
        int uniform;
    } cases[] = {{1, 1}, {2147483647u, 2147483647}, {2147483648u, 0}, {2147483653u, 5}, {(1ull << 40) + 3, 3},
                 {~0ull, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(FrameClock::frameUniform(c.frames), c.uniform) << c.frames;
    FrameClock clock(0);
    for (int i = 0; i < 3; ++i) clock.update(ClockMode::Host, 0.0, 0);
    EXPECT_EQ(clock.frames(), 3u);
    EXPECT_EQ(clock.frame(), 3);
}

// The host value 99 is ignored in Realtime mode. The first frame's time and delta are both
// (created + 2.5e9 - created) / 1e9 = 2.5 s, and the next frame gives a delta of 0.5.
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

// Unlike Host mode, a realtime step backwards is neither capped nor zeroed: 5 s to 4 s gives a
// delta of -1.
TEST(FrameClock, RealtimeClockSetBackShowsNegativeStep) {
    FrameClock clock(0);
    clock.update(ClockMode::Realtime, 0.0, 5'000'000'000LL);
    clock.update(ClockMode::Realtime, 0.0, 4'000'000'000LL);
    EXPECT_FLOAT_EQ(clock.time(), 4.0f);
    EXPECT_FLOAT_EQ(clock.deltaTime(), -1.0f);
}

// 4095.99 s to 4096.005 s gives a time of 0.005 and a delta of exactly 0.015, because the delta is
// taken from the timestamps and not from the wrapped times.
TEST(FrameClock, RealtimeWrapsEvery4096SecondsWithAnExactStep) {
    FrameClock clock(0);
    clock.update(ClockMode::Realtime, 0.0, 4'095'990'000'000LL);
    EXPECT_NEAR(clock.time(), 4095.99f, 1e-3f);
    clock.update(ClockMode::Realtime, 0.0, 4'096'005'000'000LL);
    EXPECT_NEAR(clock.time(), 0.005f, 1e-6f);
    EXPECT_NEAR(clock.deltaTime(), 0.015f, 1e-7f);
    // A second just below the period rounds to 4096.0f; it reads as the wrap instead.
    clock.update(ClockMode::Realtime, 0.0, 4'095'999'990'000LL);
    EXPECT_LT(clock.time(), 4096.0f);
    // 3 * 4096 - 1e-5 wraps to 4095.99999, which becomes 4096.0f as a float; Host mode also reads
    // that as the wrap.
    clock.update(ClockMode::Host, 4096.0 * 3 - 1e-5, 0);
    EXPECT_LT(clock.time(), 4096.0f);
}

// At any age, in both modes: every step of time within 0.25 ms of the frame step (no frame repeats or
// skips a time at 240 frames per second) and deltaTime exact, across the wrap too.
struct AgeCase {
    const char* what;
    ClockMode mode;
    double seconds;  // host time, or seconds since construction
    double fps;
};

class ClockResolution : public testing::TestWithParam<AgeCase> {};

TEST_P(ClockResolution, StepsAndDeltasStayExact) {
    const AgeCase& c = GetParam();
    FrameClock clock(0);
    const double step = 1.0 / c.fps;
    // at(k) passes the same instant both as host seconds and as rounded nanoseconds, so one lambda
    // drives either mode.
    auto at = [&](int k) {
        const double s = c.seconds + k * step;
        clock.update(c.mode, s, static_cast<int64_t>(std::llround(s * 1e9)));
    };
    // The extra frame before the loop sets the baseline, so that frame 0's step is measured too.
    at(-1);
    float last = clock.time();
    for (int k = 0; k < 480; ++k) {
        at(k);
        float d = clock.time() - last;
        // A drop of more than half the period can only be a wrap, so the period is added back
        // before comparing with the frame step.
        const bool wrapped = d < -2048.0f;
        if (wrapped) d += 4096.0f;
        EXPECT_NEAR(d, step, 0.25e-3) << c.what << ", frame " << k;
        // At the wrap, Host mode's delta is 0 while Realtime's stays the full step.
        const double expected = c.mode == ClockMode::Host && wrapped ? 0.0 : step;
        EXPECT_NEAR(clock.deltaTime(), expected, 1e-6) << c.what << ", frame " << k;
        EXPECT_GE(clock.time(), 0.0f);
        EXPECT_LT(clock.time(), 4096.0f);
        last = clock.time();
    }
}

// The ages run from a minute to about a week; 4096 * 148 - 1 s is 606207 s, just before a wrap, at
// 60 fps.
INSTANTIATE_TEST_SUITE_P(
    Ages, ClockResolution,
    testing::Values(AgeCase{"real-time, a minute", ClockMode::Realtime, 60.0, 240.0},
                    AgeCase{"real-time, 2 hours", ClockMode::Realtime, 7200.0, 240.0},
                    AgeCase{"real-time, 24 hours", ClockMode::Realtime, 86400.0, 144.0},
                    AgeCase{"real-time, 7 days", ClockMode::Realtime, 604800.0, 240.0},
                    AgeCase{"real-time, across a wrap", ClockMode::Realtime, 4096.0 * 100 - 1.0, 240.0},
                    AgeCase{"host, below the wrap", ClockMode::Host, 4094.5, 240.0},
                    AgeCase{"host, 7 days across a wrap", ClockMode::Host, 4096.0 * 148 - 1.0, 60.0}),
    testnames::ByWhat());

}  // namespace

#ifndef _WIN32
// Only the aged fixture build starts an instance's clock hours back; this build ignores the variable.
TEST(FrameClock, ShippedBuildIgnoresTheAgedClockVariable) {
    // setenv and unsetenv are POSIX, which is why the test is left out on Windows. With the
    // variable set to 10 hours the starting age is still 0, so time counts from construction: 2 s
    // after it, the clock reads 2.0.
    setenv("ZI_AGED_CLOCK_HOURS", "10", 1);
    EXPECT_EQ(FrameClock::startingAgeNs(), 0);
    FrameClock clock(1000);
    unsetenv("ZI_AGED_CLOCK_HOURS");
    clock.update(ClockMode::Realtime, 0.0, 1000 + 2'000'000'000);
    EXPECT_NEAR(clock.time(), 2.0f, 1e-5f);
}
#endif
