/*
 * Compiles and runs the three debris passes. run() of the simulation draws four stages from the
 * current state set into the next one, and the atlas pass then reads the freshly written S0 and S2
 * of that next set, so it has to follow the simulation in the same frame. The composite draws the
 * tile grid from a vertex array with no attributes, using one of many prebuilt program variants
 * chosen by preset and by tile row. Every shader text gets the caller's prefix inserted after its
 * first line. Bindings are made through scoped objects that undo them when they go out of scope.
 */
#include "pipeline/debris/DebrisPasses.h"

#include <algorithm>
#include <string>

#include "pipeline/debris/DebrisTiles.h"
#include "kit/FrameBindings.h"
#include "kit/Scoped.h"

namespace debris {

extern const char* const kDebrisSimulate;
extern const char* const kDebrisAtlas;
extern const char* const kDebrisComposite;
extern const char* const kDebrisTileQuads;

// Example: "#version 300 es\nmain..." with prefix "#define X" becomes "#version 300 es\n#define
// X\nmain...". An empty prefix returns the source unchanged.
std::string withPrefix(const char* source, const std::string& prefix) {
    std::string text(source);
    if (prefix.empty()) return text;
    const size_t line = text.find('\n');
    text.insert(line == std::string::npos ? text.size() : line + 1, prefix + "\n");
    return text;
}

bool DebrisSimulation::compile(const std::string& prefix) {
    return program_.compile(withPrefix(kDebrisSimulate, prefix).c_str(), u_);
}

// All eight samplers and the uniforms are set once, and then each stage is its own draw.
void DebrisSimulation::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, const SimulationInputs& in) const {
    const Uniforms& u = u_;
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture fx(bindings, u.fxTex.unit(), in.effect);
    kit::ResettingTexture s0(bindings, u.s0.unit(), state.current(0).texture());
    kit::ResettingTexture s1(bindings, u.s1.unit(), state.current(1).texture());
    kit::ResettingTexture s2(bindings, u.s2.unit(), state.current(2).texture());
    kit::ResettingTexture phys(bindings, u.physTex.unit(), in.physics);
    kit::ResettingTexture field(bindings, u.fieldTex.unit(), in.maskField);
    kit::ResettingTexture motion(bindings, u.motionTex.unit(), in.motion);
    kit::ResettingTexture s3(bindings, u.s3.unit(), state.current(3).texture());
    u.dt.set(in.dt);
    u.amount.set(in.amount);
    u.inertia.set(in.inertia);
    u.frame.setUint(in.frame);
    u.aspect.set(in.aspect);
    u.useMotion.set(in.useMotion ? 1.0f : 0.0f);
    u.set(*in.preset, in.collide, in.ground);
    glViewport(0, 0, kPieces, 1);
    // Each stage writes only next(stage) while every binding still reads the current set, so no
    // stage sees another stage's output from this frame.
    for (int stage = 0; stage < kStateTextures; ++stage) {
        kit::RestoringFramebuffer fb(bindings, state.next(stage).framebuffer());
        u.stage.set(static_cast<float>(stage));
        quad.draw();
    }
}

bool DebrisAtlas::compile(const std::string& prefix) {
    return program_.compile(withPrefix(kDebrisAtlas, prefix).c_str(), u_);
}

// The atlas is read from the current set and written to the next one, so the same texture is never
// sampled while it is bound as the target.
void DebrisAtlas::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, GLuint effect, float aspect) const {
    kit::RestoringFramebuffer fb(bindings, state.nextAtlas().framebuffer());
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture fx(bindings, u_.fxTex.unit(), effect);
    kit::ResettingTexture prev(bindings, u_.prevAtlas.unit(), state.currentAtlas().texture());
    kit::ResettingTexture s0(bindings, u_.s0.unit(), state.next(0).texture());
    kit::ResettingTexture s2(bindings, u_.s2.unit(), state.next(2).texture());
    u_.aspect.set(aspect);
    glViewport(0, 0, kAtlasWidth, kAtlasHeight);
    quad.draw();
}

// release() runs first, so a recompile starts from nothing and a failure leaves every program
// released. Outside reference mode this builds the plain program and then 10 x 2 piece programs.
// For example, k = 9 compiles SHAPE 4 with SELF_LIT, and above = 1 adds ABOVE_BAND. The loops stop
// at the first failure.
bool DebrisComposite::compile(const std::string& prefix, bool everyPiece) {
    release();
    everyPiece_ = everyPiece;
    const std::string vertex = withPrefix(kDebrisTileQuads, prefix);
    bool made = true;
    if (everyPiece) {
        made = pieces_[0][0].compile(vertex, withPrefix(kDebrisComposite, prefix + "\n#define EVERY_PIECE"));
    } else {
        made = plain_.compile(vertex, withPrefix(kDebrisComposite, prefix + "\n#define PLAIN_TILES"));
        for (int k = 0; k < kPrograms && made; ++k) {
            const bool selfLit = k == kShapes;
            const std::string shape =
                "\n#define SHAPE " + std::to_string(selfLit ? kPuffShape : k) + (selfLit ? "\n#define SELF_LIT" : "");
            for (int above = 0; above < 2 && made; ++above)
                made = pieces_[k][above].compile(
                    vertex, withPrefix(kDebrisComposite, prefix + shape + (above ? "\n#define ABOVE_BAND" : "")));
        }
    }
    // The vertex array is made only after every program has compiled. An id of 0 counts as a
    // failure like any other.
    if (made) glGenVertexArrays(1, &vertexArray_);
    if (!made || vertexArray_ == 0) {
        release();
        return false;
    }
    plainU_.resolve(plain_);
    for (int k = 0; k < kPrograms; ++k)
        for (int above = 0; above < 2; ++above) piecesU_[k][above].resolve(pieces_[k][above]);
    return true;
}

void DebrisComposite::release() {
    plain_.release();
    for (auto& programs : pieces_)
        for (auto& p : programs) p.release();
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    vertexArray_ = 0;
}

void DebrisComposite::drawTiles(const kit::ShaderProgram& program, const Uniforms& u, bool withMaterial,
                                int tileClass, int firstTile, int tileCount, const DebrisTiles& tiles,
                                const CompositeInputs& in) const {
    // Returns early on an empty range, for example the rows above the band when the band covers
    // the whole grid.
    if (tileCount <= 0) return;
    kit::ResettingProgram use(program.id());
    u.renderSize.set(static_cast<float>(tiles.renderWidth()), static_cast<float>(tiles.renderHeight()));
    u.tileClass.setInt(tileClass);
    u.aspect.set(in.aspect);
    if (withMaterial) u.set(*in.preset, 1.0f, 1.0f);
    // The vertex shader finds its tile from the vertex number, which counts from `first`.
    const int perTile = tileClass < 0 ? 6 : tileClass == 0 ? 24 : 6;
    glDrawArrays(GL_TRIANGLES, perTile * firstTile, perTile * tileCount);
}

int DebrisComposite::programFor(const MaterialPreset& preset) const {
    // A shape outside 0..8 falls back to 8, so mShape 12 gives 8. Shape 4 with mAdditive 0.5 or
    // more gives 9, the self-lit puff, while 0.4 stays 4.
    const int shape = preset.mShape >= 0 && preset.mShape < kShapes ? preset.mShape : kShapes - 1;
    return shape == kPuffShape && preset.mAdditive >= 0.5f ? kShapes : shape;
}

void DebrisComposite::draw(kit::FrameBindings& bindings, const kit::ScreenQuad&, const DebrisState& state, const DebrisTiles& tiles,
                           const CompositeInputs& in) const {
    // The four textures sit on fixed units shared by all programs, so they are bound once for up
    // to three draws.
    kit::ResettingTexture fx(bindings, kFxUnit, in.effect);
    kit::ResettingTexture atlas(bindings, kAtlasUnit, state.currentAtlas().texture());
    kit::ResettingTexture reach(bindings, kReachUnit, tiles.reachTexture());
    kit::ResettingTexture grid(bindings, kTilesUnit, tiles.tileTexture());
    // Left unbound afterwards, as the screen quad leaves it.
    glBindVertexArray(vertexArray_);
    if (everyPiece_) {
        drawTiles(pieces_[0][0], piecesU_[0][0], true, -1, 0, 1, tiles, in);
    } else {
        const int all = tiles.tileGrid().width() * tiles.tileGrid().height();
        // Tiles are counted from the bottom row, so the first bandRows() rows come first. Example
        // at 1920 x 1080: the grid is 120 x 68, giving all = 8160, and bandRows() = 6 gives band =
        // 720. The shadow program draws tiles 0..719 and the above-band program draws the other
        // 7440.
        const int band = std::min(all, tiles.bandRows() * tiles.tileGrid().width());
        const int k = programFor(*in.preset);
        // The plain pass is skipped when the effect output is already in the framebuffer.
        if (!in.effectCopied) drawTiles(plain_, plainU_, false, 0, 0, all, tiles, in);
        drawTiles(pieces_[k][0], piecesU_[k][0], true, 1, 0, band, tiles, in);
        drawTiles(pieces_[k][1], piecesU_[k][1], true, 1, band, all - band, tiles, in);
    }
    glBindVertexArray(0);
}

}  // namespace debris
