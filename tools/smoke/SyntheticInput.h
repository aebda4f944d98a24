// The deterministic moving picture the smoke run feeds the plug-in: the same bytes on every platform.
#pragma once

#include <cstdint>

#include "host/Texture.h"

namespace smoke {

// Frame `index` of a width x height premultiplied RGBA8 sequence: a colour gradient with fine stripes,
// a half-transparent band along the bottom and an opaque disc travelling left to right.
host::Picture syntheticFrame(uint32_t width, uint32_t height, uint32_t index);

}  // namespace smoke
