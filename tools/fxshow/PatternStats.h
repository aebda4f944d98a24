// The glitch pattern as a probe instance draws it, measured from its read-back picture. The probe feeds a
// horizontal luma ramp with every other glitch switched off, so each row's count of pixels below the light
// tone tells how far the row's slice and blocks moved it: the row's offset in pixels. A pattern is one
// glitch step: consecutive identical pictures count once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fxshow {

// Offsets of every row (bottom row first) of a float RGBA picture drawn from the ramp with the Mono palette:
// the dark and mid tones (0x00, 0x6a) read below `threshold` in red, light and highlight (0xd0, 0xff) above.
// A row that did not move has half its pixels below.
void rowOffsets(const std::vector<float>& rgba, size_t width, size_t height, std::vector<int>& offsets,
                float threshold = 157.0f / 255.0f);

struct PatternFigures {
    size_t frames = 0;         // pictures seen
    size_t patterns = 0;       // distinct consecutive patterns (glitch steps seen)
    double shiftedShare = 0;   // share of rows moved by at least one pixel, over all patterns
    double spread = 0;         // root mean square offset of the moved rows, pixels
    double rowVariety = 0;     // distinct offsets a row takes over the window, averaged over rows
    double repeats = 0;        // share of patterns that already appeared earlier in the window
    double stepsPerSecond = 0; // pattern changes per second of the clock the probe runs on (whole window)
    size_t rowsMoved = 0;      // rows behind shiftedShare and spread
    size_t rowsSeen = 0;
};

// Collects one probe's patterns over a window.
class PatternWindow {
public:
    // seconds: the clock the plug-in follows (wall seconds for the real-time clock, host seconds otherwise).
    void add(const std::vector<int>& offsets, double seconds);
    // Over the first `limit` patterns (all when 0), so two windows compare at equal counts.
    PatternFigures figures(size_t limit = 0) const;
    size_t patterns() const { return patterns_.size(); }

private:
    std::vector<std::vector<int>> patterns_;
    size_t frames_ = 0;
    double firstSeconds_ = 0, lastSeconds_ = 0;
    size_t changes_ = 0;  // pattern changes after the first picture
};

}  // namespace fxshow
