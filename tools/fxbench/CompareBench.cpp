/*
 * Benchmarks two builds of a plug-in against each other at three output sizes. benchCompare loads
 * both libraries and makes one instance of each per size; the two instances share that size's
 * input textures and framebuffer. After warm-up frames it interleaves timed frames round by round,
 * alternating which build goes first; when the GL call layer is available, each timed frame is
 * followed by a second draw whose per-draw GPU times are summed into segments by pass. Finally it
 * draws one more frame of each, counting GL calls at 1920x1080 and comparing the two pictures byte
 * by byte at every size, prints minimum and median milliseconds with new/old ratios, and releases
 * everything.
 */
#include "tools/fxbench/CompareBench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "host/PluginHost.h"
#include "host/Texture.h"
#include "kit/GL.h"
#include "tools/fxbench/GLCallLayer.h"
#include "tools/fxbench/GpuTimer.h"
#include "tools/fxbench/Stats.h"

namespace fxbench {

namespace {

// A zero or negative denominator gives 0 rather than infinity or NaN, so a segment with no time on
// the old side prints a ratio of 0.
double ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

// An opaque dark picture with a soft bright disc that moves with `frame`, so motion and physics have work.
host::Picture movingDisc(uint32_t w, uint32_t h, int frame) {
    // The disc's centre moves 2% of the width per frame: 0.3w at frame 0 and 0.32w at frame 1, so
    // the two input textures differ by that shift.
    host::Picture p = host::Picture::filled(w, h, 20, 20, 30, 255);
    const double cx = w * (0.3 + 0.02 * frame), cy = h * 0.5, r = h * 0.2;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // d is squared distance over squared radius, so the colour falls from base plus 200,
            // 120, 60 at the centre to the plain base at the rim.
            const double d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
            if (d < 1.0) {
                uint8_t* px = p.at(x, y);
                px[0] = static_cast<uint8_t>(200.0 * (1.0 - d) + 20.0);
                px[1] = static_cast<uint8_t>(120.0 * (1.0 - d) + 20.0);
                px[2] = static_cast<uint8_t>(60.0 * (1.0 - d) + 30.0);
            }
        }
    return p;
}

// The segments reported, from the pass of each draw.
constexpr const char* kSegments[] = {"stab", "fields", "physics", "main", "blit", "other"};
constexpr size_t kSegmentCount = sizeof(kSegments) / sizeof(kSegments[0]);

// Maps a draw's pass name to an index into kSegments. "physics" goes to the fields segment (1) and
// also sets alsoPhysics, so the caller adds its time to segment 2 as well; index 2 is never
// returned itself, and any unlisted pass goes to "other".
size_t segmentOf(const char* pass, bool& alsoPhysics) {
    const std::string p = pass;
    alsoPhysics = p == "physics";
    if (p == "stab" || p == "reveal") return 0;
    if (p == "mask" || p == "motion" || p == "physics" || p == "inertia") return 1;
    if (p == "effect") return 3;
    if (p == "copy") return 4;
    return 5;
}

// whole gets one GPU time per timed round; segments[g] gets one summed time per round for each
// segment, and only when the call layer is available.
struct Side {
    const host::PluginLibrary* library = nullptr;
    host::Instance instance;
    int frames = 0;  // frames this instance has drawn: its host time and its input follow them
    std::vector<double> whole;
    std::vector<double> segments[kSegmentCount];
    GLCallCounts counts;
};

// The two inputs alternate by frame parity. largestDifference stays -1 until the final comparison,
// and is set to -1 again if the two read-backs differ in size.
struct SizeCase {
    uint32_t w, h;
    host::InputTexture input[2];
    host::HostFramebuffer fb;
    Side sides[2];  // old, new
    int largestDifference = -1;
};

// One frame of one instance into the size's framebuffer; `count` counts the plug-in's GL calls in it.
bool drawFrame(SizeCase& c, Side& s, bool count = false) {
    // The time is frames / 60, so two instances that have drawn the same number of frames get the
    // same time and the same input.
    s.instance.setTime(static_cast<double>(s.frames) / 60.0);
    c.fb.bind();
    if (count) gllayer::startCounting();
    const uint32_t result = s.instance.processFrame(c.input[s.frames & 1].record(), c.fb.fbo());
    if (count) s.counts = gllayer::stopCounting();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The count advances even when processFrame fails, so time and input stay tied to the number
    // of frames drawn.
    ++s.frames;
    return result == kit::kFFSuccess;
}

// Prints the fixed counters through pointers to members, then a per-function table over the names
// either side used; a name missing on one side prints 0 because byName's operator[] inserts a zero
// entry.
void printCounts(const GLCallCounts counts[2]) {
    struct Row {
        const char* label;
        uint64_t GLCallCounts::*field;
    };
    const Row rows[] = {
        {"GL calls", &GLCallCounts::total},
        {"state queries (glGet*, glIs*, ...)", &GLCallCounts::stateQueries},
        {"bursts of queries", &GLCallCounts::queryBursts},
        {"uniforms sent to location -1", &GLCallCounts::uniformsAtMinusOne},
        {"redundant glActiveTexture", &GLCallCounts::redundantActiveTexture},
        {"redundant glBindTexture", &GLCallCounts::redundantBindTexture},
        {"redundant glUseProgram", &GLCallCounts::redundantUseProgram},
        {"draws", &GLCallCounts::draws},
    };
    std::printf("  %-44s %8s %8s\n", "", "old", "new");
    for (const Row& r : rows)
        std::printf("  %-44s %8llu %8llu\n", r.label, static_cast<unsigned long long>(counts[0].*r.field),
                    static_cast<unsigned long long>(counts[1].*r.field));
    std::map<std::string, uint64_t> byName[2];
    for (int i = 0; i < 2; ++i)
        for (const auto& f : counts[i].functions) byName[i][f.name] = f.calls;
    std::printf("  by function:\n");
    // Used only as a sorted set of names from both sides; its values are never read.
    std::map<std::string, int> names;
    for (int i = 0; i < 2; ++i)
        for (const auto& [name, calls] : byName[i]) names[name] = 0;
    for (const auto& [name, unused] : names) {
        (void)unused;
        std::printf("    %-42s %8llu %8llu\n", name.c_str(), static_cast<unsigned long long>(byName[0][name]),
                    static_cast<unsigned long long>(byName[1][name]));
    }
}

}  // namespace

bool benchCompare(const std::string& oldPlugin, const std::string& newPlugin, int rounds, bool motion) {
    // The effect's clock follows the host time, so both binaries draw the same pattern in the same frame.
#ifdef _WIN32
    _putenv_s("FX_DEMO_CLOCK", "1");
#else
    // The last argument, 1, overwrites any value already set.
    setenv("FX_DEMO_CLOCK", "1", 1);
#endif
    host::PluginLibrary libraries[2];
    const std::string paths[2] = {oldPlugin, newPlugin};
    for (int i = 0; i < 2; ++i)
        if (!libraries[i].load(paths[i])) {
            std::fprintf(stderr, "fxbench: cannot load %s: %s\n", paths[i].c_str(), libraries[i].error().c_str());
            return false;
        }
    GpuTimer frameTimer;
    if (!frameTimer.create()) return false;

    const uint32_t sizes[][2] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    std::vector<std::unique_ptr<SizeCase>> cases;
    for (const auto& size : sizes) {
        auto c = std::make_unique<SizeCase>();
        c->w = size[0];
        c->h = size[1];
        // The textures hold the disc at frames 0 and 1, which drawFrame then alternates by parity.
        if (!c->input[0].create(movingDisc(c->w, c->h, 0)) || !c->input[1].create(movingDisc(c->w, c->h, 1)) ||
            !c->fb.create(c->w, c->h)) {
            std::fprintf(stderr, "fxbench: no host textures at %ux%u\n", c->w, c->h);
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            Side& s = c->sides[i];
            s.library = &libraries[i];
            s.instance = libraries[i].instantiate(kit::ViewportStruct{0, 0, c->w, c->h});
            // Render_Scale "Full" (option 1): the effect pass at the output size on every case.
            if (!s.instance.valid() || s.instance.setParam("Render_Scale", 1.0f) != kit::kFFSuccess ||
                (motion && s.instance.setParam("Motion_Mode", 1.0f) != kit::kFFSuccess)) {
                std::fprintf(stderr, "fxbench: %s does not instantiate with a Render_Scale at %ux%u\n",
                             paths[i].c_str(), c->w, c->h);
                return false;
            }
        }
        cases.push_back(std::move(c));
    }
    // Every binary has initialised GLEW by now: the layer can wrap what they share.
    const bool layer = gllayer::available();
    gllayer::install();

    // Two warm-up frames each: targets made, warm-ups run out, the driver's shader variants compiled.
    for (auto& c : cases)
        for (Side& s : c->sides)
            for (int i = 0; i < 3; ++i)
                if (!drawFrame(*c, s)) {
                    std::fprintf(stderr, "fxbench: a frame failed\n");
                    return false;
                }

    for (int r = 0; r < rounds; ++r)
        for (auto& c : cases)
            for (int k = 0; k < 2; ++k) {
                // Each round draws both sides of every case once, timed; the parity flip means
                // neither build always runs first.
                Side& s = c->sides[(k + r) & 1];  // the order alternates round by round
                frameTimer.begin();
                const bool ok = drawFrame(*c, s);
                frameTimer.end();
                s.whole.push_back(frameTimer.milliseconds());
                if (!layer) {
                    if (!ok) return false;
                    continue;
                }
                // A second draw carries the per-draw GPU queries, so they do not add to the
                // whole-frame time just taken.
                gllayer::startDrawTiming();
                const bool ok2 = drawFrame(*c, s);
                double sum[kSegmentCount] = {};
                for (const DrawTime& d : gllayer::stopDrawTiming()) {
                    bool physics = false;
                    sum[segmentOf(d.pass, physics)] += d.ms;
                    // Physics time lands in both the fields and the physics segments, so the
                    // segments can sum to more than the whole frame.
                    if (physics) sum[2] += d.ms;
                }
                for (size_t g = 0; g < kSegmentCount; ++g) s.segments[g].push_back(sum[g]);
                // A failed first draw is reported only after the second draw and the segment push.
                if (!ok || !ok2) {
                    std::fprintf(stderr, "fxbench: a frame failed\n");
                    return false;
                }
            }

    // One steady frame of each, counted; then the same frame of both compared pixel by pixel.
    GLCallCounts counts[2];
    for (auto& c : cases) {
        const bool countHere = c->w == 1920;
        // Both instances have drawn the same number of frames: the next frame has the same time and input.
        std::vector<uint8_t> pictures[2];
        // Both sides have drawn the same number of frames so far, so this frame gets the same time
        // and input on each.
        for (int i = 0; i < 2; ++i) {
            drawFrame(*c, c->sides[i], countHere);
            if (countHere) counts[i] = c->sides[i].counts;
            pictures[i] = c->fb.readRGBA8();
        }
        int largest = 0;
        // The largest absolute byte difference over any channel, taken over the common length
        // only.
        for (size_t p = 0; p < pictures[0].size() && p < pictures[1].size(); ++p)
            largest = std::max(largest, std::abs(static_cast<int>(pictures[0][p]) - static_cast<int>(pictures[1][p])));
        c->largestDifference = pictures[0].size() == pictures[1].size() ? largest : -1;
    }

    std::printf("old: %s\nnew: %s\n", paths[0].c_str(), paths[1].c_str());
    std::printf("default parameters%s, Render_Scale \"Full\"; %d interleaved rounds; GPU ms, min / median; "
                "new / old of the medians (of the minima)\n",
                motion ? ", Motion_Mode \"Motion\"" : "", rounds);
    for (auto& c : cases) {
        std::printf("%ux%u\n", c->w, c->h);
        const Side& o = c->sides[0];
        const Side& n = c->sides[1];
        std::printf("  %-12s old %9.2f / %9.2f   new %9.2f / %9.2f   ratio %.3f (%.3f)\n", "whole frame",
                    minimum(o.whole), median(o.whole), minimum(n.whole), median(n.whole),
                    ratio(median(n.whole), median(o.whole)), ratio(minimum(n.whole), minimum(o.whole)));
        if (layer)
            for (size_t g = 0; g < kSegmentCount; ++g) {
                // A segment with no time on either side is left out.
                if (median(o.segments[g]) <= 0.0 && median(n.segments[g]) <= 0.0) continue;
                std::printf("  %-12s old %9.2f / %9.2f   new %9.2f / %9.2f   ratio %.3f (%.3f)\n", kSegments[g],
                            minimum(o.segments[g]), median(o.segments[g]), minimum(n.segments[g]),
                            median(n.segments[g]), ratio(median(n.segments[g]), median(o.segments[g])),
                            ratio(minimum(n.segments[g]), minimum(o.segments[g])));
            }
        std::printf("  picture: largest difference new vs old %d/255 per channel\n", c->largestDifference);
    }
    if (layer) {
        std::printf("GL calls of one steady frame at 1920x1080 (segments: one GPU query per draw, in other frames)\n");
        printCounts(counts);
    } else {
        std::printf("GL calls and segments: the call layer is not available on this platform\n");
    }

    // Instances are released before the framebuffer and textures of their case, then the call
    // layer and the timer.
    for (auto& c : cases) {
        for (Side& s : c->sides) s.instance.deinstantiate();
        c->fb.release();
        c->input[0].release();
        c->input[1].release();
    }
    gllayer::release();
    frameTimer.release();
    return true;
}

}  // namespace fxbench
