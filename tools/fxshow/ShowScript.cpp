// The show's script: every step of show time, the host's time, tempo, sizes and parameter automation.
#include "tools/fxshow/Show.h"

#include <algorithm>
#include <cmath>

#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

constexpr uint64_t kCheckpoint = 5 * 60;    // pictures checked every 5 s
constexpr float kTempi[] = {120.0f, 128.0f, 90.0f, 174.0f, 140.0f};
// Triangle periods that divide the cycle, so every cycle ends in the same state.
constexpr double kPeriods[] = {6, 8, 10, 12, 15, 20, 24, 30, 40, 60};

}  // namespace

void Show::automate(Player& p, size_t which, double u) {
    const bool ranges = (static_cast<uint64_t>(u * 60.0 + 0.5) % 2) == 0;  // automation at 30 Hz
    for (size_t k = 0; k < params_.size(); ++k) {
        const ParamInfo& pi = params_[k];
        float v = pi.def;
        if (pi.type == kit::kParamTypeOption) {
            if (pi.options == 0) continue;
            v = static_cast<float>((static_cast<uint64_t>(u / 5.0) + k + which) % pi.options);
        } else {
            if (!ranges) continue;
            const double period = kPeriods[(k + 3 * which) % (sizeof kPeriods / sizeof kPeriods[0])];
            double x = u / period + 0.13 * static_cast<double>(k) + 0.31 * static_cast<double>(which);
            x -= std::floor(x);
            const double tri = x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
            v = static_cast<float>(pi.lo + (pi.hi - pi.lo) * tri);
        }
        setParamIndex(p, static_cast<uint32_t>(k), v);
    }
}

void Show::showStep(uint64_t n) {
    const double t = static_cast<double>(n) * kStep;
    const uint64_t cycle = n / kCycle, inCycle = n % kCycle;
    if (inCycle == 0 && n > 0) cycleEnd(cycle);
    if (o_.windowEvery > 0 && n % static_cast<uint64_t>(o_.windowEvery * 60.0) == 0) window();

    // The host's time: paused 2 s in every 45, sought back 10 s every 70 s and forward 20 s every 95 s.
    if (std::fmod(t, 45.0) < 43.0) {
        hostTime_ += kStep;
        figures_.hostSecondsSent += kStep;
    }
    if (n > 0 && n % (70 * 60) == 0) hostTime_ = std::max(0.0, hostTime_ - 10.0);
    if (n > 0 && n % (95 * 60) == 0) hostTime_ += 20.0;
    bpm_ = kTempi[(n / (20 * 60)) % (sizeof kTempi / sizeof kTempi[0])];

    const double u = static_cast<double>(inCycle) * kStep;
    if (inCycle == 60 * 60) {
        // One instance made anew each cycle, at the size it had.
        Player& p = players_[cycle % players_.size()];
        const uint32_t w = p.w, h = p.h;
        drop(p);
        make(p, w, h, o_.ageHours);
        ++remakes_;
    }
    constexpr uint32_t kSizes[4][2] = {{2, 2}, {1, 1}, {2, 3}, {5, 1}};  // multiples of the base size / 2
    for (size_t i = 0; i < players_.size(); ++i) {
        Player& p = players_[i];
        if (inCycle % (30 * 60) == 0) {
            const auto& s = kSizes[(inCycle / (30 * 60) + i) % 4];
            const uint32_t w = std::max(16u, o_.width / 2 * s[0]), h = std::max(16u, o_.height / 2 * s[1]);
            if (w != p.w || h != p.h) resize(p, w, h);
        }
        automate(p, i, u);
        frame(p, *walk_[n % kWalkSteps], hostTime_, bpm_);
        if (n % kCheckpoint == kCheckpoint - 1) checkPicture(p, "show instance");
    }
    // The old debris probe's debris time runs at twice the show's pace (1/15 s every other step), so an
    // hour's show crosses its 4096 s wrap; a debris window is made to straddle it.
    if (n % 2 == 0) {
        if (debrisTime_ >= kPeriod - 3.0 && debrisWraps_ == wrapWindowAt_) {
            ++wrapWindowAt_;
            debrisWindow();
        }
        stepOldDebris(4 * kStep);
    }
    if (n % 4 == 0) stepOldMemory();
    figures_.showFrames = n + 1;
    figures_.showSeconds = static_cast<double>(n + 1) * kStep;
    figures_.lastHostTime = hostTime_;
}

}  // namespace fxshow
