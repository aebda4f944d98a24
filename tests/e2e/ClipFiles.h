// Tiny video files made and examined with FFmpeg's libraries directly, for the tests of the video tools:
// a clip written with chosen frame times, pictures, alpha and sound, and what a written file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/Texture.h"

namespace e2e {

struct ClipSpec {
    uint32_t width = 64;
    uint32_t height = 36;
    std::vector<int64_t> frameMs;  // the frames' times in milliseconds; empty: no video stream
    bool alpha = false;            // PNG pictures with alpha (in .mov / .mkv) instead of MPEG-4 Part 2
    double audioSeconds = 0.0;     // AAC sound of that length; 0: none
    // The picture of frame n, straight RGBA8, rows top-down.
    std::function<std::vector<uint8_t>(uint32_t n)> picture;
};

// Writes the clip; false with `error`. The container follows the name (.mkv, .mov, .mp4, .m4a).
bool makeClip(const std::string& path, const ClipSpec& spec, std::string* error);

struct ClipInfo {
    bool opened = false;
    std::string videoCodec;
    uint32_t width = 0, height = 0;
    bool alphaFormat = false;           // the stream's pixel format has alpha
    std::vector<double> frameSeconds;   // video packet times from the file's start, in display order
    std::string audioCodec;             // empty without sound
    size_t audioPackets = 0;
    size_t audioBytes = 0;
};

ClipInfo probeClip(const std::string& path);

}  // namespace e2e
