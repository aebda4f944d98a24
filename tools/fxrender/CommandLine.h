// fxrender's command line: what to load, what to feed it, how to drive it and where the pictures go.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/toolkit/CommandOptions.h"

namespace fxrender {

struct RenderOptions {
    std::string pluginPath;       // empty: the plug-in built beside fxrender
    std::string source = "demo";  // "demo", "demo-backdrop", a PNG file or a folder of PNG frames
    uint32_t width = 0;           // 0: the source's own size (640 x 360 for the demo)
    uint32_t height = 0;
    uint32_t frames = 0;          // 0: 48, or the number of files in a folder
    double fps = 24.0;
    double start = 0.0;           // host time of the first frame, seconds
    double bpm = 120.0;
    std::vector<std::string> params;  // "Name=Value" as given, in order
    std::string outDir = "out";   // a folder for PNG frames, or a video file (.mp4, .mov, .mkv, ...)
    std::string sheetPath;        // empty: <outDir>/contact-sheet.png
    uint32_t sheetTiles = 12;
    uint32_t sheetColumns = 4;
    uint32_t thumbWidth = 320;
    bool writeFrames = true;
    bool listParams = false;
    bool quiet = false;
    bool stats = false;           // time each stage of a frame and print the figures
    bool checkGlState = false;    // compare the host's GL state around every plug-in call
};

// Fills `options` from argv; on Error, `error` says what was wrong with which option.
toolkit::ParseResult parseCommandLine(int argc, const char* const* argv, RenderOptions* options, std::string* error);

std::string usageText();

}  // namespace fxrender
