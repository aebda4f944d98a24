// fxfuzz: a stress test of any FFGL 2.x plug-in binary through our own host. Random sequences of every
// function code drive the plug-in (Fuzzer.h); after every call the host checks for GL errors and changes
// of its GL state, after every drawn frame for pixels that are not valid premultiplied colour.
//
//   fxfuzz [--plugin PATH] [--calls N] [--seed S] [--max-live N] [--frames-per-mille N] [--draw-percent P]
//          [--progress N]
//
// --max-live: instances alive at once (4); --frames-per-mille: valid frames per 1000 steps (100), besides
// the random frame records among the other calls; --draw-percent: the share of random frame records and
// instantiations sent in full (100), the others with a null input, for long runs where frames and
// compiling dominate; --progress: a line on standard error every N calls.
//
// Prints the figures; exit status 0 when no fault was found, 1 when one was, 2 for a usage error.
// Needs an X display (under Xvfb: source scripts/xvfb.sh; zi_start_xvfb).
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/GLContext.h"
#include "host/PluginHost.h"
#include "tools/fxfuzz/Fuzzer.h"

namespace {

struct Options {
    std::string plugin = ZI_DEFAULT_PLUGIN;
    unsigned long long calls = 20000;
    unsigned long long seed = 1;
    unsigned long long maxLive = 4;
    unsigned long long progress = 0;
    unsigned long long framesPerMille = 100;
    unsigned long long drawPercent = 100;
    bool help = false;
};

bool number(const char* text, unsigned long long& out) {
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end && *end == '\0' && end != text;
}

const char* const kUsage =
    "usage: fxfuzz [options]\n"
    "Random sequences of every FFGL function code through our host; after every call a check for GL errors\n"
    "and changes of the host's GL state, after every drawn frame for invalid premultiplied pixels, at the end\n"
    "for GL objects left behind.\n"
    "  --plugin PATH            the plug-in (default: the ZizEdovov of this build)\n"
    "  --calls N                calls to make (20000)\n"
    "  --seed S                 the random sequence (1)\n"
    "  --max-live N             instances alive at once (4)\n"
    "  --frames-per-mille N     valid frames per 1000 steps, besides the random frame records, at most 990 (100)\n"
    "  --draw-percent P         share of random frame records and instantiations sent in full, the others\n"
    "                           with a null input (100)\n"
    "  --progress N             a line on standard error every N calls (0: none)\n"
    "  -h, --help               this text\n"
    "Needs an X display. Exit status: 0 no fault found, 1 a fault found, 2 bad command line.\n";

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            o.help = true;
            return true;
        } else if (std::strcmp(argv[i], "--plugin") == 0 && hasValue) {
            o.plugin = argv[++i];
        } else if (std::strcmp(argv[i], "--calls") == 0 && hasValue) {
            if (!number(argv[++i], o.calls)) return false;
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            if (!number(argv[++i], o.seed)) return false;
        } else if (std::strcmp(argv[i], "--max-live") == 0 && hasValue) {
            if (!number(argv[++i], o.maxLive) || o.maxLive == 0) return false;
        } else if (std::strcmp(argv[i], "--frames-per-mille") == 0 && hasValue) {
            if (!number(argv[++i], o.framesPerMille) || o.framesPerMille > 990) return false;
        } else if (std::strcmp(argv[i], "--draw-percent") == 0 && hasValue) {
            if (!number(argv[++i], o.drawPercent) || o.drawPercent > 100) return false;
        } else if (std::strcmp(argv[i], "--progress") == 0 && hasValue) {
            if (!number(argv[++i], o.progress)) return false;
        } else {
            return false;
        }
    }
    return true;
}

void print(const toolkit::Figures& f, const Options& o) {
    std::printf("fxfuzz %s, seed %llu, %llu valid frames per mille, %llu %% drawn in full\n", o.plugin.c_str(),
                o.seed, o.framesPerMille, o.drawPercent);
    std::printf("  calls %llu, frames %llu (%llu drawn), instances made %llu\n",
                static_cast<unsigned long long>(f.calls), static_cast<unsigned long long>(f.frames),
                static_cast<unsigned long long>(f.framesDrawn), static_cast<unsigned long long>(f.instances));
    std::printf("  crashes 0, GL errors %llu, host-state changes %llu, invalid pixels %llu (in %llu frames), "
                "leaked GL objects %llu\n",
                static_cast<unsigned long long>(f.glErrors), static_cast<unsigned long long>(f.stateChanges),
                static_cast<unsigned long long>(f.invalidPixels), static_cast<unsigned long long>(f.invalidFrames),
                static_cast<unsigned long long>(f.leakedObjects));
    for (const std::string& fault : f.firstFaults) std::printf("  fault: %s\n", fault.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "fxfuzz: error: bad command line\n%s", kUsage);
        return 2;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    host::GLContext context;
    if (!context.create(4, 1)) {
        std::fprintf(stderr, "fxfuzz: no GL 4.1 core context (is DISPLAY set?)\n");
        return 1;
    }
    host::PluginLibrary library;
    if (!library.load(o.plugin)) {
        std::fprintf(stderr, "fxfuzz: %s\n", library.error().c_str());
        return 1;
    }
    toolkit::Figures figures;
    {
        fxfuzz::Fuzzer fuzzer(library, o.seed, static_cast<size_t>(o.maxLive),
                              static_cast<uint32_t>(o.framesPerMille), static_cast<uint32_t>(o.drawPercent));
        if (!fuzzer.setUp()) {
            std::fprintf(stderr, "fxfuzz: the host's textures could not be made\n");
            return 1;
        }
        unsigned long long nextReport = o.progress;
        while (fuzzer.figures().calls < o.calls) {
            fuzzer.step();
            if (o.progress && fuzzer.figures().calls >= nextReport) {
                const toolkit::Figures& f = fuzzer.figures();
                std::fprintf(stderr,
                             "fxfuzz: %llu calls, %llu frames (%llu drawn), %llu instances; GL errors %llu, "
                             "state changes %llu, invalid pixels %llu\n",
                             static_cast<unsigned long long>(f.calls), static_cast<unsigned long long>(f.frames),
                             static_cast<unsigned long long>(f.framesDrawn),
                             static_cast<unsigned long long>(f.instances), static_cast<unsigned long long>(f.glErrors),
                             static_cast<unsigned long long>(f.stateChanges),
                             static_cast<unsigned long long>(f.invalidPixels));
                nextReport += o.progress;
            }
        }
        fuzzer.finish();
        figures = fuzzer.figures();
    }
    print(figures, o);
    return figures.faults() == 0 ? 0 : 1;
}
