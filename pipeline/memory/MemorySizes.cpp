/*
 * Computes the sizes and format of the effect-memory targets and the echo capture interval from
 * the viewport, the render size and the pre settings. memorySize and the non-fixed path of preSize
 * both end in capPixels, so each side they return is at least 8 and the area stays within the
 * budget. A fixed pre size skips all of that and also picks the 32-bit float format.
 */
#include "pipeline/memory/MemorySizes.h"

#include <algorithm>
#include <cmath>

namespace pipeline {

namespace {
constexpr int kMinMemorySide = 8;
constexpr int kPreMinLines = 720;
constexpr float kMinCaptureInterval = 0.02f;

// Rounds half away from zero before the floor of 8, so 7.5 becomes 8 and 3.2 also becomes 8.
int atLeast8(double v) { return std::max(kMinMemorySide, roundHalfAway(v)); }

bool hasFixedSize(const PreSettings& s) { return s.fixedWidth > 0 && s.fixedHeight > 0; }
}  // namespace

// Example: 3840 x 2160 against a budget of 2073600 gives a ratio of 4 and a factor of 0.5, so 1920
// x 1080.
Size capPixels(Size size, double budget) {
    const double ratio = static_cast<double>(size.width) * static_cast<double>(size.height) / budget;
    // Written negated so a NaN ratio returns the size unchanged, as an area within the budget
    // does.
    if (!(ratio > 1.0)) return size;
    const double factor = 1.0 / std::sqrt(ratio);
    // Truncated toward zero: the capped area never exceeds the budget.
    return {std::max(kMinMemorySide, static_cast<int>(static_cast<double>(size.width) * factor)),
            std::max(kMinMemorySide, static_cast<int>(static_cast<double>(size.height) * factor))};
}

Size memorySize(int viewportWidth, int viewportHeight, float scale) {
    const float w = static_cast<float>(viewportWidth) * scale;
    const float h = static_cast<float>(viewportHeight) * scale;
    return capPixels({atLeast8(w), atLeast8(h)}, kMemoryPixelCap);
}

Size preSize(Size render, const PreSettings& settings) {
    if (hasFixedSize(settings)) return {settings.fixedWidth, settings.fixedHeight};
    // The render height before its 16-texel minimum is above 720 exactly when the height after it is.
    const float rw = static_cast<float>(render.width);
    const float rh = static_cast<float>(render.height);
    float s = settings.scale;
    // Example at scale 0.5: a 1920 x 1080 render gives 540 lines, raised to s = 0.667 and so 1280
    // x 720. A 1280 x 720 render is not above 720, so s becomes 1 and it stays 1280 x 720.
    if (render.height > kPreMinLines) {
        if (rh * s < static_cast<float>(kPreMinLines)) s = static_cast<float>(kPreMinLines) / rh;
    } else if (rh * s < rh) {
        s = 1.0f;
    }
    const Size scaled{atLeast8(s * rw), atLeast8(rh * s)};
    return capPixels(scaled, std::max(kMinPreBudget, settings.pixelBudget));
}

GLenum preFormat(const PreSettings& settings) { return hasFixedSize(settings) ? GL_RGBA32F : GL_RGBA16F; }

float captureInterval(bool hasDelay, float delay, float defaultInterval) {
    if (!hasDelay) return defaultInterval;
    // Also catches NaN: at most one capture every 0.02 s.
    return delay >= kMinCaptureInterval ? delay : kMinCaptureInterval;
}

}  // namespace pipeline
