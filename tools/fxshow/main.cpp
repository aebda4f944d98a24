// fxshow: a show-length run of any FFGL 2.x plug-in binary through our own host (Show.h), by default the
// aged fixture build of ZizEdovov, whose real-time clock can start as if the instance had been made hours
// ago or be held at the times its driver sends. Prints the figures and every check's count of faults; the
// options are in kUsage (--help).
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/GLContext.h"
#include "host/PluginHost.h"
#include "tools/fxshow/Show.h"

namespace {

// The three plug-in paths default to build-time paths. Without the build macro the memory or clock
// path is none, and main then leaves that library unloaded.
struct Options {
    std::string plugin = ZI_AGED_PLUGIN;
#ifdef ZI_AGED_MEMORY_PLUGIN
    std::string memoryPlugin = ZI_AGED_MEMORY_PLUGIN;
#else
    std::string memoryPlugin = "none";
#endif
#ifdef ZI_AGED_CLOCK_PLUGIN
    std::string clockPlugin = ZI_AGED_CLOCK_PLUGIN;
#else
    std::string clockPlugin = "none";
#endif
    fxshow::ShowOptions show;
    bool help = false;
};

// Hours as "2,24,168": each above 0.
bool ages(const char* text, std::vector<double>& out) {
    out.clear();
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // !(v > 0.0) also rejects NaN, which fails every comparison.
        if (end == p || !(v > 0.0) || v > 87600.0) return false;
        out.push_back(v);
        p = end;
        if (*p == ',') ++p;
        else if (*p) return false;
    }
    return !out.empty();
}

// Reads "WxH", such as "128x72", and sets w and h only when both are 16 to 4096; on failure both
// are left as they were.
bool size(const char* text, uint32_t& w, uint32_t& h) {
    unsigned a = 0, b = 0;
    if (std::sscanf(text, "%ux%u", &a, &b) != 2 || a < 16 || b < 16 || a > 4096 || b > 4096) return false;
    w = a;
    h = b;
    return true;
}

// Accepts a whole string that strtod reads as a number of 0 or above, such as "600" or "0.5";
// trailing text such as "10s" fails, and so does a negative value.
bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text && out >= 0.0;
}

const char* const kUsage =
    "usage: fxshow [options]\n"
    "A show-length run of a plug-in through our host; prints the figures and every check's faults.\n"
    "  --plugin PATH          the plug-in (default: the aged build ZizEdovovAged)\n"
    "  --memory-plugin PATH   the memory test effect for the memory windows (default: ZizMemoryFxAged when\n"
    "                         built with the tests); none leaves the windows out\n"
    "  --clock-plugin PATH    the clock test effect for the clock probe (default: ZizTestFxAged when built\n"
    "                         with the tests); none leaves the probe out\n"
    "  --clock host|realtime  the plug-in's frame clock: the host's time or the real-time clock (realtime)\n"
    "  --minutes M            show time, at 60 steps per second (60)\n"
    "  --age-hours H          real-time clock: how long ago the show's own instances were made (10)\n"
    "  --probe-ages H,H,...   hours of the old probes' clocks in every window (2,24,168)\n"
    "  --size WxH             each instance's viewport, 16 to 4096 (128x72)\n"
    "  --instances N          instances on the context, 1 to 3 (3)\n"
    "  --window-every S       show seconds between measurement windows (600)\n"
    "  --window-patterns N    glitch steps each pattern probe draws in a window, at least 8 (120)\n"
    "  --variety-steps N      steps of each random choice the model runs per age, 300 to 100000 (1000)\n"
    "  --glyph-size WxH       the glyph probe's picture (960x1080)\n"
    "  --glyph-frames N       glyph pictures per age, 1/240 s apart; below 2 leaves the probe out (9)\n"
"  --wrap-probe all|each|none  the first window's probe across a wrap of time: every feature on, also each\n"
    "                         alone (each), or none\n"
    "  --progress S           a progress line every S seconds of show (0: none)\n"
    "  --verbose              every window's figures and every cycle's memory\n"
    "  -h, --help             this text\n"
    "Needs an X display. Exit status: 0 no fault found, 1 a fault found, 2 bad command line.\n";

// Walks the arguments in order, and a later option overwrites an earlier one. An unknown option, a
// missing value or a value out of range returns false, and main then prints the usage and exits
// with 2.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        const char* a = argv[i];
        double v = 0;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            o.help = true;
            // --help ends parsing at once, so nothing after it is checked.
            return true;
        } else if (std::strcmp(a, "--verbose") == 0) {
            o.show.verbose = true;
        } else if (!hasValue) {
            return false;
        } else if (std::strcmp(a, "--plugin") == 0) {
            o.plugin = argv[++i];
        } else if (std::strcmp(a, "--memory-plugin") == 0) {
            o.memoryPlugin = argv[++i];
        } else if (std::strcmp(a, "--clock-plugin") == 0) {
            o.clockPlugin = argv[++i];
        } else if (std::strcmp(a, "--probe-ages") == 0) {
            if (!ages(argv[++i], o.show.probeAges)) return false;
        } else if (std::strcmp(a, "--glyph-size") == 0) {
            if (!size(argv[++i], o.show.glyphWidth, o.show.glyphHeight)) return false;
        } else if (std::strcmp(a, "--wrap-probe") == 0) {
            const std::string w = argv[++i];
            if (w != "all" && w != "each" && w != "none") return false;
            // 0 for none, 1 for every feature together, 2 for each feature alone as well; the wrap
            // window draws all five sets only at 2.
            o.show.wrapProbe = w == "none" ? 0 : w == "all" ? 1 : 2;
        } else if (std::strcmp(a, "--clock") == 0) {
            const std::string c = argv[++i];
            if (c != "host" && c != "realtime") return false;
            o.show.hostClock = c == "host";
        } else if (std::strcmp(a, "--size") == 0) {
            if (!size(argv[++i], o.show.width, o.show.height)) return false;
        } else if (!number(argv[++i], v)) {
            return false;
        } else if (std::strcmp(a, "--minutes") == 0) {
            // --minutes 60 gives 3600 s of show time.
            o.show.showSeconds = v * 60.0;
        } else if (std::strcmp(a, "--age-hours") == 0) {
            o.show.ageHours = v;
        } else if (std::strcmp(a, "--instances") == 0) {
            // The range is checked before the cast truncates, so 2.5 passes and gives 2 instances.
            if (v < 1 || v > 3) return false;
            o.show.instances = static_cast<int>(v);
        } else if (std::strcmp(a, "--window-every") == 0) {
            o.show.windowEvery = v;
        } else if (std::strcmp(a, "--window-patterns") == 0) {
            if (v < 8) return false;
            o.show.windowPatterns = static_cast<int>(v);
        } else if (std::strcmp(a, "--variety-steps") == 0) {
            if (v < 300 || v > 100000) return false;
            o.show.varietySteps = static_cast<int>(v);
        } else if (std::strcmp(a, "--glyph-frames") == 0) {
            // Only an upper bound is checked here; the usage text gives below 2 as leaving the
            // probe out.
            if (v > 1000) return false;
            o.show.glyphFrames = static_cast<int>(v);
        } else if (std::strcmp(a, "--progress") == 0) {
            o.show.progressEvery = v;
        } else {
            return false;
        }
    }
    return true;
}

// Prints the run's figures. Each probe age is cut to six characters of std::to_string, so 2 prints
// as 2.0000 and 168 as 168.00. With the host clock the age prints as 0, since the age applies to
// the real-time clock.
void print(const fxshow::ShowFigures& f, const Options& o) {
    const auto u = [](uint64_t v) { return static_cast<unsigned long long>(v); };
    std::string probeAges;
    for (double h : o.show.probeAges) probeAges += (probeAges.empty() ? "" : ",") + std::to_string(h).substr(0, 6);
    std::printf("fxshow %s (memory windows: %s, clock probe: %s), %s clock, instances %d (+ probes), %ux%u, "
                "age %.2f h, probes %s h\n",
                o.plugin.c_str(), o.memoryPlugin.c_str(), o.clockPlugin.c_str(),
                o.show.hostClock ? "host" : "real-time", o.show.instances, o.show.width, o.show.height,
                o.show.hostClock ? 0.0 : o.show.ageHours, probeAges.c_str());
    std::printf("  show %.0f s in %llu steps, host time sent forwards %.0f s (last %.1f s)\n", f.showSeconds,
                u(f.showFrames), f.hostSecondsSent, f.lastHostTime);
    std::printf("  calls %llu, frames %llu, instances made %llu, measurement windows %llu (debris across its wrap: "
                "%llu)\n",
                u(f.calls.calls), u(f.instanceFrames), u(f.instancesMade), u(f.windows), u(f.debrisWraps));
    std::printf("  faults: GL errors %llu, host-state changes %llu, failed frames %llu\n", u(f.calls.glErrors),
                u(f.calls.stateChanges), u(f.failedFrames));
    std::printf("  faults: invalid pictures %llu of %llu checked\n", u(f.invalidPictures), u(f.pictureChecks));
    std::printf("  faults: GL objects %llu, resident memory %llu of %llu checks (resident %ld KiB after the first "
                "cycle, %ld KiB last, %ld KiB peak)\n",
                u(f.objectFaults), u(f.memoryFaults), u(f.resourceChecks), f.firstResidentKiB, f.lastResidentKiB,
                f.peakResidentKiB);
    std::printf("  heap in use %ld KiB after the first cycle, %ld KiB last\n", f.firstHeapKiB, f.lastHeapKiB);
    std::printf("  faults: wear %llu of %llu checks\n", u(f.wearFaults), u(f.wearChecks));
    // The first faults noted by the calls, then the wear notes, come before the total that decides
    // the exit status.
    for (const std::string& s : f.calls.firstFaults) std::printf("  fault: %s\n", s.c_str());
    for (const std::string& s : f.wearNotes) std::printf("  wear: %s\n", s.c_str());
    std::printf("fxshow: %llu faults\n", u(f.faults()));
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering flushes each line even when stdout is a file or a pipe, where stdout would
    // otherwise be fully buffered.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // window lines as they come, also into a file
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "fxshow: error: bad command line\n%s", kUsage);
        return 2;
    }
    // The usage goes to stdout with status 0 before any GL context is made, so --help needs no
    // display.
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The clock mode is decided at the plug-in's first frame, from this process's environment.
#ifdef _WIN32
    _putenv_s("FX_DEMO_CLOCK", o.show.hostClock ? "1" : "");
#else
    // "1" selects the host clock; otherwise the variable is removed, so a value inherited from the
    // parent environment cannot select it.
    if (o.show.hostClock) {
        setenv("FX_DEMO_CLOCK", "1", 1);
    } else {
        unsetenv("FX_DEMO_CLOCK");
    }
#endif
    // The context is made before any plug-in is loaded. It is declared first, so it is destroyed
    // last and outlives the show.
    host::GLContext context;
    if (!context.create(4, 1)) {
        std::fprintf(stderr, "fxshow: no GL 4.1 core context (is DISPLAY set?)\n");
        return 1;
    }
    host::PluginLibrary library;
    if (!library.load(o.plugin)) {
        std::fprintf(stderr, "fxshow: %s\n", library.error().c_str());
        return 1;
    }
    host::PluginLibrary memory;
    // With a path of none the library stays unloaded, and the show gets nullptr for it.
    if (o.memoryPlugin != "none" && !memory.load(o.memoryPlugin)) {
        std::fprintf(stderr, "fxshow: %s\n", memory.error().c_str());
        return 1;
    }
    host::PluginLibrary clock;
    if (o.clockPlugin != "none" && !clock.load(o.clockPlugin)) {
        std::fprintf(stderr, "fxshow: %s\n", clock.error().c_str());
        return 1;
    }
    fxshow::ShowFigures figures;
    {
        // The block ends the show's life, with its instances, while the context and the libraries
        // still exist. The figures are copied out before that.
        fxshow::Show show(library, o.show, memory.loaded() ? &memory : nullptr, clock.loaded() ? &clock : nullptr);
        if (!show.setUp()) {
            std::fprintf(stderr, "fxshow: the show could not be set up\n");
            // Figures gathered before the failure are still printed, and the exit status is 1.
            print(show.figures(), o);
            return 1;
        }
        show.run();
        figures = show.figures();
    }
    print(figures, o);
    // Exit status 1 when any check counted a fault, 0 otherwise.
    return figures.faults() == 0 ? 0 : 1;
}
