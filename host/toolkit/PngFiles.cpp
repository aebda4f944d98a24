/*
 * Moves pictures between PNG files and memory through stb_image. Reading flips rows and
 * premultiplies; writing flips rows and unpremultiplies a copy. resized resamples bilinearly.
 * readPng checks the header size before decoding, so an oversized file is refused before its
 * pixels are allocated.
 */
#include "host/toolkit/PngFiles.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace toolkit {

namespace {

constexpr int kMaxSide = 16384;

}  // namespace

void premultiply(uint8_t* px) {
    // This rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((px[c] * px[3] + 127) / 255);
}

void unpremultiply(uint8_t* px) {
    const unsigned a = px[3];
    // A fully transparent pixel has no colour to recover, so it is written as black instead of
    // dividing by zero.
    if (a == 0) {
        px[0] = px[1] = px[2] = 0;
        return;
    }
    // The clamp catches colour above alpha. Colour 100 at alpha 128 gives (25500 + 64) / 128 =
    // 199.
    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::min(255u, (px[c] * 255u + a / 2) / a));
}

bool readPng(const std::string& path, host::Picture* picture, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = "no such file: '" + path + "'";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // stbi_info reads only the header.
    if (!stbi_info(path.c_str(), &w, &h, &channels)) {
        *error = "cannot read '" + path + "' as a picture: " + stbi_failure_reason();
        return false;
    }
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        *error = "'" + path + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", outside 1..16384 per side";
        return false;
    }
    // Asking for 4 channels makes stb expand grey, palette and RGB files to RGBA; the unique_ptr
    // frees the pixels on every return.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) {
        *error = "cannot read '" + path + "': " + stbi_failure_reason();
        return false;
    }
    picture->width = static_cast<uint32_t>(w);
    picture->height = static_cast<uint32_t>(h);
    picture->rgba.resize(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // File row 0 is the top row, so it goes to picture row h - 1.
        std::copy_n(pixels.get() + (h - 1 - y) * row, row, picture->rgba.data() + y * row);
    }
    for (size_t i = 0; i < picture->rgba.size(); i += 4) premultiply(&picture->rgba[i]);
    return true;
}

bool writePng(const std::string& path, const host::Picture& picture, std::string* error) {
    const size_t row = static_cast<size_t>(picture.width) * 4;
    if (picture.width == 0 || picture.height == 0 || picture.rgba.size() != row * picture.height) {
        *error = "nothing to write to '" + path + "'";
        return false;
    }
    // Works on a copy, so the caller's premultiplied picture is left unchanged.
    std::vector<uint8_t> file(picture.rgba.size());
    for (uint32_t y = 0; y < picture.height; ++y) {
        std::copy_n(picture.rgba.data() + (picture.height - 1 - y) * row, row, file.data() + y * row);
    }
    for (size_t i = 0; i < file.size(); i += 4) unpremultiply(&file[i]);
    if (!stbi_write_png(path.c_str(), static_cast<int>(picture.width), static_cast<int>(picture.height), 4, file.data(),
                        static_cast<int>(row))) {
        *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

host::Picture resized(const host::Picture& src, uint32_t width, uint32_t height) {
    host::Picture out = host::Picture::filled(width, height, 0, 0, 0, 0);
    if (src.width == 0 || src.height == 0) return out;
    for (uint32_t y = 0; y < height; ++y) {
        // Maps output pixel centres onto the source. Halving 4 rows to 2, output row 1 samples
        // source row 2.5, halfway between rows 2 and 3.
        const float fy = std::clamp((y + 0.5f) * src.height / height - 0.5f, 0.0f, float(src.height - 1));
        const uint32_t y0 = static_cast<uint32_t>(fy), y1 = std::min(y0 + 1, src.height - 1);
        const float ty = fy - static_cast<float>(y0);
        for (uint32_t x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) * src.width / width - 0.5f, 0.0f, float(src.width - 1));
            const uint32_t x0 = static_cast<uint32_t>(fx), x1 = std::min(x0 + 1, src.width - 1);
            const float tx = fx - static_cast<float>(x0);
            uint8_t* px = out.at(x, y);
            for (int c = 0; c < 4; ++c) {
                // top blends the two pixels of row y1 across x, bottom those of row y0, and the
                // two are then mixed by ty.
                const float top = src.at(x0, y1)[c] * (1 - tx) + src.at(x1, y1)[c] * tx;
                const float bottom = src.at(x0, y0)[c] * (1 - tx) + src.at(x1, y0)[c] * tx;
                px[c] = static_cast<uint8_t>(std::lround(bottom * (1 - ty) + top * ty));
            }
        }
    }
    return out;
}

}  // namespace toolkit
