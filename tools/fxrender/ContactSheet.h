// A grid of evenly spread frames of a render, scaled down and laid over a checkerboard so that
// transparent parts show, with a thin gap between tiles. The sheet itself is opaque.
#pragma once

#include <cstdint>

#include "host/Texture.h"

namespace fxrender {

class ContactSheet {
public:
    // frameCount frames of frameWidth x frameHeight; at most `tiles` of them, `columns` per row, each
    // tile thumbWidth wide (never wider than a frame) with the frame's aspect.
    ContactSheet(uint32_t frameCount, uint32_t tiles, uint32_t columns, uint32_t frameWidth, uint32_t frameHeight,
                 uint32_t thumbWidth);

    // The tile frame `index` goes to, or -1 when the sheet does not show it.
    int tileOf(uint32_t index) const;
    // Lays a premultiplied frame into its tile (nothing when the sheet does not show it).
    void add(uint32_t index, const host::Picture& frame);

    const host::Picture& picture() const { return sheet_; }

private:
    uint32_t frameCount_;
    uint32_t tiles_;
    uint32_t columns_;
    uint32_t tileWidth_;
    uint32_t tileHeight_;
    host::Picture sheet_;
};

}  // namespace fxrender
