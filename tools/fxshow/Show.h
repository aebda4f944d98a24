// A scripted show: one to three instances on one context, driven at 60 steps per second of show time as
// fast as the machine allows. Every parameter is swept (ranges as slow triangles, options stepped),
// viewports change, the tempo changes, the host's time pauses and seeks back and forward, and one instance
// is made anew every cycle. Every call goes through the call checker (host/toolkit); pictures, GL objects and resident
// memory are checked on a schedule. Measurement windows set probes at several ages (hours or days of their
// clock: the host time, or the held real-time clock of the aged build) against a young one: the clock
// itself (through the clock test effect), the glitch pattern, the variety of the effect's random choices
// over many steps (its CPU model, DadiriModel.h), the data glyphs' scroll, the debris and, with a build of
// the memory test effect beside it, echo captures and the state memory.
// Show.cpp holds the set-up, the calls and the schedule of windows; ShowScript.cpp the script of every step;
// ShowResources.cpp the end-of-cycle checks of GL objects and memory; one Show<Measure>.cpp per window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/GLCensus.h"
#include "host/PluginHost.h"
#include "host/Texture.h"
#include "host/toolkit/CallChecker.h"
#include "tools/fxshow/ShowFigures.h"

namespace fxshow {

struct ShowOptions {
    bool hostClock = false;        // FX_DEMO_CLOCK: the plug-in follows the host's time
    double showSeconds = 3600;     // show time at 60 steps per second
    double ageHours = 10;          // age of the show's own instances (aged build, real-time clock)
    std::vector<double> probeAges = {2, 24, 168};  // hours: the old probes of every window
    uint32_t width = 128, height = 72;
    int instances = 3;
    double windowEvery = 600;      // show seconds between measurement windows (one also at the start)
    int windowPatterns = 120;      // glitch steps each pattern probe draws in a window
    int varietySteps = 1000;       // steps of each random choice the model runs per age
    uint32_t glyphWidth = 960, glyphHeight = 1080;  // the glyph probe's picture
    int glyphFrames = 9;           // pictures per age, 1/240 s apart
    double progressEvery = 0;      // show seconds between progress lines (0: none)
    bool verbose = false;          // every window's figures
    int wrapProbe = 2;             // the first window's wrap probe: 0 none, 1 every feature on, 2 also each alone
};

class Show {
public:
    // `memory`: the memory test effect's binary (aged like `library`), or null for no memory windows;
    // `clock`: the clock test effect's binary (aged), or null for no clock probe.
    Show(const host::PluginLibrary& library, const ShowOptions& options,
         const host::PluginLibrary* memory = nullptr, const host::PluginLibrary* clock = nullptr);
    ~Show();
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    bool setUp();   // textures, host state, the show's instances; false when they cannot be made
    void run();     // the whole show, then every instance is de-instantiated and leftovers counted
    const ShowFigures& figures() const { return figures_; }

private:
    enum class Kind { Effect, Memory, Clock };
    struct Player {
        void* id = nullptr;
        Kind kind = Kind::Effect;
        uint32_t w = 0, h = 0;
        double hostTime = 0;
        uint64_t step = 0;  // the probes' own count of pictures, for the disc's position and the inputs
        uint64_t sent = 0;  // frames sent since it was made
        std::unique_ptr<host::HostFramebuffer> fb;
        std::vector<float> lastSent;  // per parameter, NaN before the first send
    };
    struct ParamInfo {
        uint32_t type = 0;
        float lo = 0, hi = 1, def = 0;
        uint32_t options = 0;
    };
    // One age a window probes: seconds of the probe's clock where it starts.
    struct Age {
        std::string name;
        double seconds = 0;
        bool wrap = false;  // centred on a wrap of the 4096 s period rather than starting there
    };

    const host::PluginLibrary& libraryOf(const Player& p) const;
    kit::FFMixed call(const Player& p, uint32_t code, const void* input);
    // `held`: a probe whose real-time clock reads the host time it is sent (aged build).
    bool make(Player& p, uint32_t w, uint32_t h, double ageHours, Kind kind = Kind::Effect, bool held = false);
    void drop(Player& p);
    void resize(Player& p, uint32_t w, uint32_t h);
    void setParam(Player& p, const char* name, float value);
    void setParamIndex(Player& p, uint32_t index, float value);
    bool frame(Player& p, const host::InputTexture& input, double hostTime, float bpm);
    void checkPicture(Player& p, const char* who);
    void readProbe(Player& p);  // a probe's picture into pixels_, checked like every other picture
    // Both probes, `warm` then `measured` frames, `step` s of host time apart, each on inputs[its step];
    // each measured picture is read and handed to `add` with the probe's index.
    void stepProbes(const std::vector<Player*>& probes, int warm, int measured, double step,
                    const std::vector<std::unique_ptr<host::InputTexture>>& inputs,
                    const std::function<void(int, const Player&)>& add);
    void wear(bool ok, const std::string& what, const std::string& line);

    void showStep(uint64_t n);
    void automate(Player& p, size_t which, double t);
    void cycleEnd(uint64_t cycle);
    std::vector<Age> ages() const;
    void window();
    void clockWindow();
    void patternWindow(float rate);
    void varietyWindow();
    void glyphWindow();
    void debrisWindow();
    void memoryWindow();
    void wrapWindow();
    void stepOldDebris(double step);
    void stepOldMemory();
    double wallSeconds() const;

    const host::PluginLibrary& library_;
    ShowOptions o_;
    ShowFigures figures_;
    toolkit::CallChecker checker_;
    const host::PluginLibrary* memory_;
    const host::PluginLibrary* clockLib_;
    std::unique_ptr<toolkit::CallChecker> memoryChecker_, clockChecker_;
    std::vector<ParamInfo> params_;

    std::vector<std::unique_ptr<host::InputTexture>> walk_;  // the keyed disc, one picture per step of its cycle
    std::vector<std::unique_ptr<host::InputTexture>> debrisWalk_;  // the same at the debris probes' size
    std::unique_ptr<host::InputTexture> ramp_;               // the pattern probes' luma ramp
    std::unique_ptr<host::InputTexture> black_;              // the glyph and clock probes' input
    std::vector<Player> players_;
    std::vector<std::unique_ptr<host::InputTexture>> numbered_;  // memory probes' inputs, red numbers the frame
    Player oldPattern_, oldDebris_, glyph_, clock_;
    std::vector<Player> oldMemory_;  // one per probe age, stepped with the show
    float debrisTime_ = 0;           // the old debris probe's debris time as its frames add it up
    double debrisLast_ = -1;         // the host time of its previous frame
    uint64_t debrisWraps_ = 0;       // its wraps of the 4096 s period
    uint64_t wrapWindowAt_ = 0;      // the wrap the next straddling debris window is for
    double hostTime_ = 0;
    float bpm_ = 120;
    uint64_t remakes_ = 0;
    host::GLCensus baseCensus_, firstCensus_;
    bool censusTaken_ = false;
    std::vector<float> pixels_;
    std::vector<int> offsets_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace fxshow
