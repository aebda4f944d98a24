// The frame clock as the aged fixture build compiles it (ZI_AGED_CLOCK): an instance made while
// ZI_AGED_CLOCK_HOURS is set starts its real-time clock that many hours back; one made while
// ZI_AGED_CLOCK_HELD is set reads the host time as its seconds since construction. The shipped build never
// reads either variable (tests/unit/test_frame_clock.cpp, and the ctest AgedClockOnlyInFixture on the
// binaries).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "kit/FrameClock.h"
#include "tests/CaseName.h"

namespace {

void setHours(const std::optional<std::string>& value) {
    if (value) {
        setenv("ZI_AGED_CLOCK_HOURS", value->c_str(), 1);
    } else {
        unsetenv("ZI_AGED_CLOCK_HOURS");
    }
}

struct AgeCase {
    std::optional<std::string> value;
    double seconds;  // the first frame's time, one second after construction
};

class AgedClock : public testing::TestWithParam<AgeCase> {
protected:
    void TearDown() override { setHours(std::nullopt); }
};

TEST_P(AgedClock, FirstFrameCountsTheAge) {
    const AgeCase& c = GetParam();
    setHours(c.value);
    const int64_t made = 5'000'000'000;
    kit::FrameClock clock(made);
    setHours(std::nullopt);  // read at construction only
    clock.update(kit::ClockMode::Realtime, 0.0, made + 1'000'000'000);
    // time wraps every 4096 s; the first deltaTime is the whole age.
    EXPECT_NEAR(clock.time(), std::fmod(c.seconds, 4096.0), 1e-3) << (c.value ? *c.value : "unset");
    EXPECT_NEAR(clock.deltaTime(), c.seconds, c.seconds * 1e-7);
    // The host clock mode does not see the age.
    kit::FrameClock host(made);
    host.update(kit::ClockMode::Host, 3.0, made + 1'000'000'000);
    EXPECT_NEAR(host.time(), 3.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Values, AgedClock,
                         testing::Values(AgeCase{std::nullopt, 1.0}, AgeCase{std::string("10"), 36001.0},
                                         AgeCase{std::string("0.5"), 1801.0}, AgeCase{std::string("240"), 864001.0},
                                         AgeCase{std::string(""), 1.0}, AgeCase{std::string("ten"), 1.0},
                                         AgeCase{std::string("-3"), 1.0}, AgeCase{std::string("nan"), 1.0},
                                         AgeCase{std::string("1e9"), 1.0}),
                         [](const testing::TestParamInfo<AgeCase>& param) {
                             return param.param.value ? "age_" + testnames::caseName(*param.param.value) : std::string("unset");
                         });

// A held instance's real-time clock reads the host time it is sent, whatever the wall clock does; the
// variable is read at construction only.
TEST(AgedClock, HeldClockReadsTheHostTime) {
    setenv("ZI_AGED_CLOCK_HELD", "1", 1);
    kit::FrameClock held(5'000'000'000);
    unsetenv("ZI_AGED_CLOCK_HELD");
    kit::FrameClock free(5'000'000'000);
    const double week = 604800.0;
    held.update(kit::ClockMode::Realtime, week, 9'000'000'000);
    free.update(kit::ClockMode::Realtime, week, 9'000'000'000);
    EXPECT_NEAR(held.time(), std::fmod(week, 4096.0), 1e-3);
    EXPECT_NEAR(free.time(), 4.0f, 1e-5f);
    held.update(kit::ClockMode::Realtime, week + 0.25, 1'000'000'000);  // the wall clock set back
    EXPECT_NEAR(held.deltaTime(), 0.25f, 1e-6f);
}

}  // namespace
