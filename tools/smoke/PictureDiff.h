// How far apart two renderings of the same frame are, in 8-bit channel steps.
#pragma once

#include <cstdint>
#include <string>

#include "host/Texture.h"

namespace smoke {

struct PictureDiff {
    bool sameSize = false;
    int maxChannelDiff = 0;      // largest |a - b| over all channels
    double meanChannelDiff = 0;  // mean |a - b| over all channels
    double largeDiffShare = 0;   // share of pixels with some channel off by more than largeStep
    std::string describe() const;
};

PictureDiff comparePictures(const host::Picture& a, const host::Picture& b, int largeStep);

// Share of pixels with non-zero alpha: a plug-in that drew nothing leaves the cleared framebuffer at 0.
double coveredShare(const host::Picture& picture);

}  // namespace smoke
