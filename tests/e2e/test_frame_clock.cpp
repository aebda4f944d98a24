// The frame clock, observed through ZizTestFx. The clock mode is decided once per process at
// the first frame, so every case runs in a child process of this test binary with its own environment.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "tests/e2e/TestFx.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const std::vector<e2e::EnvChange> kHostClock = {{"FX_DEMO_CLOCK", std::string("1")}};
const std::vector<e2e::EnvChange> kRealClock = {{"FX_DEMO_CLOCK", std::nullopt}};

class ClockChild : public e2e::GLTest {
protected:
    void SetUp() override {
        if (!e2e::inChild()) GTEST_SKIP() << "runs in a child process of its FrameClock test";
        e2e::GLTest::SetUp();
    }
};

// Host clock: times 10.0 then 10.5 give a second frame with deltaTime 0.25, not 0.5.
TEST_F(ClockChild, HostTimeStepIsClamped) {
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    e2e::ClockReading r = rig.frameAt(10.0);
    EXPECT_NEAR(r.time, 10.0f, 1e-3f);
    EXPECT_NEAR(r.fractTime, 0.0f, 1e-5f);
    EXPECT_NEAR(r.deltaTime, 0.25f, 1e-6f) << "the first step, 10 s from 0, is clamped too";
    EXPECT_NEAR(r.frame, 1.0f, 1e-3f);
    r = rig.frameAt(10.5);
    EXPECT_NEAR(r.time, 10.5f, 1e-3f);
    EXPECT_NEAR(r.fractTime, 0.5f, 1e-5f);
    EXPECT_NEAR(r.deltaTime, 0.25f, 1e-6f);
    EXPECT_NEAR(r.frame, 2.0f, 1e-3f);
    // Steps within the clamp pass unchanged; a host that stands still or goes back gives 0.
    r = rig.frameAt(10.6);
    EXPECT_NEAR(r.deltaTime, 0.1f, 1e-5f);
    r = rig.frameAt(10.6);
    EXPECT_EQ(r.deltaTime, 0.0f);
    r = rig.frameAt(9.0);
    EXPECT_NEAR(r.time, 9.0f, 1e-3f);
    EXPECT_EQ(r.deltaTime, 0.0f);
    EXPECT_NEAR(r.frame, 5.0f, 1e-3f);
}

// Host clock: the time is taken modulo 4096 s; the wrap gives deltaTime 0.
TEST_F(ClockChild, HostTimeWrapsAt4096) {
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    e2e::ClockReading r = rig.frameAt(4095.9);
    EXPECT_NEAR(r.time, 4095.9f, 2e-3f);
    r = rig.frameAt(4096.1);
    EXPECT_NEAR(r.time, 0.1f, 1e-3f);
    EXPECT_NEAR(r.fractTime, 0.1f, 1e-4f);
    EXPECT_EQ(r.deltaTime, 0.0f);
    r = rig.frameAt(4096.2);
    EXPECT_NEAR(r.deltaTime, 0.1f, 1e-4f);
}

// Host clock with a host that never sends its time: time and deltaTime stay 0 while frame counts.
TEST_F(ClockChild, WithoutHostTimeNothingMoves) {
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    for (int f = 1; f <= 3; ++f) {
        const e2e::ClockReading r = rig.frame();
        EXPECT_EQ(r.time, 0.0f);
        EXPECT_EQ(r.deltaTime, 0.0f);
        EXPECT_NEAR(r.frame, static_cast<float>(f), 1e-3f);
    }
}

// Real-time clock: the first frame's time and deltaTime are the seconds since the instance was created;
// the host's time is ignored.
TEST_F(ClockChild, RealTimeSinceCreation) {
    e2e::TestFxRig rig;
    const Clock::time_point t0 = Clock::now();
    ASSERT_TRUE(rig.start());
    const Clock::time_point t1 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Clock::time_point t2 = Clock::now();
    e2e::ClockReading r = rig.frameAt(1000.0);
    const Clock::time_point t3 = Clock::now();
    const double slack = 0.005;
    EXPECT_GE(r.time, seconds(t1, t2) - slack);
    EXPECT_LE(r.time, seconds(t0, t3) + slack);
    EXPECT_NEAR(r.deltaTime, r.time, 1e-4f) << "the first delta is the whole time since construction";
    const float first = r.time;

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Clock::time_point t4 = Clock::now();
    r = rig.frameAt(2000.0);
    const Clock::time_point t5 = Clock::now();
    EXPECT_GE(r.time - first, seconds(t3, t4) - slack);
    EXPECT_LE(r.time - first, seconds(t2, t5) + slack);
    EXPECT_NEAR(r.deltaTime, r.time - first, 1e-4f);
    EXPECT_NEAR(r.frame, 2.0f, 1e-3f);
}

// Started without FX_DEMO_CLOCK: setting it after the first frame changes nothing, for new instances too.
TEST_F(ClockChild, SettingTheVariableLaterChangesNothing) {
    {
        e2e::TestFxRig rig;
        ASSERT_TRUE(rig.start());
        rig.frameAt(500.0);
    }
    ASSERT_EQ(setenv("FX_DEMO_CLOCK", "1", 1), 0);
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    const e2e::ClockReading r = rig.frameAt(500.0);
    EXPECT_LT(r.time, 60.0f) << "still the real-time clock, not the host's 500 s";
}

// Started with FX_DEMO_CLOCK: removing it after the first frame changes nothing.
TEST_F(ClockChild, RemovingTheVariableLaterChangesNothing) {
    {
        e2e::TestFxRig rig;
        ASSERT_TRUE(rig.start());
        rig.frameAt(500.0);
    }
    ASSERT_EQ(unsetenv("FX_DEMO_CLOCK"), 0);
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    const e2e::ClockReading r = rig.frameAt(700.0);
    EXPECT_NEAR(r.time, 700.0f, 1e-2f) << "still the host clock";
}

TEST(FrameClock, HostClockStepIsClampedToAQuarterSecond) {
    ZI_EXPECT_CHILD_PASSES("ClockChild.HostTimeStepIsClamped", kHostClock);
}

TEST(FrameClock, OnlyThePresenceOfTheVariableCounts) {
    ZI_EXPECT_CHILD_PASSES("ClockChild.HostTimeStepIsClamped", {{"FX_DEMO_CLOCK", std::string("0")}});
    ZI_EXPECT_CHILD_PASSES("ClockChild.HostTimeStepIsClamped", {{"FX_DEMO_CLOCK", std::string("")}});
}

TEST(FrameClock, HostClockWrapsAt4096Seconds) {
    ZI_EXPECT_CHILD_PASSES("ClockChild.HostTimeWrapsAt4096", kHostClock);
}

TEST(FrameClock, HostClockWithoutHostTime) {
    ZI_EXPECT_CHILD_PASSES("ClockChild.WithoutHostTimeNothingMoves", kHostClock);
}

TEST(FrameClock, RealTimeClockByDefault) {
    ZI_EXPECT_CHILD_PASSES("ClockChild.RealTimeSinceCreation", kRealClock);
}

TEST(FrameClock, ModeIsDecidedOncePerProcess) {
    ZI_EXPECT_CHILD_PASSES("ClockChild.SettingTheVariableLaterChangesNothing", kRealClock);
    ZI_EXPECT_CHILD_PASSES("ClockChild.RemovingTheVariableLaterChangesNothing", kHostClock);
}

}  // namespace
