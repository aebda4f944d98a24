// The wrap probe (Show::wrapWindow): an instance held on its clock, drawn at 60 frames per second across a
// wrap of the 4096 s period of `time` with the features that animate from time switched on: the 3D relief
// (its rim's lumps drift with time), the motion reveal, debris and the data glyphs, all together and, with
// --wrap-probe each, each alone (one instance for all of them, made once: settling frames before each
// measure). The glitch steps are held (Rate 0): every step is a new draw anyway, so they would hide a jump.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/fxshow/Show.h"
#include "tools/fxshow/WrapStats.h"

namespace fxshow {

namespace {

constexpr uint32_t kWidth = 192, kHeight = 48;  // wide and low: the analysis fields at 480 x 120
constexpr double kFps = 60.0;
constexpr int kWarm = 16, kBefore = 48, kAcross = 12;  // pictures: settling, then on each side of the wrap
constexpr uint32_t kWalk = 96;  // the moving disc's pictures, there and back in 1.6 s
constexpr double kMaxRatio = 2.0;
constexpr float kDigital = 11.0f;

enum Feature : unsigned { k3D = 1, kReveal = 2, kDebris = 4, kGlyphs = 8, kAll = 15 };

struct Set {
    const char* name;
    unsigned features;
};
constexpr Set kSets[] = {{"every feature", kAll}, {"3D", k3D}, {"reveal", kReveal}, {"debris", kDebris},
                         {"glyphs", kGlyphs}};

// A keyed disc in a colour ramp, at x (share of the width); transparent around it.
host::Picture disc(double x) {
    host::Picture pic = host::Picture::filled(kWidth, kHeight, 0, 0, 0, 0);
    const double cx = x * kWidth, cy = 0.45 * kHeight, r = 0.3 * kHeight;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t i = 0; i < kWidth; ++i) {
            const double dx = i + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy >= r * r) continue;
            uint8_t* px = pic.at(i, y);
            px[0] = static_cast<uint8_t>(40 + 200 * i / kWidth);
            px[1] = static_cast<uint8_t>(40 + 200 * y / kHeight);
            px[2] = 128;
            px[3] = 255;
        }
    return pic;
}

}  // namespace

void Show::wrapWindow() {
    // The moving disc for the reveal and debris, a still one otherwise (nothing but time moves the rest).
    std::vector<std::unique_ptr<host::InputTexture>> walk;
    for (uint32_t k = 0; k < kWalk; ++k) {
        auto t = std::make_unique<host::InputTexture>();
        if (!t->create(disc(0.5 + 0.25 * std::sin(6.283185307179586 * k / kWalk)))) return;
        walk.push_back(std::move(t));
    }
    host::InputTexture still;
    if (!still.create(disc(0.5))) return;

    const double wrapAt = ages().back().seconds;  // a wrap past the oldest probe age
    const size_t sets = o_.wrapProbe >= 2 ? sizeof kSets / sizeof kSets[0] : 1;
    Player p;
    if (!make(p, kWidth, kHeight, 0, Kind::Effect, true)) return;
    for (size_t s = 0; s < sets; ++s) {
        const unsigned f = kSets[s].features;
        const auto set = [&](const char* n, float v) { setParam(p, n, v); };
        set("Palette", 0);
        set("Background", 0);
        set("Amount", 0.0f);
        set("Rate", 0.0f);
        set("Split", 0.0f);
        set("Smear", 0.0f);
        set("Scanlines", 0.0f);
        set("Inertia", 0.0f);
        set("Scope", 1);
        set("Mask_Source", 0);
        set("Render_Scale", 1);
        set("Data", f & kGlyphs ? 1.0f : 0.0f);
        set("Studio_3D", f & k3D ? 1.0f : 0.0f);
        set("Motion_Mode", f & kReveal ? 1 : 0);
        set("Motion", 1.0f);
        set("Material", f & kDebris ? kDigital : 0.0f);
        set("Debris", 1.0f);
        const bool moving = (f & (kReveal | kDebris)) != 0;

        WrapWindow w;
        size_t drawn = 0;
        const int total = kWarm + kBefore + kAcross;
        for (int i = 0; i < total; ++i) {
            // Half a frame on either side of the wrap.
            const double at = wrapAt + (i - kWarm - kBefore + 0.5) / kFps;
            const host::InputTexture& in = moving ? *walk[static_cast<size_t>(i) % kWalk] : still;
            if (!frame(p, in, at, 120.0f) || i < kWarm) continue;
            readProbe(p);
            w.add(pixels_, at >= wrapAt);
            ++drawn;
        }
        const WrapFigures& g = w.figures();
        char line[320];
        std::snprintf(line, sizeof line,
                      "t %6.0f s wrap, %s on (%.0f s, %ux%u at 60/s): largest change %.6f in %zu frames before, "
                      "%.6f in %zu across: %.2f times",
                      figures_.showSeconds, kSets[s].name, wrapAt, kWidth, kHeight, g.largestBefore, g.before,
                      g.largestAcross, g.across, g.ratio());
        if (o_.verbose) std::printf("  window %s\n", line);
        wear(drawn == static_cast<size_t>(kBefore + kAcross), "wrap probe frames failed", line);
        wear(g.ratio() <= kMaxRatio, std::string("a jump where time wraps, ") + kSets[s].name + " on", line);
    }
    drop(p);
}

}  // namespace fxshow
