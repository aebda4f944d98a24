// Valid premultiplied colour in a float read-back: every channel finite, alpha in [0, 1], colour in
// [0, alpha].
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace toolkit {

struct PixelVerdict {
    size_t invalid = 0;
    std::string first;  // "x,y = (r g b a)" of the first invalid pixel, bottom row first
};

bool validPremultiplied(float r, float g, float b, float a);
PixelVerdict checkPixels(const std::vector<float>& rgba, size_t width);

}  // namespace toolkit
