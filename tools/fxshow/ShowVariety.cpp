// The variety window: the effect's random choices over many steps (its CPU model), old ages against a young one.
#include "tools/fxshow/Show.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "tools/fxshow/DadiriModel.h"
#include "tools/fxshow/VarietyStats.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

constexpr double kMinWearRatio = 0.95;  // the variety of every random choice, at least this of a young one's

}  // namespace

void Show::varietyWindow() {
    // familyVariety sends each sampled second through this clock mode, so --clock host and
    // realtime measure different times.
    const dadiri::Clock mode = o_.hostClock ? dadiri::Clock::Host : dadiri::Clock::Realtime;
    // The first age is the young reference; every later age is measured against it, with one
    // figures line each.
    const std::vector<Age> all = ages();
    const size_t steps = static_cast<size_t>(o_.varietySteps);
    constexpr int kMaxLag = 256;
    // Both rates are measured; at Rate 4 the same step count covers a quarter of the seconds.
    for (float rate : {1.0f, 4.0f}) {
        std::vector<VarietyFigures> young;
        // Young figures are computed once per rate, in kFamilies order, and reused by index i for
        // every old age.
        for (Family f : kFamilies) young.push_back(familyVariety(f, mode, all.front().seconds, rate, steps, kMaxLag));
        for (size_t a = 1; a < all.size(); ++a) {
            std::string line;
            char part[200];
            std::snprintf(part, sizeof part, "t %6.0f s variety Rate %.0f %s over %zu steps (distinct layouts old/young",
                          figures_.showSeconds, rate, all[a].name.c_str(), steps);
            line = part;
            std::vector<std::pair<std::string, bool>> checks;
            size_t i = 0;
            for (Family f : kFamilies) {
                const VarietyFigures& y = young[i++];
                double from = all[a].seconds;
                // A wrap age starts half the run early, so the wrap falls mid-run for the families
                // stepping at Rate x 8: 1000 steps at Rate 1 last 125 s, so the run starts 62.5 s
                // earlier.
                if (all[a].wrap) from -= 0.5 * static_cast<double>(steps) / (rate * 8.0);
                const VarietyFigures old = familyVariety(f, mode, from, rate, steps, kMaxLag);
                // Old over young, with the young figure floored at 1e-9 so the division never
                // meets zero; 0.93 over 0.98 is 0.949, below 0.95, so the check fails.
                const double distinct = old.distinct / std::max(1e-9, y.distinct);
                const double values = old.values / std::max(1e-9, y.values);
                std::snprintf(part, sizeof part, "; %s %.3f/%.3f values %.3f/%.3f", familyName(f), old.distinct,
                              y.distinct, old.values, y.values);
                line += part;
                checks.push_back({std::string(familyName(f)) + ": fewer distinct layouts", distinct >= kMinWearRatio});
                checks.push_back({std::string(familyName(f)) + ": fewer distinct values", values >= kMinWearRatio});
                if (loopsChecked(f)) {
                    // Compared as the shares that do not repeat: an old repeat of 0.10 against a
                    // young 0.02 gives 0.90 / 0.98 = 0.918, below 0.95.
                    const double loops = (1.0 - old.repeat) / std::max(1e-9, 1.0 - y.repeat);
                    std::snprintf(part, sizeof part, " repeat %.3f at %d/%.3f at %d", old.repeat, old.repeatLag,
                                  y.repeat, y.repeatLag);
                    line += part;
                    checks.push_back({std::string(familyName(f)) + ": rows repeat themselves", loops >= kMinWearRatio});
                }
            }
            line += ")";
            if (o_.verbose) std::printf("  window %s\n", line.c_str());
            // Each check goes to wear with its own fault text and the whole figures line.
            for (const auto& c : checks) wear(c.second, c.first, line);
        }
    }
}

}  // namespace fxshow
