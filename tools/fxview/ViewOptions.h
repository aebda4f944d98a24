// fxview's command line: what to load and show, the first settings, and an optional script that drives the
// viewer without a person (for tests and for making screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/toolkit/CommandOptions.h"

namespace fxview {

struct ViewOptions {
    std::string pluginPath;       // empty: the plug-in built beside fxview
    std::string source = "demo";  // as fxrender: demo, demo-backdrop, a PNG, a folder or a video file
    uint32_t width = 0;           // output size; 0: the source's own
    uint32_t height = 0;
    double fps = 24.0;            // one step is 1 / fps seconds; folders show fps files a second
    double start = 0.0;           // host time of frame 0
    double bpm = 120.0;
    std::vector<std::string> params;  // "Name=Value", applied before the first frame
    std::string scriptPath;       // run these commands, then quit
    std::string saveDir = ".";    // where the "save PNG" button writes
    uint32_t windowWidth = 1280;
    uint32_t windowHeight = 720;
    bool checkGlState = false;
    bool paused = false;
};

using ParseResult = toolkit::ParseResult;

ParseResult parseCommandLine(int argc, const char* const* argv, ViewOptions* options, std::string* error);
std::string usageText();

}  // namespace fxview
