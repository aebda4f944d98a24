// The three debris programs, each the pass vertex shader with its fragment shader and its uniform
// locations: the simulation (four stages into the next state set), the atlas (newborn pieces' tiles) and
// the composite (every piece over and under the effect output, into the bound framebuffer).
#pragma once

#include <cstdint>
#include <string>

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"
#include "pipeline/debris/DebrisState.h"
#include "pipeline/debris/MaterialUniforms.h"
#include "pipeline/groundwork/PassProgram.h"

namespace debris {

struct SimulationInputs {
    GLuint effect = 0;     // debris effect target: this frame's effect output
    GLuint maskField = 0;  // newest mask field
    GLuint physics = 0;    // newest physics field
    GLuint motion = 0;     // newest motion field; the mask field when there is none (then not read)
    bool useMotion = false;
    float dt = 1.0f / 60.0f;  // frame interval, seconds
    float amount = 0.0f;      // Debris
    float inertia = 1.0f;     // Inertia
    uint32_t frame = 0;       // debris frame counter, already advanced for this frame
    float aspect = 1.0f;      // render width / render height
    float collide = 1.0f;     // Collide
    float ground = 1.0f;      // Ground
    const MaterialPreset* preset = nullptr;
};

class DebrisTiles;

// A shader's text with `prefix` (defines, for tests and the reference composite) after its version line.
std::string withPrefix(const char* source, const std::string& prefix);

// What the composite needs beyond the reach pass's rows, which hold everything that moves with time.
struct CompositeInputs {
    GLuint effect = 0;
    bool effectCopied = false;  // the effect output is in the framebuffer already: draw the busy pixels alone
    float aspect = 1.0f;
    const MaterialPreset* preset = nullptr;
};

class DebrisSimulation {
public:
    bool compile(const std::string& prefix = std::string());
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }
    // Four draws over 96 x 1, stage s into S(s) of the next set, all reading the current set. Leaves the
    // viewport at 96 x 1.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, const SimulationInputs& in) const;

private:
    struct Uniforms : MaterialUniforms {
        kit::Sampler fxTex{*this, "fxTex", 0};
        kit::Sampler s0{*this, "s0Tex", 1};
        kit::Sampler s1{*this, "s1Tex", 2};
        kit::Sampler s2{*this, "s2Tex", 3};
        kit::Sampler physTex{*this, "physTex", 4};
        kit::Sampler fieldTex{*this, "fieldTex", 5};
        kit::Sampler motionTex{*this, "motionTex", 6};
        kit::Sampler s3{*this, "s3Tex", 7};
        kit::Uniform stage{*this, "stage"}, dt{*this, "dt"}, amount{*this, "amount"}, inertia{*this, "inertia"},
            frame{*this, "frame"}, aspect{*this, "aspect"}, useMotion{*this, "useMotion"};
    };
    pipeline::PassProgram program_;
    Uniforms u_;
};

class DebrisAtlas {
public:
    bool compile(const std::string& prefix = std::string());
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }
    // Into the next atlas from the current one, with the next set's S0 and S2. Leaves the viewport at the
    // atlas size.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, GLuint effect, float aspect) const;

private:
    struct Uniforms : kit::UniformTable {
        kit::Sampler fxTex{*this, "fxTex", 0};
        kit::Sampler prevAtlas{*this, "prevAtlas", 1};
        kit::Sampler s0{*this, "s0Tex", 2};
        kit::Sampler s2{*this, "s2Tex", 3};
        kit::Uniform aspect{*this, "aspect"};
    };
    pipeline::PassProgram program_;
    Uniforms u_;
};

// Programs over the tiles: within each tile, the rectangle its pieces can draw in gets the pieces of its
// list, the rest of the tile the effect output alone; every pixel is written once. The pieces' program is
// made for each shape and drawn in two parts: the rows of tiles that reach the bottom band, where contact
// shadows fall, and the rows wholly above it, whose program has no shadow code (a renderer that runs every
// branch pays for code a pixel cannot take). A puff material that glows at half or more gets a program
// without the lighting it never takes.
class DebrisComposite {
public:
    // everyPiece: one program that visits all 96 pieces at every pixel with no reach test, the reference
    // of the tile lists (tests only).
    bool compile(const std::string& prefix = std::string(), bool everyPiece = false);
    void release();
    bool ready() const { return pieces_[0][0].ready() && (everyPiece_ || plain_.ready()) && vertexArray_ != 0; }
    bool everyPiece() const { return everyPiece_; }
    // Into whatever framebuffer is bound, at the viewport and blend state in force, reading the current set
    // and atlas and this frame's tile lists. With in.effectCopied only the tiles' busy rectangles are drawn.
    void draw(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, const DebrisTiles& tiles,
              const CompositeInputs& in) const;

private:
    // Every composite program's: its samplers on these units, bound once for all of a frame's draws.
    static constexpr GLuint kFxUnit = 0, kAtlasUnit = 1, kReachUnit = 2, kTilesUnit = 3;
    struct Uniforms : MaterialUniforms {
        kit::Sampler fxTex{*this, "fxTex", kFxUnit};
        kit::Sampler atlasTex{*this, "atlasTex", kAtlasUnit};
        kit::Sampler reachTex{*this, "reachTex", kReachUnit};
        kit::Sampler tileTex{*this, "tileTex", kTilesUnit};
        kit::Uniform aspect{*this, "aspect"}, renderSize{*this, "renderSize"}, tileClass{*this, "tileClass"};
    };
    // `withMaterial`: the preset's values too (the programs that draw pieces).
    // The first tile and the number of tiles to draw.
    void drawTiles(const kit::ShaderProgram& program, const Uniforms& u, bool withMaterial, int tileClass,
                   int firstTile, int tileCount, const DebrisTiles& tiles, const CompositeInputs& in) const;
    // The pieces' program for this preset: its shape, or the self-lit puff.
    int programFor(const MaterialPreset& preset) const;

    static constexpr int kShapes = 9;  // shape 8 stands for every number beyond
    static constexpr int kPuffShape = 4;
    static constexpr int kPrograms = kShapes + 1;  // each shape, then the self-lit puff
    kit::ShaderProgram plain_;  // tiles no piece reaches
    // Tiles with pieces, per program: [0] rows reaching the bottom band, [1] rows above it (the reference:
    // [0][0] alone).
    kit::ShaderProgram pieces_[kPrograms][2];
    Uniforms plainU_, piecesU_[kPrograms][2];
    GLuint vertexArray_ = 0;  // no attributes: the vertex shader makes the quads
    bool everyPiece_ = false;
};

}  // namespace debris
