/*
 * Defines the Dadiri effect as eight host parameters, with each option starting at its first
 * label, and hands the embedded shader text to setupEffect with the 3D relief offered.
 */
#include "effects/dadiri/Dadiri.h"

namespace dadiri {

extern const char* const kDadiri;  // the effect's fragment text, embedded at build time

namespace {
constexpr bool kOffer3D = true;
// 9 is where Digital sits in debrisMaterialNames(), and kMaskWholeFrame's 2 is what a mask frame
// annotation stores.
constexpr int kAutoDebrisDigital = 9;
constexpr int kMaskWholeFrame = 2;
}  // namespace

Dadiri::Dadiri() {
    addParam(kit::ParamOption("Palette", {"Red Alert", "Cyber", "Toxic", "Mono", "Sunset"}, 0));
    addParam(kit::ParamOption("Background", {"Transparent", "Solid", "Source"}, 0));
    addParam(kit::ParamRange("Amount", 0.5f, {0.0f, 1.0f}));
    addParam(kit::ParamRange("Rate", 1.0f, {0.0f, 4.0f}));
    addParam(kit::ParamRange("Split", 0.5f, {0.0f, 1.0f}));
    addParam(kit::ParamRange("Smear", 0.5f, {0.0f, 1.0f}));
    addParam(kit::ParamRange("Data", 0.6f, {0.0f, 1.0f}));
    addParam(kit::ParamRange("Scanlines", 0.4f, {0.0f, 1.0f}));
    setupEffect(kDadiri, kOffer3D, kAutoDebrisDigital, kMaskWholeFrame);
}

Dadiri::~Dadiri() = default;

}  // namespace dadiri
