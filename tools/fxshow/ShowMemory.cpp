// The memory window: echo captures and the state memory of the memory test effect, old probes against a young one.
#include "tools/fxshow/Show.h"

#include <cmath>
#include <cstdio>

#include "tools/fxshow/MemoryStats.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

constexpr int kMemoryDepth = 2;                            // the memory test effect's echo history
constexpr int kMemoryMeasured = 200;
constexpr double kMaxStateDtError = 1e-4;

}  // namespace

void Show::stepOldMemory() {
    // The old memory probes live through the show without a restart: 1/15 s of host time per picture.
    for (Player& m : oldMemory_) {
        m.step += 1;
        m.hostTime += 4 * kStep;
        frame(m, *numbered_[m.step % numbered_.size()], m.hostTime, 120.0f);
    }
}

void Show::memoryWindow() {
    Player young;
    if (!make(young, kMemoryWidth, kMemoryHeight, 0, Kind::Memory, true)) return;
    young.hostTime = kYoungSeconds;
    setParam(young, "Delay", 0.05f);  // a capture every 3 steps of 1/60 s
    std::vector<Player*> probes = {&young};
    for (Player& m : oldMemory_) probes.push_back(&m);
    std::vector<MemoryWindow> windows(probes.size());
    stepProbes(probes, 10, kMemoryMeasured, kStep, numbered_, [&](int k, const Player& p) {
        windows[static_cast<size_t>(k)].add(pixels_, p.w, p.h, kMemoryDepth, static_cast<double>(p.sent), kStep);
    });
    drop(young);
    const MemoryFigures y = windows[0].figures();
    for (size_t i = 1; i < windows.size(); ++i) {
        const MemoryFigures old = windows[i].figures();
        char line[400];
        std::snprintf(line, sizeof line,
                      "t %6.0f s memory %gh (host time %.0f s): young %zu frames stalls %zu restarts %zu dt error %.2g s "
                      "captures %zu | old %zu frames stalls %zu restarts %zu dt error %.2g s captures %zu",
                      figures_.showSeconds, o_.probeAges[i - 1], probes[i]->hostTime, y.frames, y.stalls, y.restarts,
                      y.maxDtError, y.captures, old.frames, old.stalls, old.restarts, old.maxDtError, old.captures);
        if (o_.verbose) std::printf("  window %s\n", line);
        const auto frames = static_cast<size_t>(kMemoryMeasured);
        wear(y.frames == frames && old.frames == frames, "memory probe frames failed", line);
        wear(y.stalls == 0 && old.stalls == 0, "the state memory did not advance by one frame", line);
        wear(y.restarts == 0 && old.restarts == 0, "the state memory restarted", line);
        wear(y.badDt == 0 && old.badDt == 0, "stateDt out of its range", line);
        wear(y.maxDtError <= kMaxStateDtError && old.maxDtError <= kMaxStateDtError, "stateDt off the host's step",
             line);
        wear(y.badEchoes == 0 && old.badEchoes == 0, "echoes missing or out of order", line);
        // Delay 0.05 s at 60 frames per second: a capture every third frame.
        const double expected = kMemoryMeasured / 3.0;
        wear(std::fabs(static_cast<double>(y.captures) - expected) <= 1.0 &&
                 std::fabs(static_cast<double>(old.captures) - expected) <= 1.0,
             "echo captures off one in three frames", line);
    }
}

}  // namespace fxshow
