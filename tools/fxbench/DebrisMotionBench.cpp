#include "tools/fxbench/DebrisMotionBench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/Texture.h"
#include "pipeline/debris/Debris.h"
#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "kit/ScreenQuad.h"
#include "pipeline/diagnostics/PassTimer.h"
#include "pipeline/groundwork/ScopedPassState.h"
#include "tools/fxbench/GpuTimer.h"
#include "tools/fxbench/TimedDadiri.h"

namespace fxbench {

namespace {

constexpr int kFrames = 90;         // three lines of pass times; the last is frames 61 to 90
constexpr int kMeasuredFrom = 61;   // first frame of the last line
constexpr double kFps = 60.0;
constexpr double kAcross = 1.2;     // picture widths a second
constexpr double kUpDown = 0.4;     // picture heights a second
constexpr double kRadius = 0.22;    // the subject's radius, picture heights
constexpr int kMain = 5, kDebrisSegment = 7;  // segments of the pass-times line
// "None" first (the frame the others are compared with), then the dearest under fast motion first.
const char* const kMaterials[] = {"None",    "Gas Fire", "Solid", "Leaf Paper", "Viscous", "Fragment",
                                  "Digital", "Light",    "Water", "Sand Dust",  "Sparks"};
constexpr float kMaterialOption[] = {0, 7, 3, 4, 6, 2, 11, 8, 5, 10, 9};

// Position in [lo, hi] bouncing at `speed` (range per second) from lo.
double bounce(double t, double speed, double lo, double hi) {
    const double span = hi - lo;
    double s = std::fmod(t * speed, 2.0 * span);
    if (s > span) s = 2.0 * span - s;
    return lo + s;
}

// The keyed subject: a soft-edged opaque disc on transparency, redrawn where it was and where it is.
struct Subject {
    host::Picture pic;
    int box[4] = {0, 0, 0, 0};  // where it was last drawn, pixels

    void draw(double t) {
        const uint32_t W = pic.width, H = pic.height;
        for (int y = box[1]; y < box[3]; ++y) std::fill(pic.at(box[0], y), pic.at(box[0], y) + 4 * (box[2] - box[0]), 0);
        const double r = kRadius * H;
        const double cx = bounce(t, kAcross * W, r, W - r), cy = bounce(t, kUpDown * H, r, H - r);
        box[0] = std::max(0, static_cast<int>(cx - r - 3));
        box[1] = std::max(0, static_cast<int>(cy - r - 3));
        box[2] = std::min(static_cast<int>(W), static_cast<int>(cx + r + 3));
        box[3] = std::min(static_cast<int>(H), static_cast<int>(cy + r + 3));
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double a = std::clamp((r - d) / 3.0 + 0.5, 0.0, 1.0);
                uint8_t* px = pic.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                px[0] = static_cast<uint8_t>((60 + 180.0 * x / W) * a);
                px[1] = static_cast<uint8_t>((60 + 160.0 * y / H) * a);
                px[2] = static_cast<uint8_t>(140 * a);
                px[3] = static_cast<uint8_t>(255 * a);
            }
    }
};

struct Figures {
    double main = 0, debris = 0, sum = 0;  // ms, frames 61 to 90
    double busyTiles = 0, piecesPerBusyTile = 0;
    int tiles = 0;
    double reachAndTiles = 0, composite = 0;  // ms, the state after frame 90 run again alone
    // The composite on the state after frame 90, counted per pixel (a program compiled to count):
    double visits = 0;   // pieces the busy pixels' tiles list, summed over those pixels
    double shown = 0;    // of those, pieces whose coverage passes the cut, summed
    double covered = 0;  // pixels where at least one piece passes the cut
    double reads = 0;    // texture reads of the busy pixels when every early out is taken (a GPU)
    double pixels = 0;
};

// Tiles of this frame's lists that hold a piece, and the pieces they hold.
void countTiles(const debris::DebrisTiles& tiles, double& busy, double& pieces) {
    const pipeline::RenderTarget& grid = tiles.tileGrid();
    const std::vector<float> words = host::readRGBA32F(grid.framebuffer(), static_cast<uint32_t>(grid.width()),
                                                       static_cast<uint32_t>(grid.height()));
    for (size_t t = 0; t < words.size(); t += 4) {
        int n = 0;
        for (int c = 0; c < 4; ++c)
            for (uint32_t bits = static_cast<uint32_t>(words[t + c]); bits != 0; bits &= bits - 1) ++n;
        busy += n > 0 ? 1 : 0;
        pieces += n;
    }
}

// The reach and tile passes and the composite on the state the last frame left, each alone (median of 3).
void timeParts(const debris::Debris& d, const host::HostFramebuffer& fb, uint32_t w, uint32_t h, Figures& out) {
    kit::ScreenQuad quad;
    GpuTimer timer;
    if (!quad.create() || !timer.create()) return;
    double tiles[3], comp[3];
    for (int k = 0; k < 3; ++k) {
        {
            kit::RestoringViewport keep;
            pipeline::HostState kept;
            kept.readKeptOut();
            pipeline::ScopedPassState own(kept);
            kit::FrameBindings bindings(kit::boundDrawFramebuffer());
            timer.begin();
            d.runTiles(bindings, quad, 1.0f / 60.0f);
            timer.end();
            tiles[k] = timer.milliseconds();
        }
        fb.bind();
        glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        pipeline::HostState host;
        host.read();
        kit::FrameBindings bindings(host.drawFramebuffer);
        timer.begin();
        d.composite(bindings, quad, &host);
        timer.end();
        comp[k] = timer.milliseconds();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::sort(tiles, tiles + 3);
    std::sort(comp, comp + 3);
    out.reachAndTiles = tiles[1];
    out.composite = comp[1];
    quad.release();
    timer.release();
}

// What the last frame's composite costs, counted: the composite compiled to write per pixel the pieces it
// visits, those whose coverage passes the cut and the texture reads with every early out taken.
void countParts(const debris::Debris& d, float material, uint32_t w, uint32_t h, Figures& out) {
    debris::DebrisComposite counting;
    pipeline::RenderTarget target;
    if (!counting.compile("#define COUNT_PIECES") || !target.create(static_cast<int>(w), static_cast<int>(h), GL_RGBA32F)) {
        counting.release();
        return;
    }
    debris::CompositeInputs in;
    in.effect = d.effectTarget().texture();
    in.effectCopied = false;
    in.aspect = static_cast<float>(w) / static_cast<float>(h);
    in.preset = &debris::materialPreset(debris::selectPreset(material, 1.0f, 0));
    {
        kit::RestoringViewport keep;
        pipeline::HostState kept;
        kept.readKeptOut();
        pipeline::ScopedPassState own(kept);
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        kit::RestoringFramebuffer fb(bindings, target.framebuffer());
        glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        kit::ScreenQuad quad;
        counting.draw(bindings, quad, d.state(), d.tiles(), in);
    }
    const std::vector<float> px = host::readRGBA32F(target.framebuffer(), w, h);
    for (size_t k = 0; k < px.size(); k += 4) {
        if (px[k + 3] < 0.5f) continue;  // no piece listed: the effect output alone (a blit)
        out.visits += px[k];
        out.shown += px[k + 1];
        out.covered += px[k + 1] > 0.0f ? 1 : 0;
        out.reads += px[k + 2];
    }
    out.pixels = static_cast<double>(w) * h;
    counting.release();
    target.release();
}

bool runMaterial(uint32_t w, uint32_t h, float material, Figures& out) {
    GpuTimer unused;
    if (!unused.create()) return false;
    auto fx = std::make_unique<TimedDadiri>(unused);
    fx->timePass(false);  // the pass timer holds the elapsed-time query
    const kit::ViewportStruct vp{0, 0, w, h};
    host::HostFramebuffer fb;
    host::InputTexture input;
    Subject subject;
    subject.pic = host::Picture::filled(w, h, 0, 0, 0, 0);
    bool ok = fx->set("Render_Scale", 1.0f) && fx->set("Scope", 1.0f) && fx->set("Material", material) &&
              fx->set("Debris", 1.0f) && fb.create(w, h) && input.create(subject.pic) && fx->initGL(vp);
    double busy = 0, pieces = 0;
    for (int frame = 1; ok && frame <= kFrames; ++frame) {
        const double t = (frame - 1) / kFps;
        subject.draw(t);
        glBindTexture(GL_TEXTURE_2D, input.name());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA,
                        GL_UNSIGNED_BYTE, subject.pic.rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        kit::TextureStruct record = input.record();
        kit::TextureStruct* records[1] = {&record};
        fx->setHostTime(1.0 + t);
        fb.bind();
        ok = fx->processOpenGL(kit::ProcessOpenGLStruct{1, records, fb.fbo()});
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (ok && frame >= kMeasuredFrom && material != 0.0f)
            countTiles(fx->frameSequence().debris().tiles(), busy, pieces);
    }
    if (ok) {
        const double* line = diagnostics::passTimer().lastLine();
        out.main = line[kMain];
        out.debris = line[kDebrisSegment];
        out.sum = 0;
        for (int k = 0; k < diagnostics::kSegmentCount; ++k) out.sum += line[k];
        const int measured = kFrames - kMeasuredFrom + 1;
        out.busyTiles = busy / measured;
        out.piecesPerBusyTile = busy > 0 ? pieces / busy : 0.0;
        const pipeline::RenderTarget& grid = fx->frameSequence().debris().tiles().tileGrid();
        out.tiles = grid.width() * grid.height();
        if (material != 0.0f) timeParts(fx->frameSequence().debris(), fb, w, h, out);
        if (material != 0.0f) countParts(fx->frameSequence().debris(), material, w, h, out);
    }
    fx->deInitGL();
    fb.release();
    input.release();
    unused.release();
    if (!ok) std::fprintf(stderr, "fxbench: debris-motion frame failed at %ux%u\n", w, h);
    return ok;
}

}  // namespace

bool benchDebrisMotion(bool with2160, const std::string& material) {
    if (!diagnostics::passTimer().enabled()) {
        std::fprintf(stderr, "fxbench: the debris-motion case reads the plug-in's pass times: FX_PASS_TIMES must "
                             "be set when fxbench starts\n");
        return false;
    }
    const uint32_t sizes[2][2] = {{1920, 1080}, {3840, 2160}};
    for (int s = 0; s < (with2160 ? 2 : 1); ++s) {
        const uint32_t w = sizes[s][0], h = sizes[s][1];
        std::printf("debris under fast motion, %ux%u: a keyed disc (radius %.2f heights) crossing %.1f widths and "
                    "%.1f heights a second, Debris 1, Render_Scale \"Full\"; pass times of frames %d-%d, ms:\n",
                    w, h, kRadius, kAcross, kUpDown, kMeasuredFrom, kFrames);
        std::printf("  (* the reach and tile passes and the composite run again alone on the last frame's state, ms)\n");
        std::printf("  (** counted on the last frame's state: pixels where a piece passes the 0.001 cut, share of the "
                    "picture;\n   pieces passing it per such pixel; pieces passing it / pieces visited in the busy "
                    "rectangles;\n   texture reads per picture pixel with every early out taken, the blit's pixels none; "
                    "floor: deb/eff x shown/visited)\n");
        std::printf("  %-10s %9s %9s %8s %9s %8s %11s %9s %9s %9s %8s %8s %8s %7s %7s\n", "material", "effect", "debris",
                    "deb/eff", "frame", "/None", "busy tiles", "pcs/tile", "tiles*", "comp*", "cov**", "pcs/cov",
                    "shown/v", "reads", "floor");
        Figures none;
        bool named = material.empty();
        for (size_t m = 0; m < std::size(kMaterials); ++m) {
            if (m > 0 && !material.empty() && material != kMaterials[m]) continue;
            if (m > 0) named = true;
            Figures f;
            if (!runMaterial(w, h, kMaterialOption[m], f)) return false;
            if (m == 0) none = f;
            const double ratio = f.main > 0 ? f.debris / f.main : 0.0;
            const double shownShare = f.visits > 0 ? f.shown / f.visits : 0.0;
            std::printf("  %-10s %9.2f %9.2f %8.3f %9.2f %8.3f %5.0f/%-5d %9.2f %9.2f %9.2f %8.3f %8.2f %8.3f %7.2f %7.3f\n",
                        kMaterials[m], f.main, f.debris, ratio, f.sum, none.sum > 0 ? f.sum / none.sum : 0.0,
                        f.busyTiles, f.tiles, f.piecesPerBusyTile, f.reachAndTiles, f.composite,
                        f.pixels > 0 ? f.covered / f.pixels : 0.0, f.covered > 0 ? f.shown / f.covered : 0.0,
                        shownShare, f.pixels > 0 ? f.reads / f.pixels : 0.0, ratio * shownShare);
            std::fflush(stdout);
        }
        if (!named) {
            std::fprintf(stderr, "fxbench: no material \"%s\"\n", material.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace fxbench
