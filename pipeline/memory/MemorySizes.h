// Size rules of the effect-memory targets: echo slots and state pair follow the host viewport, the pre
// target follows the render size. Pure functions.
#pragma once

#include "kit/GL.h"
#include "pipeline/records/FrameFeatures.h"
#include "pipeline/records/FrameSizes.h"

namespace pipeline {

// Pixels the echo slots and the state pair may hold at most: 1920 x 1080.
constexpr double kMemoryPixelCap = 2073600.0;
// The least pre pixel budget that counts.
constexpr double kMinPreBudget = 4096.0;

// Above `budget` pixels both sides shrink by the same factor (truncated), each kept at 8 or more.
Size capPixels(Size size, double budget);

// Echo slots (history scale) and state pair (state scale): the viewport times the scale, each side at
// least 8, then capped at kMemoryPixelCap.
Size memorySize(int viewportWidth, int viewportHeight, float scale);

// The pre target's size for an effect pass at `render` (after its 16-texel minimum): never below 720
// lines for taller outputs, full size for outputs of 720 lines or less, within the budget; a fixed
// size (both sides above 0) replaces all of that.
Size preSize(Size render, const PreSettings& settings);
// RGBA32F with a fixed size (exact per-texel data), RGBA16F otherwise.
GLenum preFormat(const PreSettings& settings);

// Seconds between echo captures: the effect's Delay, at least 0.02, or the default without one.
float captureInterval(bool hasDelay, float delay, float defaultInterval);

}  // namespace pipeline
