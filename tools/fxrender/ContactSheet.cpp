/*
 * Builds a contact sheet in one opaque Picture. The constructor fixes the grid and fills the whole
 * sheet with the gap grey. tileOf maps a frame index to a tile, and add box-filters a frame down
 * into that tile, compositing it over a checkerboard. Frames may be added in any order, and a
 * frame that maps to no tile is ignored.
 */
#include "tools/fxrender/ContactSheet.h"

#include <algorithm>
#include <cmath>

namespace fxrender {

namespace {

constexpr uint32_t kGap = 4;
constexpr uint8_t kGapGrey = 24;
constexpr uint32_t kChecker = 8;
constexpr uint8_t kCheckerDark = 52;
constexpr uint8_t kCheckerLight = 76;

}  // namespace

// The clamps keep every count at least 1 and the number of tiles no greater than the number of
// frames. For example, 640x360 frames with thumbWidth 320 give 320x180 tiles.
ContactSheet::ContactSheet(uint32_t frameCount, uint32_t tiles, uint32_t columns, uint32_t frameWidth,
                           uint32_t frameHeight, uint32_t thumbWidth)
    : frameCount_(std::max(frameCount, 1u)),
      tiles_(std::clamp(tiles, 1u, std::max(frameCount, 1u))),
      columns_(std::clamp(columns, 1u, tiles_)),
      tileWidth_(std::max(1u, std::min(thumbWidth, frameWidth))),
      tileHeight_(std::max(1u, static_cast<uint32_t>(std::lround(double(tileWidth_) * frameHeight /
                                                                 std::max(frameWidth, 1u))))) {
    // Rounding-up division: 12 tiles in 4 columns make 3 rows. The sheet is then 4*320+5*4 = 1300
    // by 3*180+4*4 = 556, with a gap on every side.
    const uint32_t rows = (tiles_ + columns_ - 1) / columns_;
    sheet_ = host::Picture::filled(columns_ * tileWidth_ + (columns_ + 1) * kGap, rows * tileHeight_ + (rows + 1) * kGap,
                                   kGapGrey, kGapGrey, kGapGrey, 255);
}

int ContactSheet::tileOf(uint32_t index) const {
    for (uint32_t k = 0; k < tiles_; ++k) {
        // Frames are spread evenly, and the first and last are always shown. With 48 frames on 12
        // tiles, tile k shows round(k*47/11): 0, 4, 9 and so on up to 47.
        const uint32_t shown =
            tiles_ == 1 ? 0 : static_cast<uint32_t>(std::lround(double(k) * (frameCount_ - 1) / (tiles_ - 1)));
        if (shown == index) return static_cast<int>(k);
    }
    return -1;
}

void ContactSheet::add(uint32_t index, const host::Picture& frame) {
    const int tile = tileOf(index);
    if (tile < 0 || frame.width == 0 || frame.height == 0) return;
    const uint32_t col = static_cast<uint32_t>(tile) % columns_, row = static_cast<uint32_t>(tile) / columns_;
    const uint32_t left = kGap + col * (tileWidth_ + kGap);
    // Picture rows run bottom-up; tile rows count from the top of the sheet.
    const uint32_t bottom = sheet_.height - (row + 1) * (tileHeight_ + kGap);
    for (uint32_t ty = 0; ty < tileHeight_; ++ty) {
        const uint32_t y0 = ty * frame.height / tileHeight_;
        // The max keeps at least one source row per tile row when the frame is barely taller than
        // the tile.
        const uint32_t y1 = std::max(y0 + 1, (ty + 1) * frame.height / tileHeight_);
        for (uint32_t tx = 0; tx < tileWidth_; ++tx) {
            const uint32_t x0 = tx * frame.width / tileWidth_;
            const uint32_t x1 = std::max(x0 + 1, (tx + 1) * frame.width / tileWidth_);
            // Box average of the premultiplied pixels the tile pixel covers.
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint32_t y = y0; y < y1; ++y) {
                for (uint32_t x = x0; x < x1; ++x) {
                    const uint8_t* s = frame.at(x, y);
                    for (int c = 0; c < 4; ++c) sum[c] += s[c];
                }
            }
            const double n = double(y1 - y0) * (x1 - x0);
            const uint8_t check = ((tx / kChecker + ty / kChecker) % 2) ? kCheckerLight : kCheckerDark;
            // Adding premultiplied colour to the checker weighted by 1 - alpha lays the frame over
            // the checker, so fully transparent pixels show the checker grey.
            const double a = sum[3] / n / 255.0;
            uint8_t* d = sheet_.at(left + tx, bottom + ty);
            for (int c = 0; c < 3; ++c) {
                d[c] = static_cast<uint8_t>(std::min(255L, std::lround(sum[c] / n + check * (1.0 - a))));
            }
            d[3] = 255;
        }
    }
}

}  // namespace fxrender
