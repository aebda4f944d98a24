/*
 * Runs the debris pieces on the GPU in three fragment passes that share one DebrisState.
 * DebrisSimulation::run draws each state stage from the current() textures into the matching
 * next() framebuffer. DebrisAtlas::run then reads two of those freshly written next() stages and
 * the current atlas to draw the next atlas, so it must follow the simulation.
 * DebrisComposite::draw samples the current() stages, the current atlas and the tile textures to
 * draw the pieces into whatever target is bound. Each compile() puts the caller's prefix into the
 * shader text and looks up the uniform locations that run and draw set later.
 */
#include "debris/DebrisPasses.h"

#include "debris/DebrisTiles.h"
#include "kit/Scoped.h"

namespace debris {

extern const char* const kDebrisSimulate;
extern const char* const kDebrisAtlas;
extern const char* const kDebrisComposite;

namespace {

// Texture units of the simulation, as its samplers are numbered.
namespace sim {
// Each unit is its sampler's number, so every glUniform1i in run() points a sampler at the unit
// its ScopedTexture bound; s3 comes last at 7, after the other inputs.
constexpr GLuint kFx = 0, kS0 = 1, kS1 = 2, kS2 = 3, kPhys = 4, kField = 5, kMotion = 6, kS3 = 7;
}
namespace comp {
// The composite numbers its units on its own, so one sampler's unit differs between the passes: s0
// is 1 in the simulation and 2 here.
constexpr GLuint kFx = 0, kAtlas = 1, kS0 = 2, kS1 = 3, kS2 = 4, kS3 = 5, kReach = 6, kTiles = 7;
}

}  // namespace

// Puts prefix and a newline after the first line of source, so that line stays first, as a GLSL
// #version directive must. With no newline the prefix goes at the end, and an empty prefix returns
// the text unchanged. Example: "#version 330", then "void main(){}", with prefix "#define A" gives
// "#version 330", then "#define A", then "void main(){}".
std::string withPrefix(const char* source, const std::string& prefix) {
    std::string text(source);
    if (prefix.empty()) return text;
    const size_t line = text.find('\n');
    text.insert(line == std::string::npos ? text.size() : line + 1, prefix + "\n");
    return text;
}

// A failed compile returns before any location is read, so the locations from an earlier compile
// keep their values.
bool DebrisSimulation::compile(const std::string& prefix) {
    if (!program_.compile(withPrefix(kDebrisSimulate, prefix).c_str())) return false;
    loc_.fxTex = program_.location("fxTex");
    loc_.s0 = program_.location("s0Tex");
    loc_.s1 = program_.location("s1Tex");
    loc_.s2 = program_.location("s2Tex");
    loc_.s3 = program_.location("s3Tex");
    loc_.physTex = program_.location("physTex");
    loc_.fieldTex = program_.location("fieldTex");
    loc_.motionTex = program_.location("motionTex");
    loc_.stage = program_.location("stage");
    loc_.dt = program_.location("dt");
    loc_.amount = program_.location("amount");
    loc_.inertia = program_.location("inertia");
    loc_.frame = program_.location("frame");
    loc_.aspect = program_.location("aspect");
    loc_.useMotion = program_.location("useMotion");
    material_.resolve(program_);
    return true;
}

void DebrisSimulation::run(const kit::ScreenQuad& quad, const DebrisState& state, const SimulationInputs& in) const {
    kit::ScopedProgram program(program_.id());
    kit::ScopedTexture fx(sim::kFx, in.effect);
    kit::ScopedTexture s0(sim::kS0, state.current(0).texture());
    kit::ScopedTexture s1(sim::kS1, state.current(1).texture());
    kit::ScopedTexture s2(sim::kS2, state.current(2).texture());
    kit::ScopedTexture phys(sim::kPhys, in.physics);
    kit::ScopedTexture field(sim::kField, in.maskField);
    kit::ScopedTexture motion(sim::kMotion, in.motion);
    kit::ScopedTexture s3(sim::kS3, state.current(3).texture());
    glUniform1i(loc_.fxTex, sim::kFx);
    glUniform1i(loc_.s0, sim::kS0);
    glUniform1i(loc_.s1, sim::kS1);
    glUniform1i(loc_.s2, sim::kS2);
    glUniform1i(loc_.s3, sim::kS3);
    glUniform1i(loc_.physTex, sim::kPhys);
    glUniform1i(loc_.fieldTex, sim::kField);
    glUniform1i(loc_.motionTex, sim::kMotion);
    glUniform1f(loc_.dt, in.dt);
    glUniform1f(loc_.amount, in.amount);
    glUniform1f(loc_.inertia, in.inertia);
    glUniform1ui(loc_.frame, in.frame);
    glUniform1f(loc_.aspect, in.aspect);
    glUniform1f(loc_.useMotion, in.useMotion ? 1.0f : 0.0f);
    material_.set(*in.preset, in.collide, in.ground);
    // The viewport is kPieces by 1, giving one fragment per piece in each stage's target.
    glViewport(0, 0, kPieces, 1);
    // Every stage samples the current() textures and never a next() one written earlier in this
    // loop, so all stages of one step see the same old state; stage tells the shader which of the
    // kStateTextures outputs to write.
    for (int stage = 0; stage < kStateTextures; ++stage) {
        kit::ScopedFramebuffer fb(state.next(stage).framebuffer());
        glUniform1f(loc_.stage, static_cast<float>(stage));
        quad.draw();
    }
}

bool DebrisAtlas::compile(const std::string& prefix) {
    if (!program_.compile(withPrefix(kDebrisAtlas, prefix).c_str())) return false;
    loc_.fxTex = program_.location("fxTex");
    loc_.prevAtlas = program_.location("prevAtlas");
    loc_.s0 = program_.location("s0Tex");
    loc_.s2 = program_.location("s2Tex");
    loc_.aspect = program_.location("aspect");
    return true;
}

void DebrisAtlas::run(const kit::ScreenQuad& quad, const DebrisState& state, GLuint effect, float aspect) const {
    kit::ScopedFramebuffer fb(state.nextAtlas().framebuffer());
    kit::ScopedProgram program(program_.id());
    kit::ScopedTexture fx(0, effect);
    kit::ScopedTexture prev(1, state.currentAtlas().texture());
    // Samples next(0) and next(2), the stages the simulation just wrote, so this pass runs after
    // it; the previous atlas comes from currentAtlas() because nextAtlas() is the target being
    // drawn.
    kit::ScopedTexture s0(2, state.next(0).texture());
    kit::ScopedTexture s2(3, state.next(2).texture());
    glUniform1i(loc_.fxTex, 0);
    glUniform1i(loc_.prevAtlas, 1);
    glUniform1i(loc_.s0, 2);
    glUniform1i(loc_.s2, 3);
    glUniform1f(loc_.aspect, aspect);
    glViewport(0, 0, kAtlasWidth, kAtlasHeight);
    quad.draw();
}

bool DebrisComposite::compile(const std::string& prefix, bool everyPiece) {
    // With an empty prefix the define follows a blank line, which the preprocessor skips.
    const std::string defines = everyPiece ? prefix + "\n#define EVERY_PIECE" : prefix;
    if (!program_.compile(withPrefix(kDebrisComposite, defines).c_str())) return false;
    loc_.fxTex = program_.location("fxTex");
    loc_.atlasTex = program_.location("atlasTex");
    loc_.s0 = program_.location("s0Tex");
    loc_.s1 = program_.location("s1Tex");
    loc_.s2 = program_.location("s2Tex");
    loc_.s3 = program_.location("s3Tex");
    loc_.lastDt = program_.location("lastDt");
    loc_.aspect = program_.location("aspect");
    loc_.ptime = program_.location("ptime");
    loc_.reachTex = program_.location("reachTex");
    loc_.tileTex = program_.location("tileTex");
    loc_.tileScale = program_.location("tileScale");
    material_.resolve(program_);
    return true;
}

void DebrisComposite::draw(const kit::ScreenQuad& quad, const DebrisState& state, const DebrisTiles& tiles,
                           const CompositeInputs& in) const {
    kit::ScopedProgram program(program_.id());
    kit::ScopedTexture fx(comp::kFx, in.effect);
    kit::ScopedTexture atlas(comp::kAtlas, state.currentAtlas().texture());
    kit::ScopedTexture s0(comp::kS0, state.current(0).texture());
    kit::ScopedTexture s1(comp::kS1, state.current(1).texture());
    kit::ScopedTexture s2(comp::kS2, state.current(2).texture());
    kit::ScopedTexture s3(comp::kS3, state.current(3).texture());
    kit::ScopedTexture reach(comp::kReach, tiles.reachTexture());
    kit::ScopedTexture grid(comp::kTiles, tiles.tileTexture());
    glUniform1i(loc_.fxTex, comp::kFx);
    glUniform1i(loc_.atlasTex, comp::kAtlas);
    glUniform1i(loc_.reachTex, comp::kReach);
    glUniform1i(loc_.tileTex, comp::kTiles);
    glUniform2f(loc_.tileScale, tiles.tileScaleX(), tiles.tileScaleY());
    glUniform1i(loc_.s0, comp::kS0);
    glUniform1i(loc_.s1, comp::kS1);
    glUniform1i(loc_.s2, comp::kS2);
    glUniform1i(loc_.s3, comp::kS3);
    glUniform1f(loc_.lastDt, in.lastDt);
    glUniform1f(loc_.aspect, in.aspect);
    glUniform1f(loc_.ptime, in.ptime);
    // Collide and ground are fixed at 1, so the shader gets the preset's collision unscaled and a
    // floor of 1.
    material_.set(*in.preset, 1.0f, 1.0f);
    // No viewport is set here, so the quad covers whatever viewport and framebuffer the caller
    // left bound.
    quad.draw();
}

}  // namespace debris
