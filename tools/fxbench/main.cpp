// fxbench: GPU time of frame-pipeline passes at several output sizes, measured side by side in one run
// (sizes interleaved round by round), reported as medians and ratios.
//
//   fxbench [--rounds N] [--full] [--only mask|effect|fields|debris|debris-motion] [--material NAME]
//   fxbench --compare OLD.so [--plugin NEW.so] [--rounds N] [--motion]
//
// mask field  the mask passes for Scope "Person" (downsample, two blurs, the second smoothing) and "Full Frame"
//             (the downsample alone) for a 1280x720 and a 3840x2160 output:
//             the field grid is 480 columns wide either way, so the two should cost the same.
// effect pass Dadiri's effect pass at "Auto" on 3840x2160 and on 7680x4320 (which "Auto" renders at
//             3840x2160), timed through the framework's draw hooks; --full adds "Full" on 7680x4320.
// fields      the fields segment (mask, motion, physics, inertia filter) beside the effect pass at "Full" on
//             1920x1080 and 3840x2160: the segment stays on the 480-column grid, the effect pass grows.
// debris      whole frames with Material "Solid" against "None", and the simulation, atlas, tile lists and
//             composite beside the effect pass, at 1920x1080 and 3840x2160 with 0, 48 and 96 living pieces.
// debris-motion  a keyed subject crossing the 1080p picture in under a second, every material: the debris
//             segment against the effect pass from the plug-in's own pass times, the frame against "None",
//             tiles listing a piece and pieces per busy tile (DebrisMotionBench.h); --full adds 2160p. Only
//             when asked for: it runs 990 whole frames per size.
// --compare   two plug-in binaries side by side (NEW defaults to the ZizEdovov of this build): whole frame
//             and segments at 1280x720, 1920x1080 and 3840x2160, GL calls of a steady frame, and whether
//             their pictures agree (CompareBench.h); --motion with Motion_Mode "Motion" (stab and reveal run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "host/GLContext.h"
#include "host/Texture.h"
#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/records/FrameSizes.h"
#include "pipeline/fields/MaskField.h"
#include "tools/fxbench/CompareBench.h"
#include "tools/fxbench/DebrisBench.h"
#include "tools/fxbench/DebrisMotionBench.h"
#include "pipeline/diagnostics/PassTimer.h"
#include "tools/fxbench/FieldsBench.h"
#include "tools/fxbench/GpuTimer.h"
#include "tools/fxbench/TimedDadiri.h"
#include "tools/fxbench/Stats.h"

namespace {

using fxbench::GpuTimer;
using fxbench::median;
using fxbench::minimum;

// A picture with some structure: a diagonal ramp in colour and a soft alpha edge.
host::Picture picture(uint32_t w, uint32_t h) {
    host::Picture p = host::Picture::filled(w, h, 0, 0, 0, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = p.at(x, y);
            const uint8_t a = static_cast<uint8_t>(std::min(255u, 255u * 2u * x / w));
            px[0] = static_cast<uint8_t>((x * 255u / w) * a / 255u);
            px[1] = static_cast<uint8_t>((y * 255u / h) * a / 255u);
            px[2] = static_cast<uint8_t>(((x + y) & 255u) * a / 255u);
            px[3] = a;
        }
    return p;
}

struct MaskCase {
    uint32_t w, h;
    host::InputTexture input;
    pipeline::FieldGrid grid;
    std::vector<double> all, downsample;  // ms per run: the mask passes for Scope "Person"; for "Full Frame"
};

bool benchMaskField(int rounds) {
    constexpr int kRunsPerSample = 4;
    kit::ScreenQuad quad;
    pipeline::MaskField passes;
    GpuTimer timer;
    if (!quad.create() || !passes.compileDownsample() || !passes.compileBlur() ||
        !timer.create()) {
        std::fprintf(stderr, "fxbench: mask passes could not be set up\n");
        return false;
    }
    MaskCase cases[2];
    cases[0].w = 1280, cases[0].h = 720;
    cases[1].w = 3840, cases[1].h = 2160;
    pipeline::FrameState state;
    for (MaskCase& c : cases) {
        if (!c.input.create(picture(c.w, c.h)) || !c.grid.ensure(pipeline::fieldHeight(c.w, c.h), false, false, state)) {
            std::fprintf(stderr, "fxbench: no targets for %ux%u\n", c.w, c.h);
            return false;
        }
    }
    pipeline::WarmUp warm;
    const GLint draw = kit::boundDrawFramebuffer();
    for (int r = -1; r < rounds; ++r) {  // round -1 warms the driver's shader variants up
        for (MaskCase& c : cases) {
            pipeline::MaskField::Inputs in;
            in.input = c.input.name();
            in.amin = 0.28f;
            timer.begin();
            for (int i = 0; i < kRunsPerSample; ++i) {
                kit::FrameBindings bindings(draw);  // one frame's
                passes.run(bindings, quad, c.grid, in, warm);
            }
            timer.end();
            const double all = timer.milliseconds() / kRunsPerSample;
            in.maskMode = 2.0f;  // Scope "Full Frame": the downsample finishes the field alone
            timer.begin();
            for (int i = 0; i < kRunsPerSample; ++i) {
                kit::FrameBindings bindings(draw);  // one frame's
                passes.run(bindings, quad, c.grid, in, warm);
            }
            timer.end();
            const double down = timer.milliseconds() / kRunsPerSample;
            if (r >= 0) {
                c.all.push_back(all);
                c.downsample.push_back(down);
            }
        }
    }
    std::printf("mask field, ms per run, %d rounds x %d runs (min / median):\n", rounds, kRunsPerSample);
    for (MaskCase& c : cases)
        std::printf("  output %4ux%-4u grid 480x%d  Person %8.3f / %8.3f   Full Frame %8.3f / %8.3f\n",
                    c.w, c.h, c.grid.height(), minimum(c.all), median(c.all), minimum(c.downsample),
                    median(c.downsample));
    const double a = minimum(cases[0].all), b = minimum(cases[1].all);
    const double am = median(cases[0].all), bm = median(cases[1].all);
    std::printf("  ratio 2160p / 720p, Person: %.3f (min)  %.3f (median)\n", a > 0 ? b / a : 0.0,
                am > 0 ? bm / am : 0.0);

    for (MaskCase& c : cases) {
        c.grid.release();
        c.input.release();
    }
    passes.release();
    quad.release();
    timer.release();
    return true;
}

struct EffectCase {
    const char* label;
    uint32_t w, h;
    float renderScale;
    std::unique_ptr<fxbench::TimedDadiri> fx;
    host::HostFramebuffer fb;
    std::vector<double> pass, frame;
};

bool benchEffectPass(int rounds, bool withFull) {
    GpuTimer passTimer, frameTimer;
    if (!passTimer.create() || !frameTimer.create()) return false;
    host::InputTexture input;
    if (!input.create(picture(1920, 1080))) return false;

    std::vector<std::unique_ptr<EffectCase>> cases;
    auto add = [&](const char* label, uint32_t w, uint32_t h, float scale) {
        auto c = std::make_unique<EffectCase>();
        c->label = label;
        c->w = w;
        c->h = h;
        c->renderScale = scale;
        cases.push_back(std::move(c));
    };
    add("Auto on 3840x2160", 3840, 2160, 0.0f);
    add("Auto on 7680x4320", 7680, 4320, 0.0f);
    if (withFull) add("Full on 7680x4320", 7680, 4320, 1.0f);

    for (auto& c : cases) {
        c->fx = std::make_unique<fxbench::TimedDadiri>(passTimer);
        const kit::ViewportStruct vp{0, 0, c->w, c->h};
        if (!c->fb.create(c->w, c->h) || !c->fx->set("Render_Scale", c->renderScale) || !c->fx->initGL(vp)) {
            std::fprintf(stderr, "fxbench: cannot set up %s\n", c->label);
            return false;
        }
    }
    kit::TextureStruct record = input.record();
    kit::TextureStruct* records[1] = {&record};
    for (int r = -1; r < rounds; ++r) {
        for (auto& c : cases) {
            const kit::ProcessOpenGLStruct frame{1, records, c->fb.fbo()};
            // One frame with the effect pass timed, one with the whole frame timed.
            double passMs = 0.0, frameMs = 0.0;
            for (int whole = 0; whole < 2; ++whole) {
                c->fx->timePass(whole == 0);
                c->fb.bind();
                if (whole) frameTimer.begin();
                const bool ok = c->fx->processOpenGL(frame);
                if (whole) frameTimer.end();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                if (!ok) {
                    std::fprintf(stderr, "fxbench: frame failed for %s\n", c->label);
                    return false;
                }
                (whole ? frameMs : passMs) = (whole ? frameTimer : passTimer).milliseconds();
            }
            if (r >= 0) {
                c->pass.push_back(passMs);
                c->frame.push_back(frameMs);
            }
        }
    }
    std::printf("Dadiri effect pass (1920x1080 input), ms, %d rounds (min / median):\n", rounds);
    for (auto& c : cases)
        std::printf("  %-18s  effect pass %9.2f / %9.2f   whole frame %9.2f / %9.2f\n", c->label, minimum(c->pass),
                    median(c->pass), minimum(c->frame), median(c->frame));
    const double base = minimum(cases[0]->pass), baseMedian = median(cases[0]->pass);
    for (size_t i = 1; i < cases.size(); ++i)
        std::printf("  ratio %s / %s, effect pass: %.3f (min)  %.3f (median)\n", cases[i]->label, cases[0]->label,
                    base > 0 ? minimum(cases[i]->pass) / base : 0.0,
                    baseMedian > 0 ? median(cases[i]->pass) / baseMedian : 0.0);

    for (auto& c : cases) {
        c->fx->deInitGL();
        c->fb.release();
    }
    input.release();
    passTimer.release();
    frameTimer.release();
    return true;
}

const char* const kUsage =
    "usage: fxbench [--rounds N] [--full] [--only mask|effect|fields|debris|debris-motion] [--material NAME]\n"
    "       fxbench --compare OLD.so [--plugin NEW.so] [--rounds N] [--motion]\n"
    "GPU times of the frame pipeline's passes, as medians and ratios within one run (needs an X display).\n"
    "  --rounds N         rounds per case, sizes interleaved round by round (7)\n"
    "  --only SECTION     one section: mask (the mask field passes), effect (the effect pass), fields (the\n"
    "                     fields segment beside the effect pass), debris (whole frames and the debris passes),\n"
    "                     debris-motion (only when asked: every material under a fast subject, 1080p)\n"
    "  --full             the effect section also times Render_Scale \"Full\" on 7680x4320; debris-motion\n"
    "                     adds 3840x2160\n"
    "  --material NAME    debris-motion times \"None\" and this material alone (e.g. \"Gas Fire\")\n"
    "  --compare OLD.so   this build's plug-in beside OLD.so: whole frames and segments at three sizes, the GL\n"
    "                     calls of a steady frame and whether the pictures agree\n"
    "  --plugin NEW.so    the plug-in to compare with OLD.so (default: the ZizEdovov of this build)\n"
    "  --motion           compare with Motion_Mode \"Motion\" (stabilisation and reveal run)\n"
    "  -h, --help         this text\n"
    "Exit status: 0 done, 1 no GL context, a plug-in that does not load or a failed frame, 2 bad command line.\n";

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    bool withFull = false;
    bool motion = false;
    std::string only;
    std::string compareWith;
    std::string material;
    std::string plugin = ZI_DEFAULT_PLUGIN;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
            compareWith = argv[++i];
        } else if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
            plugin = argv[++i];
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--full") == 0) {
            withFull = true;
        } else if (std::strcmp(argv[i], "--material") == 0 && i + 1 < argc) {
            material = argv[++i];
        } else if (std::strcmp(argv[i], "--motion") == 0) {
            motion = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "mask") == 0 || std::strcmp(argv[i + 1], "effect") == 0 ||
                    std::strcmp(argv[i + 1], "fields") == 0 || std::strcmp(argv[i + 1], "debris") == 0 ||
                    std::strcmp(argv[i + 1], "debris-motion") == 0)) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "fxbench: error: bad option or value at '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
#ifndef _WIN32
    // The debris-motion case reads the plug-in's pass times, which are switched on when the library loads.
    if (only == "debris-motion" && !diagnostics::passTimer().enabled() && !getenv("FX_PASS_TIMES")) {
        setenv("FX_PASS_TIMES", "1", 1);
        execv("/proc/self/exe", argv);
    }
#endif
    host::GLContext context;
    if (!context.create(4, 1)) {
        std::fprintf(stderr, "fxbench: no GL 4.1 core context\n");
        return 1;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!compareWith.empty()) return fxbench::benchCompare(compareWith, plugin, rounds, motion) ? 0 : 1;
    if (only == "debris-motion") return fxbench::benchDebrisMotion(withFull, material) ? 0 : 1;
    const auto wanted = [&only](const char* section) { return only.empty() || only == section; };
    const bool ok = (!wanted("mask") || benchMaskField(rounds)) &&
                    (!wanted("effect") || benchEffectPass(rounds, withFull)) &&
                    (!wanted("fields") || fxbench::benchFields(rounds)) &&
                    (!wanted("debris") || fxbench::benchDebris(rounds));
    return ok ? 0 : 1;
}
