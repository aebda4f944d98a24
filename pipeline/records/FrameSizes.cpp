#include "pipeline/records/FrameSizes.h"

#include <algorithm>
#include <cmath>

namespace pipeline {

namespace {

// Beyond any texture a GL implementation allocates: keeps absurd host sizes out of int overflow; creation
// then fails cleanly.
constexpr double kSizeCeiling = 1 << 20;

constexpr double kAutoPixels = 8294400.0;  // 3840 x 2160
constexpr double kAutoThreshold = 0.92;
constexpr int64_t kLargeOutputPixels = 4000000;
constexpr int kMinRenderSide = 16;
constexpr int kMinFieldHeight = 16;
// Rows beyond a square grid cost field texels (the physics pass is the dearest per texel of the frame) without
// adding anything an output of few pixels can show: above 480 rows the grid has at most as many texels as
// the output has pixels, so a thin LED strip gets 480 x 480 while portrait video keeps its aspect, and
// never more than 2048 rows.
constexpr int kSquareFieldHeight = kFieldWidth;
constexpr int kMaxFieldHeight = 2048;

}  // namespace

int roundHalfAway(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::round(std::clamp(v, -kSizeCeiling, kSizeCeiling)));
}

int fieldHeight(uint32_t viewportWidth, uint32_t viewportHeight) {
    const double vw = std::max(1.0, static_cast<double>(viewportWidth));
    const double vh = std::max(1.0, static_cast<double>(viewportHeight));
    const double rowsForPixels = std::ceil(vw * vh / static_cast<double>(kFieldWidth));
    const int maxRows =
        static_cast<int>(std::clamp(rowsForPixels, double(kSquareFieldHeight), double(kMaxFieldHeight)));
    return std::clamp(roundHalfAway(vh * static_cast<double>(kFieldWidth) / vw), kMinFieldHeight, maxRows);
}

float renderScale(float renderScaleParam, int viewportWidth, int viewportHeight) {
    const long option = std::isfinite(renderScaleParam) ? std::lround(std::clamp(renderScaleParam, -8.0f, 8.0f)) : 0;
    if (option == 1) return 1.0f;
    if (option == 2) return 0.75f;
    if (option == 3) return 0.5f;
    const double pixels = static_cast<double>(viewportWidth) * static_cast<double>(viewportHeight);
    if (pixels > 1.0) {
        const double q = std::sqrt(kAutoPixels / pixels);
        if (q < kAutoThreshold) return static_cast<float>(q);
    }
    return 1.0f;
}

Size renderSize(int viewportWidth, int viewportHeight, float scale) {
    const float w = static_cast<float>(viewportWidth) * scale;
    const float h = static_cast<float>(viewportHeight) * scale;
    return {std::max(kMinRenderSide, roundHalfAway(w)), std::max(kMinRenderSide, roundHalfAway(h))};
}

bool isLargeOutput(bool genericInertia, Size render) {
    return genericInertia && static_cast<int64_t>(render.width) * render.height > kLargeOutputPixels;
}

Size stabilisationSize(uint32_t allocatedWidth, uint32_t allocatedHeight, float scale, Size render) {
    Size s{static_cast<int>(std::clamp<double>(allocatedWidth, 1.0, kSizeCeiling)),
           static_cast<int>(std::clamp<double>(allocatedHeight, 1.0, kSizeCeiling))};
    if (scale < 0.999f) {
        s.width = std::min(s.width, render.width);
        s.height = std::min(s.height, render.height);
    }
    return s;
}

}  // namespace pipeline
