#include "pipeline/debris/DebrisPasses.h"

#include <string>

#include "pipeline/debris/DebrisTiles.h"
#include "kit/Scoped.h"

namespace debris {

extern const char* const kDebrisSimulate;
extern const char* const kDebrisAtlas;
extern const char* const kDebrisComposite;
extern const char* const kDebrisTileQuads;

namespace {

// Texture units of the simulation, as its samplers are numbered.
namespace sim {
constexpr GLuint kFx = 0, kS0 = 1, kS1 = 2, kS2 = 3, kPhys = 4, kField = 5, kMotion = 6, kS3 = 7;
}
namespace comp {
constexpr GLuint kFx = 0, kAtlas = 1, kReach = 2, kTiles = 3;
}

}  // namespace

std::string withPrefix(const char* source, const std::string& prefix) {
    std::string text(source);
    if (prefix.empty()) return text;
    const size_t line = text.find('\n');
    text.insert(line == std::string::npos ? text.size() : line + 1, prefix + "\n");
    return text;
}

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
    glViewport(0, 0, kPieces, 1);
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
    release();
    everyPiece_ = everyPiece;
    const std::string vertex = withPrefix(kDebrisTileQuads, prefix);
    bool made = true;
    if (everyPiece) {
        made = pieces_[0].compile(vertex, withPrefix(kDebrisComposite, prefix + "\n#define EVERY_PIECE"));
    } else {
        made = plain_.compile(vertex, withPrefix(kDebrisComposite, prefix + "\n#define PLAIN_TILES"));
        for (int shape = 0; shape < kShapes && made; ++shape)
            made = pieces_[shape].compile(
                vertex, withPrefix(kDebrisComposite, prefix + "\n#define SHAPE " + std::to_string(shape)));
    }
    if (made) glGenVertexArrays(1, &vertexArray_);
    if (!made || vertexArray_ == 0) {
        release();
        return false;
    }
    plainLoc_ = resolve(plain_);
    for (int shape = 0; shape < kShapes; ++shape) {
        piecesLoc_[shape] = resolve(pieces_[shape]);
        if (pieces_[shape].ready()) material_[shape].resolve(pieces_[shape].id());
    }
    return true;
}

void DebrisComposite::release() {
    plain_.release();
    for (auto& p : pieces_) p.release();
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    vertexArray_ = 0;
}

DebrisComposite::Locations DebrisComposite::resolve(const kit::ShaderProgram& program) {
    Locations loc;
    loc.aspect = program.location("aspect");
    loc.renderSize = program.location("renderSize");
    loc.tileClass = program.location("tileClass");
    if (program.ready()) {
        // The samplers' units never change: set once, while the program is new.
        kit::ScopedProgram use(program.id());
        glUniform1i(program.location("fxTex"), comp::kFx);
        glUniform1i(program.location("atlasTex"), comp::kAtlas);
        glUniform1i(program.location("reachTex"), comp::kReach);
        glUniform1i(program.location("tileTex"), comp::kTiles);
    }
    return loc;
}

void DebrisComposite::drawTiles(const kit::ShaderProgram& program, const Locations& loc,
                                const MaterialUniforms* material, int tileClass, const DebrisTiles& tiles,
                                const CompositeInputs& in) const {
    kit::ScopedProgram use(program.id());
    glUniform2f(loc.renderSize, static_cast<float>(tiles.renderWidth()), static_cast<float>(tiles.renderHeight()));
    glUniform1i(loc.tileClass, tileClass);
    glUniform1f(loc.aspect, in.aspect);
    if (material) material->set(*in.preset, 1.0f, 1.0f);
    if (tileClass < 0)
        glDrawArrays(GL_TRIANGLES, 0, 6);
    else
        glDrawArrays(GL_TRIANGLES, 0, (tileClass == 0 ? 24 : 6) * tiles.tileGrid().width() * tiles.tileGrid().height());
}

void DebrisComposite::draw(const kit::ScreenQuad&, const DebrisState& state, const DebrisTiles& tiles,
                           const CompositeInputs& in) const {
    kit::ScopedTexture fx(comp::kFx, in.effect);
    kit::ScopedTexture atlas(comp::kAtlas, state.currentAtlas().texture());
    kit::ScopedTexture reach(comp::kReach, tiles.reachTexture());
    kit::ScopedTexture grid(comp::kTiles, tiles.tileTexture());
    // Left unbound afterwards, as the screen quad leaves it.
    glBindVertexArray(vertexArray_);
    if (everyPiece_) {
        drawTiles(pieces_[0], piecesLoc_[0], &material_[0], -1, tiles, in);
    } else {
        const int shape = in.preset->mShape >= 0 && in.preset->mShape < kShapes ? in.preset->mShape : kShapes - 1;
        if (!in.effectCopied) drawTiles(plain_, plainLoc_, nullptr, 0, tiles, in);
        drawTiles(pieces_[shape], piecesLoc_[shape], &material_[shape], 1, tiles, in);
    }
    glBindVertexArray(0);
}

}  // namespace debris
