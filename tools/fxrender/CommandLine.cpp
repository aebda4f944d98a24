/*
 * Turns fxrender's argv into a RenderOptions by handing two tables to the toolkit's option parser.
 * The first table holds options that take a value: each has a handler that stores into *o and
 * answers whether the value was acceptable, plus a phrase naming what is accepted. The second
 * holds bare flags, each with a handler that sets one field. Numeric range checks are left to the
 * toolkit's parseSize, parseUnsigned and parseReal. Fields no option touches keep whatever *o held
 * before the call. usageText holds the matching help text, whose defaults are applied later by the
 * render job.
 */
#include "tools/fxrender/CommandLine.h"

#include <functional>
#include <map>

#include "host/toolkit/CommandOptions.h"

namespace fxrender {

namespace {

// Upper bound for --frames, the same range the option's description and the usage text name.
constexpr uint32_t kMaxFrames = 1000000;

}  // namespace

// Every handler captures o by reference and writes into it as its option is met. --param appends
// rather than replaces, so repeated --param options keep their command-line order in params.
toolkit::ParseResult parseCommandLine(int argc, const char* const* argv, RenderOptions* o, std::string* error) {
    // Options taking a value; the handler answers whether the value was acceptable.
    const toolkit::ValuedOptions valued = {
        {"--plugin", {[&](const std::string& v) { o->pluginPath = v; return !v.empty(); }, "a path"}},
        {"--source", {[&](const std::string& v) { o->source = v; return !v.empty(); }, "demo, demo-backdrop, a PNG, a folder or a video file"}},
        {"--size", {[&](const std::string& v) { return toolkit::parseSize(v, &o->width, &o->height); },
                    "WIDTHxHEIGHT, each 1 to 16384"}},
        {"--frames", {[&](const std::string& v) { return toolkit::parseUnsigned(v, 1, kMaxFrames, &o->frames); },
                      "a whole number from 1 to 1000000"}},
        {"--fps", {[&](const std::string& v) { return toolkit::parseReal(v, 0.01, 1000.0, &o->fps); }, "a number of frames per second, 0.01 to 1000"}},
        {"--start", {[&](const std::string& v) { return toolkit::parseReal(v, 0.0, 1e6, &o->start); }, "seconds, 0 or more"}},
        {"--bpm", {[&](const std::string& v) { return toolkit::parseReal(v, 1.0, 1000.0, &o->bpm); }, "beats per minute, 1 to 1000"}},
        {"--param", {[&](const std::string& v) {
                         // The value is stored before it is checked, so the entry is in params
                         // even when the check below rejects it.
                         o->params.push_back(v);
                         // Accepted only with an '=' that is not the first character: "Amount=0.8"
                         // passes, while "=0.8" and "Amount" fail. An empty value has no '=', so
                         // the && stops before front() is reached.
                         return v.find('=') != std::string::npos && v.front() != '=';
                     },
                     "NAME=VALUE"}},
        {"--out", {[&](const std::string& v) { o->outDir = v; return !v.empty(); }, "a folder or a video file"}},
        {"--sheet", {[&](const std::string& v) { o->sheetPath = v; return !v.empty(); }, "a PNG path"}},
        {"--sheet-tiles", {[&](const std::string& v) { return toolkit::parseUnsigned(v, 1, 1000, &o->sheetTiles); }, "1 to 1000"}},
        {"--sheet-columns", {[&](const std::string& v) { return toolkit::parseUnsigned(v, 1, 100, &o->sheetColumns); }, "1 to 100"}},
        {"--thumb-width", {[&](const std::string& v) { return toolkit::parseUnsigned(v, 8, 4096, &o->thumbWidth); }, "8 to 4096 pixels"}},
    };
    // Flags take no value and each changes one field from its default; --no-frames is the one that
    // clears a field rather than setting it.
    const toolkit::FlagOptions flags = {
        {"--no-frames", [&] { o->writeFrames = false; }},
        {"--list-params", [&] { o->listParams = true; }},
        {"--quiet", [&] { o->quiet = true; }},
        {"--stats", [&] { o->stats = true; }},
        {"--check-gl-state", [&] { o->checkGlState = true; }},
    };

    // Any result other than Run is passed back unchanged for the caller to act on, with *error
    // filled by the parser where it reports one.
    if (const toolkit::ParseResult r = toolkit::parseOptions(argc, argv, valued, flags, error); r != toolkit::ParseResult::Run) return r;
    return toolkit::ParseResult::Run;
}

// The defaults this text names for frames, size and sheet path are applied by the render job, not
// by parseCommandLine, which leaves 0 or empty in those fields.
std::string usageText() {
    return R"(usage: fxrender [options]

Loads an FFGL 2.x plug-in binary, feeds it frames at fixed host times and writes what it draws as PNG
frames plus a contact sheet, or as a video file.

  --plugin PATH        plug-in binary (default: the ZizEdovov binary of this build)
  --source SRC         demo           a figure walking across, keyed by alpha, transparent around it
                       demo-backdrop  the same figure over an opaque dark backdrop (for Luma Key, Source)
                       FILE.png       one picture, fed every frame
                       FOLDER         the folder's PNG files in name order, one per frame (cycled)
                       CLIP           any other file: a video FFmpeg decodes; every frame at the
                                      clip's own times, alpha kept, sound copied to a video --out
                       (default: demo)
  --size WxH           output size (default: the source's size; 640x360 for the demo)
  --frames N           frames to render (default: 48, the number of files in a folder, a whole clip)
  --fps F              frame rate; frame n is sent host time start + n / F (default: 24)
  --start SECONDS      host time of the first frame (default: 0)
  --bpm B              tempo sent with every frame (default: 120)
  --param NAME=VALUE   set a parameter by name; VALUE is a number or an option label, e.g.
                       --param Palette=Cyber --param Amount=0.8 --param "Scope=Person" (repeatable)
  --list-params        print the plug-in's parameters and exit
  --out DIR            folder for frame_0000.png ... (default: out)
  --out FILE.mp4       a video: .mp4/.m4v H.264 yuv420p for players (transparency over black);
                       .mov ProRes 4444, .mkv FFV1, .webm VP9: all three keep alpha
  --sheet PATH         contact sheet (default: DIR/contact-sheet.png; none for a video unless given)
  --sheet-tiles N      frames on the contact sheet, evenly spread (default: 12)
  --sheet-columns N    tiles per row (default: 4)
  --thumb-width W      tile width in pixels (default: 320)
  --no-frames          write only the contact sheet
  --quiet              no progress bar
  --stats              time decode, upload, plug-in (GPU timer), read-back and encode per frame
  --check-gl-state     check the plug-in leaves the host's GL state as it was (always in debug builds)
  -h, --help           this text

Frames are written with straight alpha; the contact sheet shows them over a checkerboard.
The frame clock follows the host times sent (FX_DEMO_CLOCK is set for the plug-in).
Exit status: 0 done, 1 the plug-in or GL failed, 2 bad command line, input or output file.
)";
}

}  // namespace fxrender
