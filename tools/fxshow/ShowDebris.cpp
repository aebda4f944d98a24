// The debris window: debris off the keyed disc, an old probe against a young one and one with no material.
#include "tools/fxshow/Show.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "tools/fxshow/DebrisStats.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

// Debris off the keyed disc with everything of the effect that moves the subject switched off (slices,
// blocks, smear, split, glyphs, inertia, 3D), so whatever is drawn away from the disc is debris.
void debrisSettings(const std::function<void(const char*, float)>& set, float material) {
    set("Scope", 1);
    set("Background", 0);
    set("Material", material);
    set("Debris", 1.0f);
    set("Amount", 0.0f);
    set("Smear", 0.0f);
    set("Split", 0.0f);
    set("Data", 0.0f);
    set("Inertia", 0.0f);
    set("Studio_3D", 0.0f);
    set("Motion_Mode", 0);
    set("Render_Scale", 1);
}

// Material value for the young and old debris probes; kNone gives the baseline probe no material,
// so anything it draws away from the disc is not debris.
constexpr float kDigital = 11.0f, kNone = 0.0f;

}  // namespace

// Settings are applied again on each call, then host time moves on by `step` and the disc by four
// walk pictures. The walk index wraps modulo kWalkSteps, and a failed frame is not counted here.
void Show::stepOldDebris(double step) {
    debrisSettings([&](const char* n, float v) { setParam(oldDebris_, n, v); }, kDigital);
    oldDebris_.hostTime += step;
    oldDebris_.step += 4;
    frame(oldDebris_, *debrisWalk_[oldDebris_.step % kWalkSteps], oldDebris_.hostTime, 120.0f);
}

// Young and None are made fresh, held at kYoungSeconds, while oldDebris_ carries on from the host
// time the show has given it.
void Show::debrisWindow() {
    Player young, none;
    if (!make(young, kDebrisWidth, kDebrisHeight, 0, Kind::Effect, true)) return;
    // If the second probe cannot be made, the first is dropped so no instance is left behind.
    if (!make(none, kDebrisWidth, kDebrisHeight, 0, Kind::Effect, true)) {
        drop(young);
        return;
    }
    young.hostTime = kYoungSeconds;
    none.hostTime = kYoungSeconds;
    debrisSettings([&](const char* n, float v) { setParam(young, n, v); }, kDigital);
    debrisSettings([&](const char* n, float v) { setParam(oldDebris_, n, v); }, kDigital);
    debrisSettings([&](const char* n, float v) { setParam(none, n, v); }, kNone);
    // These are snapshots: if the wrap count differs after stepping, the old probe's debris time
    // wrapped inside this window.
    const float before = debrisTime_;
    const uint64_t wrapsBefore = debrisWraps_;
    DebrisWindow windows[3];
    std::vector<Player*> probes = {&young, &oldDebris_, &none};
    // 60 warm-up frames, then 240 measured. Each picture is scored around the disc's centre at its
    // current step, with radius kDiscRadius + 0.1 picture heights.
    stepProbes(probes, 60, 240, kStep, debrisWalk_, [&](int k, const Player& p) {
        windows[k].add(pixels_, p.w, p.h, discX(p.step) * p.w, kDiscY * p.h, (kDiscRadius + 0.1) * p.h);
    });
    const bool straddled = debrisWraps_ != wrapsBefore;
    if (straddled) ++figures_.debrisWraps;
    drop(young);
    drop(none);
    const DebrisFigures y = windows[0].figures(), old = windows[1].figures(), base = windows[2].figures();
    char line[320];
    std::snprintf(line, sizeof line,
                  "t %6.0f s debris%s (old debris time %.1f s): young share %.4f flicker %.4f | old share %.4f "
                  "flicker %.4f | None share %.4f flicker %.4f",
                  figures_.showSeconds, straddled ? " across the wrap" : "", before, y.share, y.flicker, old.share,
                  old.flicker, base.share, base.flicker);
    if (o_.verbose) std::printf("  window %s\n", line);
    // Baseline: without material, at most 0.05 % share and flicker may show away from the subject.
    wear(base.share <= 0.0005 && base.flicker <= 0.0005, "something besides debris away from the subject", line);
    // The baseline is subtracted from both. E.g. young 0.0100, old 0.0120, base 0.0002 gives
    // 0.0098 and 0.0118, ratio 1.20, inside 0.4–2.5. The 1e-9 floor avoids dividing by zero.
    const double ys = y.share - base.share, os = old.share - base.share;
    wear(ys > 0.002, "young: no debris away from the subject", line);
    wear(within(os / std::max(1e-9, ys), 0.4, 2.5), "debris share differs", line);
    wear(within((old.flicker - base.flicker) / std::max(1e-9, y.flicker - base.flicker), 0.4, 2.5),
         "debris flicker differs", line);
}

}  // namespace fxshow
