// The size rules of one frame: field grid, render scale and size, stabilisation size. Pure functions.
#pragma once

#include <cstdint>

namespace pipeline {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Columns of every analysis field, whatever the output size.
constexpr int kFieldWidth = 480;

// Rounds to nearest, halves away from zero.
int roundHalfAway(double v);

// Field-grid rows for the viewport the host set (instantiate or resize): the grid keeps the viewport's
// aspect, at least 16 rows; above 480 rows (a square grid) at most as many texels as the viewport has
// pixels, and at most 2048 rows.
int fieldHeight(uint32_t viewportWidth, uint32_t viewportHeight);

// Render_Scale option rounded: 1 "Full", 2 "75%", 3 "50%", anything else "Auto", which brings outputs
// above about 9.8 million pixels down to about 3840 x 2160 pixels' worth.
float renderScale(float renderScaleParam, int viewportWidth, int viewportHeight);

// Effect-pass size: each side the viewport's times the scale, at least 16.
Size renderSize(int viewportWidth, int viewportHeight, float scale);

// Above this many pixels the inertia displacement is low-passed once per frame instead of per pixel.
bool isLargeOutput(bool genericInertia, Size render);

// The input's allocated size (at least 1 each), capped per axis at the render size when the scale is reduced.
Size stabilisationSize(uint32_t allocatedWidth, uint32_t allocatedHeight, float scale, Size render);

}  // namespace pipeline
