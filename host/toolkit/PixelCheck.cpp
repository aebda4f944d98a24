/*
 * Scans a flat RGBA float buffer four values at a time, counting invalid pixels and describing
 * only the first one.
 */
#include "host/toolkit/PixelCheck.h"

#include <cmath>
#include <sstream>

namespace toolkit {

bool validPremultiplied(float r, float g, float b, float a) {
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a)) return false;
    return a >= 0.0f && a <= 1.0f && r >= 0.0f && g >= 0.0f && b >= 0.0f && r <= a && g <= a && b <= a;
}

PixelVerdict checkPixels(const std::vector<float>& rgba, size_t width) {
    PixelVerdict v;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (validPremultiplied(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3])) continue;
        // Pixel n sits at column n % width and row n / width, so with width 640, pixel 1300 is at
        // 20,2. A width of 0 still counts pixels but records no position.
        if (v.invalid++ == 0 && width > 0) {
            std::ostringstream s;
            s << (i / 4) % width << "," << (i / 4) / width << " = (" << rgba[i] << " " << rgba[i + 1] << " "
              << rgba[i + 2] << " " << rgba[i + 3] << ")";
            v.first = s.str();
        }
    }
    return v;
}

}  // namespace toolkit
