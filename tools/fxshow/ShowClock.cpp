// The clock window: `time` and `deltaTime` of the clock test effect at every probe age, 240 frames a second.
#include "tools/fxshow/Show.h"

#include <cstdio>

#include "tools/fxshow/ClockStats.h"
#include "tools/fxshow/DadiriModel.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

constexpr int kClockFrames = 48;
// Targets: at most 0.25 ms off in a step of `time`, and deltaTime as exact as its reading.
constexpr double kMaxStepError = 0.25e-3;
constexpr double kMaxDeltaError = 1e-5;
constexpr double kMaxModelError = 0.25e-3;

}  // namespace

void Show::clockWindow() {
    const dadiri::Clock mode = o_.hostClock ? dadiri::Clock::Host : dadiri::Clock::Realtime;
    for (const Age& age : ages()) {
        ClockWindow w(o_.hostClock);
        const double first = age.wrap ? age.seconds - 0.5 * kClockFrames / kProbeFps : age.seconds;
        for (int f = -2; f < kClockFrames; ++f) {
            const double at = first + f / kProbeFps;
            if (!frame(clock_, *black_, at, 120.0f)) continue;
            if (f < 0) continue;  // the first delta spans the jump to this age
            readProbe(clock_);
            w.add(readClock(pixels_, clock_.w, clock_.h), at, dadiri::clockTime(mode, at));
        }
        const ClockFigures& c = w.figures();
        char line[320];
        std::snprintf(line, sizeof line,
                      "t %6.0f s clock %s (%.0f s): %zu frames at 240/s, repeated %zu skipped %zu, step error %.3f ms, "
                      "deltaTime error %.3g ms, model %.3g ms",
                      figures_.showSeconds, age.name.c_str(), first, c.frames, c.repeated, c.skipped,
                      c.maxStepError * 1e3, c.maxDeltaError * 1e3, c.maxModelError * 1e3);
        if (o_.verbose) std::printf("  window %s\n", line);
        wear(c.frames == static_cast<size_t>(kClockFrames), "clock probe frames failed", line);
        wear(c.repeated == 0 && c.skipped == 0, "time repeated or skipped a frame", line);
        wear(c.maxStepError <= kMaxStepError, "time step off by more than 0.25 ms", line);
        wear(c.maxDeltaError <= kMaxDeltaError, "deltaTime off the host's step", line);
        wear(c.maxModelError <= kMaxModelError, "the model of the clock does not follow the plug-in", line);
    }
}

}  // namespace fxshow
