// Pictures as PNG files. In memory a picture is premultiplied RGBA8 with rows bottom-up, as GL and the
// plug-in use it; on disk it is straight-alpha RGBA with rows top-down, as image viewers expect.
#pragma once

#include <string>

#include "host/Texture.h"

namespace toolkit {

// Any PNG (grey, palette, RGB or RGBA, 8 or 16 bits) as premultiplied RGBA8.
bool readPng(const std::string& path, host::Picture* picture, std::string* error);
bool writePng(const std::string& path, const host::Picture& picture, std::string* error);

// Premultiplied to straight colour and back, per 8-bit pixel, rounding to nearest.
void unpremultiply(uint8_t* rgba);
void premultiply(uint8_t* rgba);

// Bilinear resampling of a premultiplied picture to a new size.
host::Picture resized(const host::Picture& picture, uint32_t width, uint32_t height);

}  // namespace toolkit
