/*
 * Times the debris passes beside whole plug-in frames at two output sizes. Each output holds three
 * TimedDadiri instances and a standalone debris::Debris whose state rows and atlas the benchmark
 * fills itself. `fx` drives the shared passTimer for the effect pass, and `none` (Material 0) and
 * `pieces` (Material 3) are timed as whole frames under `timer`. Per round, output and living
 * count, the code times a "None" frame, seeds and times a "Solid" frame, then runs simulation,
 * atlas, tiles and composite one at a time on the standalone Debris. Medians over rounds 0 onward
 * are printed at the end.
 */
#include "tools/fxbench/DebrisBench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "pipeline/debris/Debris.h"
#include "host/Texture.h"
#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "tools/fxbench/GpuTimer.h"
#include "tools/fxbench/TimedDadiri.h"
#include "tools/fxbench/Stats.h"

namespace fxbench {

namespace {

constexpr int kSolid = 1;             // lit polygons with a cut edge: a middle-cost shape
constexpr float kSolidOption = 3.0f;  // its Material label
// The three living counts each round runs with; index c of every per-count array in Output follows
// this order.
constexpr int kLivingCounts[3] = {0, 48, 96};

// Four state rows with `living` pieces spread over the picture at the material's middle size, flying.
void uploadPieces(const debris::DebrisState& state, int living) {
    const debris::MaterialPreset& m = debris::materialPreset(kSolid);
    std::vector<float> rows[4];
    // Every row is zeroed across all kPieces texels, so pieces at index `living` and above stay
    // all zero in all four rows.
    for (auto& r : rows) r.assign(debris::kPieces * 4, 0.0f);
    for (int i = 0; i < living; ++i) {
        const float a = static_cast<float>(i) * 2.399963f;  // golden angle: an even spread
        // The radius grows with the square root of the index, so each piece takes an equal share
        // of a disc of radius 0.45 around the centre: i=0 sits nearest the middle, and the last of
        // kPieces would reach 0.45.
        const float r = std::sqrt((static_cast<float>(i) + 0.5f) / debris::kPieces) * 0.45f;
        const float s0[4] = {0.5f + r * std::cos(a), 0.5f + r * std::sin(a), 0.3f * std::cos(a), 0.5f};
        const float s1[4] = {0.8f, m.mG, a, 2.0f};
        // The first channel is the mean of the preset's size range: mSizeMin 0.02 and mSizeMax
        // 0.06 would give 0.04.
        const float s2[4] = {0.5f * (m.mSizeMin + m.mSizeMax), std::fmod(a * 13.0f, 97.0f), 0.0f, 1.0f};
        const float s3[4] = {std::sin(a) * 0.5f, 0.0f, a * 0.5f, 1.0f};
        const float* src[4] = {s0, s1, s2, s3};
        // Piece i takes texel i, four floats, in each of the four rows.
        for (int k = 0; k < 4; ++k) std::copy(src[k], src[k] + 4, rows[k].begin() + i * 4);
    }
    for (int k = 0; k < 4; ++k) {
        glBindTexture(GL_TEXTURE_2D, state.current(k).texture());
        // Each row is uploaded whole as a kPieces x 1 RGBA float row, so whatever pieces the state
        // held before are overwritten.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, debris::kPieces, 1, GL_RGBA, GL_FLOAT, rows[k].data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Clears the current atlas to opaque orange over its full kAtlasWidth x kAtlasHeight. The scoped
// objects restore both framebuffer bindings and the viewport on return.
void fillAtlas(const debris::DebrisState& state) {
    // Opaque tiles, as cut from an opaque effect output.
    kit::RestoringBothFramebuffers fb(state.currentAtlas().framebuffer());
    kit::RestoringViewport keep;
    glViewport(0, 0, debris::kAtlasWidth, debris::kAtlasHeight);
    const GLfloat orange[4] = {0.9f, 0.5f, 0.2f, 1.0f};
    glClearBufferfv(GL_COLOR, 0, orange);
}

// The instances, targets and samples of one output size; each array of three is indexed by living
// count.
struct Output {
    const char* label;
    uint32_t w, h;
    std::unique_ptr<TimedDadiri> fx;      // for the segments
    std::unique_ptr<TimedDadiri> none;    // whole frames, Material "None"
    std::unique_ptr<TimedDadiri> pieces;  // whole frames, Material "Solid"
    host::HostFramebuffer fb;
    debris::Debris debris;
    // `effect` gets one sample per round, and the other vectors get one per round per living
    // count.
    std::vector<double> effect, frameNone[3], frameDebris[3], simulation[3], atlas[3], tiles[3], composite[3];
    // Filled only in round 0.
    size_t busyTiles[3] = {0, 0, 0};
};

// Tiles whose list holds at least one piece (read back: the benchmark's own figure, not the frame's).
size_t busyTiles(const pipeline::RenderTarget& grid) {
    // Each tile of the grid is one RGBA32F texel, so `words` holds four floats per tile.
    const std::vector<float> words = host::readRGBA32F(grid.framebuffer(), static_cast<uint32_t>(grid.width()),
                                                       static_cast<uint32_t>(grid.height()));
    size_t busy = 0;
    for (size_t t = 0; t < words.size(); t += 4)
        busy += words[t] != 0.0f || words[t + 1] != 0.0f || words[t + 2] != 0.0f || words[t + 3] != 0.0f;
    return busy;
}

bool makeInstance(std::unique_ptr<TimedDadiri>& fx, GpuTimer& passTimer, const Output& o, float material) {
    fx = std::make_unique<TimedDadiri>(passTimer);
    const kit::ViewportStruct vp{0, 0, o.w, o.h};
    // Render_Scale 1 selects "Full". The && chain stops at the first failure, so initGL does not
    // run when a parameter is refused.
    return fx->set("Render_Scale", 1.0f) && fx->set("Material", material) && fx->initGL(vp);
}

}  // namespace

// Prints to stderr and returns false at the first setup or frame failure; returns true after
// printing and releasing everything.
bool benchDebris(int rounds) {
    kit::ScreenQuad quad;
    GpuTimer timer, passTimer;
    pipeline::RenderTarget field;  // stands in for the mask, physics and motion fields: no body, no spawns
    host::InputTexture input;
    if (!quad.create() || !timer.create() || !passTimer.create() || !field.create(480, 270, GL_RGBA16F) ||
        !input.create(host::Picture::filled(1920, 1080, 90, 60, 40, 255))) {
        std::fprintf(stderr, "fxbench: debris could not be set up\n");
        return false;
    }
    {
        // keep restores the viewport that the clear may change.
        kit::RestoringViewport keep;
        pipeline::clearToZero(field);
    }
    Output outputs[2];
    outputs[0].label = "1920x1080";
    outputs[0].w = 1920, outputs[0].h = 1080;
    outputs[1].label = "3840x2160";
    outputs[1].w = 3840, outputs[1].h = 2160;
    for (Output& o : outputs) {
        // The output framebuffer comes first, then the three instances, then the standalone debris
        // targets sized to the output.
        if (!o.fb.create(o.w, o.h) || !makeInstance(o.fx, passTimer, o, 0.0f) ||
            !makeInstance(o.none, passTimer, o, 0.0f) || !makeInstance(o.pieces, passTimer, o, kSolidOption) ||
            !o.debris.ensure(static_cast<int>(o.w), static_cast<int>(o.h))) {
            std::fprintf(stderr, "fxbench: no targets for %s\n", o.label);
            return false;
        }
        // Only `fx` keeps pass timing on, so the passTimer reading taken after its frame is not
        // replaced by the whole-frame instances.
        o.none->timePass(false);
        o.pieces->timePass(false);
        fillAtlas(o.debris.state());
    }
    debris::DebrisFrame frame;
    frame.maskField = field.texture();
    frame.physics = field.texture();
    frame.amount = 1.0f;  // every dead piece searches its 24 candidates
    frame.preset = kSolid;
    kit::TextureStruct record = input.record();
    kit::TextureStruct* records[1] = {&record};
    // Binds the output framebuffer, processes one frame from the single input record and unbinds.
    // The frame is bracketed by `timer` only when gpuTimer is set.
    auto timedFrame = [&](Output& o, TimedDadiri& fx, bool gpuTimer) {
        const kit::ProcessOpenGLStruct hostFrame{1, records, o.fb.fbo()};
        o.fb.bind();
        if (gpuTimer) timer.begin();
        const bool ok = fx.processOpenGL(hostFrame);
        if (gpuTimer) timer.end();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) std::fprintf(stderr, "fxbench: frame failed for %s\n", o.label);
        return ok;
    };
    // Samples are stored only for r >= 0.
    for (int r = -1; r < rounds; ++r) {  // round -1 warms the driver's shader variants up
        for (Output& o : outputs) {
            if (!timedFrame(o, *o.fx, false)) return false;
            // passTimer now holds the effect pass of the `fx` frame just run.
            if (r >= 0) o.effect.push_back(passTimer.milliseconds());
            for (int c = 0; c < 3; ++c) {
                // Whole frames, the same input and settings but for the Material; the debris instance holds
                // `living` pieces when its frame starts.
                if (!timedFrame(o, *o.none, true)) return false;
                const double none = timer.milliseconds();
                const debris::DebrisState& state = o.pieces->frameSequence().debris().state();
                // When the "Solid" instance's own debris state reports complete, its rows and
                // atlas are overwritten before its frame. That frame then starts with exactly
                // kLivingCounts[c] pieces, whatever the previous frame left.
                if (state.complete()) {
                    uploadPieces(state, kLivingCounts[c]);
                    fillAtlas(state);
                }
                if (!timedFrame(o, *o.pieces, true)) return false;
                const double withPieces = timer.milliseconds();

                // The standalone Debris is reseeded with the same count, so its passes see the
                // same number as the whole frame.
                uploadPieces(o.debris.state(), kLivingCounts[c]);
                kit::RestoringViewport keep;
                double ms[4] = {0.0, 0.0, 0.0, 0.0};
                // The passes draw with the framebuffer bound now, which is 0 after timedFrame.
                kit::FrameBindings passes(kit::boundDrawFramebuffer());
                // Each pass gets its own begin/end, so the four figures are separate GPU times run
                // in frame order.
                timer.begin();
                o.debris.runSimulation(passes, quad, frame);
                timer.end();
                ms[0] = timer.milliseconds();
                timer.begin();
                o.debris.runAtlas(passes, quad);
                timer.end();
                ms[1] = timer.milliseconds();
                timer.begin();
                // One 60 fps frame as the time step.
                o.debris.runTiles(passes, quad, 1.0f / 60.0f);
                timer.end();
                ms[2] = timer.milliseconds();
                // Read back once, in round 0, from the grid runTiles has just written.
                if (r == 0) o.busyTiles[c] = busyTiles(o.debris.tiles().tileGrid());
                o.fb.bind();
                glViewport(0, 0, static_cast<GLsizei>(o.w), static_cast<GLsizei>(o.h));
                // As a frame sees this host framebuffer and state (no blending, every channel written).
                pipeline::HostState host;
                host.read();
                kit::FrameBindings bindings(host.drawFramebuffer);
                timer.begin();
                o.debris.composite(bindings, quad, &host);
                timer.end();
                ms[3] = timer.milliseconds();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                if (r >= 0) {
                    o.frameNone[c].push_back(none);
                    o.frameDebris[c].push_back(withPieces);
                    o.simulation[c].push_back(ms[0]);
                    o.atlas[c].push_back(ms[1]);
                    o.tiles[c].push_back(ms[2]);
                    o.composite[c].push_back(ms[3]);
                }
            }
        }
    }
    std::printf("debris beside the effect pass (Dadiri, Render_Scale Full; material Solid), ms, medians of %d "
                "rounds:\n",
                rounds);
    for (Output& o : outputs) {
        const double effect = median(o.effect);
        std::printf("  %-9s effect pass %8.3f\n", o.label, effect);
        for (int c = 0; c < 3; ++c) {
            const double none = median(o.frameNone[c]), with = median(o.frameDebris[c]);
            const double comp = median(o.composite[c]);
            std::printf("    %2d living: frame None %8.3f  Solid %8.3f  Solid / None %.3f\n", kLivingCounts[c], none,
                        with, none > 0 ? with / none : 0.0);
            std::printf("               simulation %7.3f  atlas %7.3f  tiles %7.3f  composite %8.3f  "
                        "composite / effect pass %.3f\n",
                        median(o.simulation[c]), median(o.atlas[c]), median(o.tiles[c]), comp,
                        effect > 0 ? comp / effect : 0.0);
            const pipeline::RenderTarget& grid = o.debris.tiles().tileGrid();
            // The total is the grid's width times height: a 60 x 34 grid would give 2040.
            std::printf("               tiles with pieces %zu of %d\n", o.busyTiles[c], grid.width() * grid.height());
        }
    }
    for (Output& o : outputs) {
        o.debris.release();
        o.fx->deInitGL();
        o.none->deInitGL();
        o.pieces->deInitGL();
        o.fb.release();
    }
    field.release();
    input.release();
    quad.release();
    timer.release();
    passTimer.release();
    return true;
}

}  // namespace fxbench
