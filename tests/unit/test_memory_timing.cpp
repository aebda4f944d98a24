// The echo schedule and the state clock driven by host times, without GL and without sleeping.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "pipeline/memory/MemoryTiming.h"

namespace {

using pipeline::EchoSchedule;
using Capture = EchoSchedule::Capture;

// Serves as an unusable host time for both EchoSchedule and StateClock.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EchoSchedule, DepthTwoAt60FpsAndATenthOfASecond) {
    EchoSchedule e;
    // Frame 0 refills both slots; then one capture every sixth frame, alternating between the slots.
    std::vector<int> captureFrames, captureSlots;
    for (int n = 0; n <= 36; ++n) {
        const double now = n / 60.0;
        // The arguments are the current time, the capture interval, the depth (the number of
        // slots) and whether the slots were just re-created. The Step returned says whether
        // nothing, one slot or every slot is captured, and which slot.
        const EchoSchedule::Step step = e.advance(now, 0.1f, 2, false);
        if (n == 0) {
            ASSERT_EQ(step.capture, Capture::Refill);
            EXPECT_EQ(e.age(e.slotFor(0, 2), now), 0.0f);
            EXPECT_EQ(e.age(e.slotFor(1, 2), now), 0.0f);
            continue;
        }
        if (step.capture == Capture::One) {
            captureFrames.push_back(n);
            captureSlots.push_back(step.slot);
            EXPECT_EQ(e.slotFor(0, 2), step.slot) << "echoTex0 shows the latest capture, frame " << n;
        } else {
            ASSERT_EQ(step.capture, Capture::None) << n;
        }
        // echoTex2 and echoTex3 repeat the oldest slot, echoTex1.
        EXPECT_NE(e.slotFor(1, 2), e.slotFor(0, 2)) << n;
        // With depth 2 only two slots exist, so asking for echo 2 or 3 returns the oldest slot
        // again.
        EXPECT_EQ(e.slotFor(2, 2), e.slotFor(1, 2)) << n;
        EXPECT_EQ(e.slotFor(3, 2), e.slotFor(1, 2)) << n;
    }
    EXPECT_EQ(captureFrames, (std::vector<int>{6, 12, 18, 24, 30, 36}));
    EXPECT_EQ(captureSlots, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    // At frame 39: the newest is 3 frames old, the other 9.
    EXPECT_NEAR(e.age(e.slotFor(0, 2), 39 / 60.0), 3 / 60.0, 1e-6);
    EXPECT_NEAR(e.age(e.slotFor(1, 2), 39 / 60.0), 9 / 60.0, 1e-6);
}

// The first call refills all slots at 10; each later call is a full interval or more past the last
// capture, so captures at 11 to 15 go to slots 0, 1, 2, 3 and 0.
TEST(EchoSchedule, FourSlotsGoRoundNewestFirst) {
    EchoSchedule e;
    e.advance(10.0, 0.5f, 4, false);  // refill at 10
    for (int k = 1; k <= 5; ++k) {
        const EchoSchedule::Step step = e.advance(10.0 + k, 0.5f, 4, false);
        ASSERT_EQ(step.capture, Capture::One);
        EXPECT_EQ(step.slot, (k - 1) % 4);
    }
    // Captures at 14 (slot 3) and 15 (slot 0): newest first 15, 14, 13, 12.
    const int want[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.slotFor(i, 4), want[i]) << i;
        EXPECT_FLOAT_EQ(e.age(e.slotFor(i, 4), 15.25), 0.25f + static_cast<float>(i)) << i;
    }
}

TEST(EchoSchedule, RefillsAfterAPauseTimeGoingBackAndRecreation) {
    struct Case {
        const char* what;
        double now;
        bool recreated;
        Capture want;
    };
    // A gap of more than 1.5 s, time going back, or re-created slots each force a refill. A gap of
    // exactly 1.5 s is an ordinary capture, and 0.05 s is short of the 0.1 interval, so nothing
    // happens.
    const Case cases[] = {
        {"a 2 s pause", 5.0 + 2.0, false, Capture::Refill},
        {"1.5 s exactly is no pause", 5.0 + 1.5, false, Capture::One},
        {"time going backwards", 4.0, false, Capture::Refill},
        {"slots re-created", 5.0 + 0.01, true, Capture::Refill},
        {"before the interval", 5.0 + 0.05, false, Capture::None},
    };
    for (const Case& c : cases) {
        EchoSchedule e;
        // The first call on a fresh schedule refills; the call 0.1 s later captures one slot and
        // moves the write index to 1.
        e.advance(4.9, 0.1f, 3, false);
        e.advance(5.0, 0.1f, 3, false);  // one capture: write index 1
        ASSERT_EQ(e.writeIndex(), 1) << c.what;
        const EchoSchedule::Step step = e.advance(c.now, 0.1f, 3, c.recreated);
        EXPECT_EQ(step.capture, c.want) << c.what;
        if (c.want == Capture::Refill) {
            EXPECT_EQ(e.writeIndex(), 0) << c.what;
            // After a refill every slot reads age 0 at that moment, including index 3, which at
            // depth 3 maps onto an existing slot.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(e.age(e.slotFor(i, 3), c.now), 0.0f) << c.what << " " << i;
        }
        // lastCapture moves on a refill and on a single capture, and stays at 5.0 when nothing is
        // captured.
        if (c.want == Capture::None) EXPECT_EQ(e.lastCapture(), 5.0) << c.what;
        else EXPECT_EQ(e.lastCapture(), c.now) << c.what;
    }
}

// NaN and infinity cause no capture, even with recreated set, and leave lastCapture alone. A
// negative lastCapture means nothing has been captured yet, and an age asked at NaN reads 0.
TEST(EchoSchedule, UnusableHostTimeChangesNothing) {
    EchoSchedule e;
    EXPECT_EQ(e.advance(kNaN, 0.1f, 2, false).capture, Capture::None);
    EXPECT_LT(e.lastCapture(), 0.0) << "still no capture";
    e.advance(1.0, 0.1f, 2, false);
    EXPECT_EQ(e.advance(std::numeric_limits<double>::infinity(), 0.1f, 2, true).capture, Capture::None);
    EXPECT_EQ(e.lastCapture(), 1.0);
    EXPECT_EQ(e.age(0, kNaN), 0.0f);
    EXPECT_EQ(e.advance(1.2, 0.1f, 2, false).capture, Capture::One) << "and it goes on when time is back";
}

// advance returns true when the caller should restart, and the caller then calls restart, which
// sets dt to 1/60. Otherwise dt is the gap, clamped to [1/240, 1/15]. A gap of more than 1 s, or a
// backwards one, asks for a restart.
TEST(StateClock, RestartsOnTheFirstFrameAfterAPauseAndWhenTimeGoesBack) {
    pipeline::StateClock c;
    EXPECT_TRUE(c.advance(3.0)) << "first frame";
    c.restart(3.0);
    EXPECT_FLOAT_EQ(c.dt(), 1.0f / 60.0f);
    struct Step {
        double now;
        bool restart;
        float dt;
    };
    const Step steps[] = {
        {3.5, false, 1.0f / 15.0f},      // 0.5 s: memory kept, stateDt clamped to 1/15
        {3.51, false, 0.01f},
        {3.511, false, 1.0f / 240.0f},   // clamped up
        {3.511, false, 1.0f / 240.0f},   // no advance
        {4.511, false, 1.0f / 15.0f},    // 1 s exactly is no pause
        {6.6, true, 1.0f / 60.0f},       // 2 s pause
        {6.0, true, 1.0f / 60.0f},       // backwards
    };
    for (const Step& s : steps) {
        const bool restart = c.advance(s.now);
        EXPECT_EQ(restart, s.restart) << s.now;
        if (restart) c.restart(s.now);
        EXPECT_NEAR(c.dt(), s.dt, 1e-6f) << s.now;
        EXPECT_EQ(c.last(), s.now);
    }
}

TEST(StateClock, SkippedFramesKeepCountingAndBadTimesKeepTheMemory) {
    pipeline::StateClock c;
    c.skip(1.0);
    EXPECT_FLOAT_EQ(c.dt(), 1.0f / 60.0f) << "no earlier frame";
    c.skip(1.02);
    EXPECT_NEAR(c.dt(), 0.02f, 1e-6f);
    c.skip(3.0);
    EXPECT_FLOAT_EQ(c.dt(), 1.0f / 60.0f) << "after a pause";
    EXPECT_EQ(c.last(), 3.0);
    EXPECT_FALSE(c.advance(kNaN));
    EXPECT_FLOAT_EQ(c.dt(), 1.0f / 60.0f);
    EXPECT_EQ(c.last(), 3.0);
    EXPECT_FALSE(c.advance(3.05)) << "the memory survives an unusable time";
    EXPECT_NEAR(c.dt(), 0.05f, 1e-6f);
}

}  // namespace
