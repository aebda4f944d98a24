// What more than one of the show's files uses: the show's step and cycle, the keyed disc's walk, the ages
// and sizes the probes share. Each window's own targets and settings stay in its file (Show*.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

namespace fxshow {

constexpr double kStep = 1.0 / 60.0;
constexpr uint64_t kCycle = 120 * 60;       // the script repeats every 120 s of show time
constexpr uint64_t kWalkSteps = 144;        // the disc walks there and back in 2.4 s
constexpr double kYoungSeconds = 60.0;      // "minute one"
// One pixel column per cell channel and more; wide and low, so the analysis fields stay small.
constexpr uint32_t kMemoryWidth = 256, kMemoryHeight = 16;
// The debris probes draw at a size of their own: the disc crosses the picture's width in the same time at
// any size, so on a wide show viewport it moves too fast for the motion field and nothing would spawn.
constexpr uint32_t kDebrisWidth = 256, kDebrisHeight = 16;
constexpr double kPeriod = 4096.0;      // the wrap of the clock's `time` and of the debris time, seconds
constexpr double kProbeFps = 240.0;     // the clock and glyph probes' frame rate
constexpr uint32_t kClockWidth = 256, kClockHeight = 16;

inline double discX(uint64_t step) {
    return 0.5 + 0.3 * std::sin(6.283185307179586 * static_cast<double>(step % kWalkSteps) / kWalkSteps);
}
constexpr double kDiscY = 0.45, kDiscRadius = 0.25;  // in picture heights

inline bool within(double ratio, double lo, double hi) {
    return std::isfinite(ratio) && ratio >= lo && ratio <= hi;
}

// The Mono palette (four greys, white glyphs) on the whole frame at full render scale, with everything else
// that moves the picture off (split, smear, scanlines, motion, 3D, material, inertia): the pattern and glyph
// windows then read only the glitch steps (`amount`, `rate`) or the data glyphs (`data`).
inline void monoSettings(const std::function<void(const char*, float)>& set, float amount, float rate, float data) {
    set("Palette", 3);
    set("Background", 0);
    set("Amount", amount);
    set("Rate", rate);
    set("Split", 0.0f);
    set("Smear", 0.0f);
    set("Data", data);
    set("Scanlines", 0.0f);
    set("Motion_Mode", 0);
    set("Studio_3D", 0.0f);
    set("Material", 0);
    set("Inertia", 0.0f);
    set("Scope", 0);
    set("Render_Scale", 1);
}

}  // namespace fxshow
