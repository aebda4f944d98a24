// A scripted show: one to three instances on one context, driven at 60 steps per second of show time as
// fast as the machine allows. Every parameter is swept (ranges as slow triangles, options stepped),
// viewports change, the tempo changes, the host's time pauses and seeks back and forward, and one instance
// is made anew every cycle. Every call goes through fxfuzz's checker; pictures, GL objects and resident
// memory are checked on a schedule; measurement windows compare an instance that has lived through the
// show (or was made hours ago, with the aged build's real-time clock) with a young one. With a build of the
// memory test effect beside it, the windows also check that echo captures and the state memory advance.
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
#include "tools/fxfuzz/CallChecker.h"
#include "tools/fxshow/ShowFigures.h"

namespace fxshow {

struct ShowOptions {
    bool hostClock = false;        // FX_DEMO_CLOCK: the plug-in follows the host's time
    double showSeconds = 3600;     // show time at 60 steps per second
    double ageHours = 10;          // age of the show and "old" instances (aged build, real-time clock)
    uint32_t width = 128, height = 72;
    int instances = 3;
    double windowEvery = 600;      // show seconds between measurement windows (one also at the start)
    int windowPatterns = 120;      // glitch steps each probe must show in a window
    double progressEvery = 0;      // show seconds between progress lines (0: none)
    bool verbose = false;          // every window's figures
};

class Show {
public:
    // `memory`: the memory test effect's binary (aged like `library`), or null for no memory windows.
    Show(const host::PluginLibrary& library, const ShowOptions& options,
         const host::PluginLibrary* memory = nullptr);
    ~Show();
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    bool setUp();   // textures, host state, the show's instances; false when they cannot be made
    void run();     // the whole show, then every instance is de-instantiated and leftovers counted
    const ShowFigures& figures() const { return figures_; }

private:
    struct Player {
        void* id = nullptr;
        uint32_t w = 0, h = 0;
        double hostTime = 0;
        uint64_t step = 0;  // the probes' own count of pictures, for the disc's position
        std::unique_ptr<host::HostFramebuffer> fb;
        std::vector<float> lastSent;  // per parameter, NaN before the first send
        bool memoryEffect = false;    // an instance of the memory test effect
    };
    struct ParamInfo {
        uint32_t type = 0;
        float lo = 0, hi = 1, def = 0;
        uint32_t options = 0;
    };

    kit::FFMixed call(const Player& p, uint32_t code, const void* input) {
        return (p.memoryEffect ? *memoryChecker_ : checker_).call(code, kit::mixedPointer(input), p.id);
    }
    bool make(Player& p, uint32_t w, uint32_t h, double ageHours, bool memoryEffect = false);
    void drop(Player& p);
    void resize(Player& p, uint32_t w, uint32_t h);
    void setParam(Player& p, const char* name, float value);
    void setParamIndex(Player& p, uint32_t index, float value);
    bool frame(Player& p, const host::InputTexture& input, double hostTime, float bpm);
    void checkPicture(Player& p, const char* who);
    void readProbe(Player& p);  // a probe's picture into pixels_, checked like every other picture
    // Both probes, `warm` then `measured` frames, 1/60 s of host time apart, each on inputs[its step]; each
    // measured picture is read and handed to `add` with the probe's index.
    void stepProbes(Player* const (&probes)[2], int warm, int measured,
                    const std::vector<std::unique_ptr<host::InputTexture>>& inputs,
                    const std::function<void(int, const Player&)>& add);

    void showStep(uint64_t n);
    void automate(Player& p, size_t which, double t);
    void cycleEnd(uint64_t cycle);
    void window();
    void patternWindow(float rate);
    void debrisWindow();
    void memoryWindow();
    void stepOldDebris();
    double wallSeconds() const;

    const host::PluginLibrary& library_;
    ShowOptions o_;
    ShowFigures figures_;
    fxfuzz::CallChecker checker_;
    const host::PluginLibrary* memory_;
    std::unique_ptr<fxfuzz::CallChecker> memoryChecker_;
    std::vector<ParamInfo> params_;

    std::vector<std::unique_ptr<host::InputTexture>> walk_;  // the keyed disc, one picture per step of its cycle
    std::unique_ptr<host::InputTexture> ramp_;               // the pattern probes' luma ramp
    std::vector<Player> players_;
    std::vector<std::unique_ptr<host::InputTexture>> numbered_;  // memory probes' inputs, red numbers the frame
    Player oldPattern_, oldDebris_, oldMemory_;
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
