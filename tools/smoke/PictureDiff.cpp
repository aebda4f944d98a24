/*
 * Measures how two RGBA pictures differ, channel by channel, and how much of one picture was
 * drawn. comparePictures fills a PictureDiff, which describe() turns into a one-line summary.
 * coveredShare looks only at the alpha bytes.
 */
#include "tools/smoke/PictureDiff.h"

#include <cstdio>
#include <cstdlib>

namespace smoke {

std::string PictureDiff::describe() const {
    // When sizes differ the other fields stay at zero, so the summary prints no numbers.
    if (!sameSize) return "sizes differ";
    char text[160];
    std::snprintf(text, sizeof text, "max channel diff %d, mean %.4f, pixels off by a lot %.4f%%", maxChannelDiff,
                  meanChannelDiff, largeDiffShare * 100.0);
    return text;
}

PictureDiff comparePictures(const host::Picture& a, const host::Picture& b, int largeStep) {
    PictureDiff d;
    const size_t bytes = static_cast<size_t>(a.width) * a.height * 4;
    // Both buffers must also hold exactly width × height × 4 bytes. Two empty pictures count as
    // the same size and return all zeros, which avoids dividing by zero below.
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == bytes && b.rgba.size() == bytes;
    if (!d.sameSize || bytes == 0) return d;
    uint64_t sum = 0;
    size_t large = 0;
    for (size_t i = 0; i < bytes; i += 4) {
        int pixelMax = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int diff = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            sum += static_cast<uint64_t>(diff);
            if (diff > pixelMax) pixelMax = diff;
        }
        if (pixelMax > d.maxChannelDiff) d.maxChannelDiff = pixelMax;
        // A pixel counts once its worst channel exceeds largeStep. With largeStep 8, a pixel off
        // by 3, 9, 0, 0 counts, but one off by 8 in every channel does not.
        if (pixelMax > largeStep) ++large;
    }
    // The mean is taken over channels (bytes), while the share is taken over pixels (bytes / 4).
    d.meanChannelDiff = static_cast<double>(sum) / static_cast<double>(bytes);
    d.largeDiffShare = static_cast<double>(large) / static_cast<double>(bytes / 4);
    return d;
}

double coveredShare(const host::Picture& picture) {
    const size_t pixels = picture.rgba.size() / 4;
    if (pixels == 0) return 0.0;
    size_t covered = 0;
    for (size_t i = 0; i < pixels; ++i) covered += picture.rgba[i * 4 + 3] != 0;
    return static_cast<double>(covered) / static_cast<double>(pixels);
}

}  // namespace smoke
