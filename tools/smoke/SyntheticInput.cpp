/*
 * Builds one frame of the synthetic input pixel by pixel in integer arithmetic: a red and green
 * gradient with blue stripes in 6-pixel cells, a disc whose centre moves with the frame index, and
 * the rows with y below h/8 made half transparent with the colour scaled to match.
 */
#include "tools/smoke/SyntheticInput.h"

namespace smoke {

host::Picture syntheticFrame(uint32_t width, uint32_t height, uint32_t index) {
    host::Picture picture = host::Picture::filled(width, height, 0, 0, 0, 0);
    // Returning here also keeps the modulo by w below from dividing by zero.
    if (width == 0 || height == 0) return picture;
    // Integer arithmetic only, so no platform's maths library can change a byte.
    const int64_t w = width, h = height;
    // Example for w = 320: frame 0 gives 40, frame 3 gives 80, and frame 24 wraps back to 40.
    const int64_t cx = (w / 8) + (static_cast<int64_t>(index) * w / 24) % w;
    const int64_t cy = h / 2;
    const int64_t r = h / 4;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            uint8_t* p = picture.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            int64_t red = 255 * x / (w > 1 ? w - 1 : 1);
            int64_t green = 255 * y / (h > 1 ? h - 1 : 1);
            int64_t blue = ((x / 6 + y / 6 + index) % 4) * 60 + 40;
            int64_t alpha = 255;
            const int64_t dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= r * r) {
                red = 250;
                green = 240 - ((x + y) % 16) * 8;
                blue = 30;
            }
            if (y < h / 8) {
                alpha = 128;  // premultiplied: colour scaled with alpha
                red = red * alpha / 255;
                green = green * alpha / 255;
                blue = blue * alpha / 255;
            }
            p[0] = static_cast<uint8_t>(red);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(blue);
            p[3] = static_cast<uint8_t>(alpha);
        }
    }
    return picture;
}

}  // namespace smoke
