// fxrender's command line: what to load, what to feed it, how to drive it and where the pictures go.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

enum class ParseResult { Run, Help, Error };

// Options taking a value: the handler answers whether the value was acceptable, the text says what is expected.
using OptionHandler = std::function<bool(const std::string&)>;
using ValuedOptions = std::map<std::string, std::pair<OptionHandler, const char*>>;
using FlagOptions = std::map<std::string, std::function<void()>>;
// Reads "--name value", "--name=value" and flags in order: Help on -h or --help, Error with a message that
// names the option, else Run.
ParseResult parseOptions(int argc, const char* const* argv, const ValuedOptions& valued, const FlagOptions& flags,
                         std::string* error);

// Fills `options` from argv; on Error, `error` says what was wrong with which option.
ParseResult parseCommandLine(int argc, const char* const* argv, RenderOptions* options, std::string* error);

// "WxH" with both sides 1..16384.
bool parseSize(const std::string& text, uint32_t* width, uint32_t* height);

std::string usageText();

}  // namespace fxrender
