// The glitch pattern window: row offsets of one picture per glitch step, old probes against a young one.
#include "tools/fxshow/Show.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/fxshow/PatternStats.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

void Show::patternWindow(float rate) {
    Player young;
    if (!make(young, o_.width, o_.height, 0, Kind::Effect, true)) return;
    monoSettings([&](const char* n, float v) { setParam(young, n, v); }, 1.0f, rate, 0.0f);
    monoSettings([&](const char* n, float v) { setParam(oldPattern_, n, v); }, 1.0f, rate, 0.0f);
    const double perSecond = rate * 8.0;
    const int n = o_.windowPatterns;
    // One picture per glitch step, in the middle of the step.
    auto run = [&](Player& p, const Age& age, PatternWindow& w) {
        const double span = n / perSecond;
        const double from = std::floor((age.wrap ? age.seconds - 0.5 * span : age.seconds) * perSecond);
        for (int k = -2; k < n; ++k) {
            const double at = (from + k + 0.5) / perSecond;
            if (!frame(p, *ramp_, at, 120.0f) || k < 0) continue;
            readProbe(p);
            rowOffsets(pixels_, p.w, p.h, offsets_);
            w.add(offsets_, at);
        }
    };
    const std::vector<Age> all = ages();
    PatternWindow youngWindow;
    run(young, all.front(), youngWindow);
    drop(young);
    const PatternFigures y = youngWindow.figures();
    for (size_t a = 1; a < all.size(); ++a) {
        PatternWindow oldWindow;
        run(oldPattern_, all[a], oldWindow);
        const size_t common = std::min(y.patterns, oldWindow.patterns());
        const PatternFigures yc = youngWindow.figures(common), old = oldWindow.figures(common);
        char line[512];
        std::snprintf(line, sizeof line,
                      "t %6.0f s Rate %.0f %s: young %zu steps %5.1f/s moved %.3f spread %5.2f px variety %5.2f "
                      "repeats %.3f | old %zu steps %5.1f/s moved %.3f spread %5.2f px variety %5.2f repeats %.3f",
                      figures_.showSeconds, rate, all[a].name.c_str(), yc.patterns, yc.stepsPerSecond, yc.shiftedShare,
                      yc.spread, yc.rowVariety, yc.repeats, old.patterns, old.stepsPerSecond, old.shiftedShare,
                      old.spread, old.rowVariety, old.repeats);
        if (o_.verbose) std::printf("  window %s\n", line);
        // A step in which every row came out as in the step before counts once: a few per window.
        const size_t wanted = static_cast<size_t>(0.9 * n);
        wear(old.patterns >= wanted && yc.patterns >= wanted, "too few glitch steps in a window", line);
        wear(within(old.stepsPerSecond / perSecond, 0.85, 1.1), "old: glitch steps per second off the Rate", line);
        wear(within(yc.stepsPerSecond / perSecond, 0.85, 1.1), "young: glitch steps per second off the Rate", line);
        // Tolerances of five standard errors of the difference (rows of one step are not independent: a
        // slice spans several rows and a block several more, hence the factor 2), and never below 3 % and
        // 15 %.
        const double p = 0.5 * (old.shiftedShare + yc.shiftedShare);
        const double rows = 0.5 * std::max<double>(1, std::min(old.rowsSeen, yc.rowsSeen));
        const double shareTolerance = std::max(0.03, 5.0 * std::sqrt(2.0 * p * (1 - p) / rows));
        const double moved = static_cast<double>(std::max<size_t>(1, std::min(old.rowsMoved, yc.rowsMoved)));
        const double spreadTolerance = std::max(0.15, 4.5 / std::sqrt(moved));
        wear(std::fabs(old.shiftedShare - yc.shiftedShare) <= shareTolerance, "share of moved rows differs", line);
        wear(std::fabs(old.spread / std::max(1e-9, yc.spread) - 1.0) <= spreadTolerance,
             "spread of row offsets differs", line);
        wear(old.rowVariety >= 0.75 * yc.rowVariety, "fewer distinct offsets per row", line);
        wear(old.repeats <= yc.repeats + 0.1, "the pattern repeats itself", line);
    }
}

}  // namespace fxshow
