/*
 * Defines the Poster effect as five host parameters plus the embedded shader, with the 3D relief
 * offered.
 */
#include "effects/poster/Poster.h"

namespace poster {

extern const char* const kPoster;  // poster.glsl, embedded at build time

namespace {
constexpr bool kOffer3D = true;
// 2 is where Leaf Paper sits in debrisMaterialNames(), and the 0 below is what mask person stores.
constexpr int kAutoDebrisLeafPaper = 2;
constexpr int kMaskPersonByAlpha = 0;
}  // namespace

Poster::Poster() {
    addParam(kit::ParamOption("Ink", {"Navy", "Neon", "Sepia", "Ember"}, 0));
    addParam(kit::ParamRange("Levels", 4.0f, {2.0f, 8.0f}));
    addParam(kit::ParamRange("Outline", 0.6f, {0.0f, 1.0f}));
    addParam(kit::ParamRange("Breathe", 0.0f, {0.0f, 1.0f}));
    addParam(kit::ParamRange("Amount", 1.0f, {0.0f, 1.0f}));
    setupEffect(kPoster, kOffer3D, kAutoDebrisLeafPaper, kMaskPersonByAlpha);
}

}  // namespace poster
