/*
 * Builds the variety figures from the CPU model. familyVariety samples the middle of consecutive
 * steps of one family's own clock and maps each through dadiri::clockTime. layoutAt then turns the
 * model's outputs at that time into a layout, a vector of the outputs' float bit patterns.
 * LayoutSeries keeps every layout in order, and figures reduces them to three numbers: the share
 * of distinct layouts, the mean per-row share of distinct values over the first 64 rows, and the
 * largest row-repeat share over lags. Only slices and blocks get the lag search; every other
 * family passes lag 0.
 */
#include "tools/fxshow/VarietyStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace fxshow {

namespace {

// Copies the float's bits into an integer, so equal means identical bits: 0.0 and -0.0 count as
// different values, and no rounding merges two nearby values.
uint32_t bitsOf(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Steps per second of each family's clock at Rate 1.
double stepsPerSecond(Family f) {
    // Rates at Rate 1; familyVariety multiplies them by the Rate, so digits at Rate 4 step 24
    // times a second and every unlisted family 32.
    switch (f) {
        case Family::Smear: return 4.0;
        case Family::Columns: return 2.0;
        case Family::Lit: return 4.0;
        case Family::Digits: return 6.0;
        default: return 8.0;
    }
}

constexpr int kSliceRows = 180;      // two per slice at the most slices
constexpr int kSmearRows = 140;      // one per smear row
constexpr int kColumns = 160;        // the columns of a 16:9 picture and more
constexpr int kCellColumns = 32, kCellRows = 64;  // glyph samples: every fifth column, a cell's height apart
constexpr size_t kValueRows = 64;    // rows whose values are counted

// Fills out with one layout; out is cleared first so one vector serves every step. The step-driven
// families share the single glitchStep value, while lit cells and digits hash a glyph cell found
// from time itself. Blocks give 14 x 9 blocks, x then y each, 252 values; bands and split give one
// value, so their layout and their row are the same thing.
void layoutAt(Family f, float time, float rate, std::vector<uint32_t>& out) {
    using namespace dadiri;
    out.clear();
    const float step = glitchStep(time, rate);
    switch (f) {
        case Family::Slices:
            for (int r = 0; r < kSliceRows; ++r) out.push_back(bitsOf(sliceShift((r + 0.5f) / kSliceRows, step, 1.0f)));
            break;
        case Family::Blocks:
            for (int by = 0; by < 9; ++by)
                for (int bx = 0; bx < 14; ++bx) {
                    const Pair m = blockMove(static_cast<float>(bx), static_cast<float>(by), step, 1.0f);
                    out.push_back(bitsOf(m.x));
                    out.push_back(bitsOf(m.y));
                }
            break;
        case Family::Bands: out.push_back(bitsOf(bands(step))); break;
        case Family::Smear:
            for (int r = 0; r < kSmearRows; ++r) out.push_back(bitsOf(smearHash((r + 0.5f) / kSmearRows, step)));
            break;
        case Family::Split: out.push_back(bitsOf(splitDistance(step, 1.0f))); break;
        case Family::Columns:
            for (int c = 0; c < kColumns; ++c) out.push_back(bitsOf(columnHash(static_cast<float>(c), step)));
            break;
        case Family::Lit:
        case Family::Digits:
            for (int c = 0; c < kCellColumns; ++c)
                for (int r = 0; r < kCellRows; ++r) {
                    // The centre of column 5c in kColumnWidth units, so the 32 samples reach
                    // column 155.
                    const float px = (static_cast<float>(5 * c) + 0.5f) * kColumnWidth;
                    const Cell cell = glyphCell(px, (r + 0.5f) / kCellRows, time);
                    out.push_back(bitsOf(f == Family::Lit ? litHash(cell, time, rate) : digitHash(cell, time, rate)));
                }
            break;
    }
}

}  // namespace

VarietyFigures LayoutSeries::figures(int maxLag) const {
    VarietyFigures f;
    f.steps = layouts_.size();
    // With no layouts every figure stays 0, and the front() calls below are never reached.
    if (layouts_.empty()) return f;
    const std::set<std::vector<uint32_t>> seen(layouts_.begin(), layouts_.end());
    // Example: 1000 steps with 950 different layouts give 0.95.
    f.distinct = static_cast<double>(seen.size()) / static_cast<double>(layouts_.size());
    // The values each of the first rows takes over the steps: a hash of a worn argument takes few. (Over
    // all rows together the float hashes' own resolution, about 2^-13, would be what is counted.)
    const size_t rows0 = std::min<size_t>(layouts_.front().size(), kValueRows);
    std::vector<uint32_t> values;
    double sum = 0;
    for (size_t r = 0; r < rows0; ++r) {
        values.clear();
        // A layout shorter than row r counts as 0 there; layoutAt gives every layout of one family
        // the same length.
        for (const auto& l : layouts_) values.push_back(r < l.size() ? l[r] : 0u);
        std::sort(values.begin(), values.end());
        // After the sort, std::unique leaves each value once; 1000 steps taking 400 different
        // values in a row give 0.4 for that row.
        sum += static_cast<double>(std::unique(values.begin(), values.end()) - values.begin()) /
               static_cast<double>(values.size());
    }
    f.values = rows0 ? sum / static_cast<double>(rows0) : 0.0;
    const size_t rows = layouts_.front().size();
    // Lags stop at maxLag or one below the step count; maxLag 0 skips the search, leaving repeat
    // and repeatLag at 0.
    for (int d = 1; d <= maxLag && static_cast<size_t>(d) < layouts_.size(); ++d) {
        size_t same = 0, all = 0;
        for (size_t i = static_cast<size_t>(d); i < layouts_.size(); ++i) {
            const auto& a = layouts_[i];
            const auto& b = layouts_[i - static_cast<size_t>(d)];
            for (size_t r = 0; r < rows && r < a.size() && r < b.size(); ++r) same += a[r] == b[r] ? 1 : 0;
            // The denominator adds the first layout's row count per pair, so rows missing from
            // either layout count as different.
            all += rows;
        }
        const double share = all ? static_cast<double>(same) / static_cast<double>(all) : 0.0;
        // The strict comparison keeps the smallest lag among equal shares: a series repeating
        // every 5 steps reaches 1.0 at lag 5, and lag 10's equal share does not replace it.
        if (share > f.repeat) {
            f.repeat = share;
            f.repeatLag = d;
        }
    }
    return f;
}

const char* familyName(Family f) {
    switch (f) {
        case Family::Slices: return "slices";
        case Family::Blocks: return "blocks";
        case Family::Bands: return "bands";
        case Family::Smear: return "smear";
        case Family::Split: return "split";
        case Family::Columns: return "columns";
        case Family::Lit: return "lit cells";
        case Family::Digits: return "digits";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool loopsChecked(Family f) { return f == Family::Slices || f == Family::Blocks; }

VarietyFigures familyVariety(Family f, dadiri::Clock clock, double seconds, float rate, size_t steps, int maxLag) {
    LayoutSeries series;
    const double perSecond = stepsPerSecond(f) * rate;
    // first is the index of the step that holds seconds, and step k is sampled at its middle.
    // Example: slices at Rate 1 (8 per second) from 7200 s give first 57600, and step 0 is sampled
    // at 57600.5 / 8 = 7200.0625 s before clockTime maps it to the plug-in's time.
    const double first = std::floor(seconds * perSecond);
    std::vector<uint32_t> layout;
    for (size_t k = 0; k < steps; ++k) {
        const double at = (first + static_cast<double>(k) + 0.5) / perSecond;
        layoutAt(f, dadiri::clockTime(clock, at), rate, layout);
        series.add(layout);
    }
    return series.figures(loopsChecked(f) ? maxLag : 0);
}

}  // namespace fxshow
