// The built-in source: a figure that walks across the frame, swinging arms and legs, with a jump and a
// wave in each crossing: movement enough for the motion, inertia and debris features. Its alpha keys the
// figure (soft 1.5-pixel edge); around it the picture is transparent, or an opaque dark backdrop.
#pragma once

#include <cstdint>

#include "host/Texture.h"

namespace toolkit {

class DemoFigure {
public:
    // backdrop: an opaque dark grid (straight luma below 0.08, under the default luma key) instead of
    // transparency around the figure.
    DemoFigure(uint32_t width, uint32_t height, bool backdrop) : width_(width), height_(height), backdrop_(backdrop) {}

    // The premultiplied picture at `seconds` (the figure crosses the frame every 6 s).
    host::Picture frame(double seconds) const;

private:
    uint32_t width_;
    uint32_t height_;
    bool backdrop_;
};

}  // namespace toolkit
