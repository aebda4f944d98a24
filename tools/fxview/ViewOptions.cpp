/*
 * Turns fxview's command line into ViewOptions and supplies the help text. parseCommandLine gives
 * toolkit::parseOptions two tables. The first holds options that take a value, each with a
 * description and a setter that writes into *o and returns whether the value is acceptable. The
 * second holds flags with no value. The setters capture o by reference and run during that call,
 * so options not given leave *o as it came in.
 */
#include "tools/fxview/ViewOptions.h"

#include "host/toolkit/CommandOptions.h"

namespace fxview {

ParseResult parseCommandLine(int argc, const char* const* argv, ViewOptions* o, std::string* error) {
    const toolkit::ValuedOptions valued = {
        {"--plugin", {[&](const std::string& v) { o->pluginPath = v; return !v.empty(); }, "a path"}},
        {"--source", {[&](const std::string& v) { o->source = v; return !v.empty(); },
                      "demo, demo-backdrop, a PNG, a folder or a video file"}},
        {"--size", {[&](const std::string& v) { return toolkit::parseSize(v, &o->width, &o->height); },
                    "WIDTHxHEIGHT, each 1 to 16384"}},
        {"--window", {[&](const std::string& v) {
                          // The size is parsed before the minimum is checked, so for 300x200 the
                          // setter returns false with the numbers already written into *o.
                          return toolkit::parseSize(v, &o->windowWidth, &o->windowHeight) && o->windowWidth >= 320 &&
                                 o->windowHeight >= 240;
                      },
                      "WIDTHxHEIGHT, at least 320x240"}},
        {"--fps", {[&](const std::string& v) { return toolkit::parseReal(v, 0.01, 1000.0, &o->fps); }, "0.01 to 1000"}},
        {"--start", {[&](const std::string& v) { return toolkit::parseReal(v, 0.0, 1e6, &o->start); }, "seconds, 0 or more"}},
        {"--bpm", {[&](const std::string& v) { return toolkit::parseReal(v, 1.0, 1000.0, &o->bpm); }, "1 to 1000"}},
        {"--param", {[&](const std::string& v) {
                         // The value is appended before it is checked, so a refused one stays in
                         // o->params. The check only asks for an = that is not the first
                         // character.
                         o->params.push_back(v);
                         return v.find('=') != std::string::npos && v.front() != '=';
                     },
                     "NAME=VALUE"}},
        {"--script", {[&](const std::string& v) { o->scriptPath = v; return !v.empty(); }, "a file of commands"}},
        {"--save-dir", {[&](const std::string& v) { o->saveDir = v; return !v.empty(); }, "a folder"}},
    };
    // Flags can only set their field to true; nothing here turns one off.
    const toolkit::FlagOptions flags = {
        {"--check-gl-state", [&] { o->checkGlState = true; }},
        {"--paused", [&] { o->paused = true; }},
    };
    // Any result other than Run is handed back at once, before the script rule below is applied.
    if (const ParseResult r = toolkit::parseOptions(argc, argv, valued, flags, error); r != ParseResult::Run) return r;
    // A script starts from a still picture and moves only by its own steps.
    if (!o->scriptPath.empty()) o->paused = true;
    return ParseResult::Run;
}

// The help text is written by hand. An option added to the tables above, or a word added to
// parseScript, needs its line here too.
std::string usageText() {
    return R"(usage: fxview [options]

A live preview host: loads an FFGL 2.x plug-in binary and shows what it draws over a checkerboard, with a
panel of the plug-in's own parameters.

  --plugin PATH        plug-in binary (default: the ZizEdovov binary of this build), or a one-file
                       effect's .glsl file, run live: reloaded when it is saved
  --source SRC         demo, demo-backdrop, a PNG (a still), a folder of PNG frames or a video file
                       (looping) (default: demo)
  --size WxH           output size (default: the source's; 640x360 for the demo)
  --param NAME=VALUE   a parameter before the first frame, as fxrender takes it (repeatable)
  --fps F              one step is 1 / F seconds; a folder shows F files a second (default: 24)
  --start SECONDS      host time of the first frame; steps go on from there (default: 0)
  --bpm B              tempo sent with every frame (default: 120; also the panel's BPM field and tap)
  --paused             start paused
  --save-dir DIR       folder for "save PNG" (default: the current folder)
  --window WxH         window size (default: 1280x720)
  --check-gl-state     check the plug-in leaves the host's GL state as it was (always in debug builds)
  --script FILE        run the commands in FILE, one a line, then quit (starts paused at time 0):
                         param NAME=VALUE   set a parameter as the panel does (code 8)
                         step [N]           N frames on (default 1), each 1 / fps seconds later
                         size WxH | size source
                         bpm B              tempo;  tap: a tap on the tap button
                         play SECONDS       play for that long in real time, then pause
                         wait-save SECONDS  (a .glsl run live) wait until a save of the file was
                                            handled since the last wait-save; fail after SECONDS
                         reset              every parameter back to its default
                         save PATH          the plug-in's output as a PNG (straight alpha)
                         screenshot PATH    the whole window as a PNG
                         quit
  -h, --help           this text

Keys: space play / pause, right arrow one step, S save a PNG.
The frame clock follows the host times sent (FX_DEMO_CLOCK is set for the plug-in).
Exit status: 0 done, 1 the plug-in or GL failed, 2 bad command line, input or script.
)";
}

}  // namespace fxview
