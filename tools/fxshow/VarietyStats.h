// How much variety the effect's random choices keep over many steps, from the CPU model of the effect
// (DadiriModel.h): for each family of choices (slices, blocks, bands, smear, split, the data columns' switch,
// lit cells and digits) one layout per step of its own clock, as the shader draws it at the times the
// plug-in's clock gives (the shifts of slices and blocks, the hash values behind the other choices). A worn
// hash shows as fewer distinct layouts or values, or as a loop: a row that comes back as it was d steps
// before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fxshow/DadiriModel.h"

namespace fxshow {

struct VarietyFigures {
    size_t steps = 0;
    double distinct = 0;  // distinct layouts per step
    double values = 0;    // distinct values per step a row takes, averaged over the first 64 rows
    // Mean over the layout's rows of the share of steps that repeat the row of d steps before, largest over
    // d = 1 .. the largest lag (0 when the family is not checked for loops).
    double repeat = 0;
    int repeatLag = 0;   // the d of `repeat`
};

// One family's layouts, one per step, each a row of values (the values' bits, so equal means identical).
class LayoutSeries {
public:
    void add(const std::vector<uint32_t>& layout) { layouts_.push_back(layout); }
    // `maxLag` 0: distinct layouts only.
    VarietyFigures figures(int maxLag) const;
    size_t size() const { return layouts_.size(); }

private:
    std::vector<std::vector<uint32_t>> layouts_;
};

enum class Family { Slices, Blocks, Bands, Smear, Split, Columns, Lit, Digits };
constexpr Family kFamilies[] = {Family::Slices, Family::Blocks, Family::Bands,  Family::Smear,
                                Family::Split,  Family::Columns, Family::Lit, Family::Digits};
const char* familyName(Family f);
// Slices and blocks are checked for loops as well.
bool loopsChecked(Family f);

// `steps` consecutive steps of the family's own clock (Rate x 8 per second for the glitch step, half that
// for the smear, a quarter for the columns, Rate x 4 for lit cells and Rate x 6 for digits) from `seconds`
// of the plug-in's clock on, each sampled in the middle of its step, with every choice at full strength.
VarietyFigures familyVariety(Family f, dadiri::Clock clock, double seconds, float rate, size_t steps, int maxLag);

}  // namespace fxshow
