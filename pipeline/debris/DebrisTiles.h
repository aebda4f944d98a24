// What the composite's pixels share, worked out once per frame on the GPU: each piece's projected centre,
// reach and contact-shadow reach, with everything else all pixels of a piece share (a 96 x 9 target), and
// for every tile of 16 x 16 render pixels the list of pieces that can reach it (a bit per piece). The
// composite then visits only its tile's pieces, inside the box round their reach, so its cost follows the
// pieces that are there, not all 96. Nothing is read back to the CPU.
#pragma once

#include <string>

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/debris/DebrisState.h"
#include "pipeline/debris/MaterialUniforms.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/RenderTarget.h"

namespace debris {

constexpr int kTilePixels = 16;  // render pixels per tile side
constexpr int kReachRows = 9;    // per-piece rows of the reach pass (debris_reach.frag)
constexpr float kShadowBand = 0.08f;  // uv, the bottom band contact shadows are drawn in (as the shaders have it)

struct TileInputs {
    float lastDt = 1.0f / 60.0f;  // frame interval, seconds
    float aspect = 1.0f;          // render width / render height
    float ptime = 0.0f;           // debris time, seconds
    const MaterialPreset* preset = nullptr;
};

class DebrisTiles {
public:
    // Both programs; `prefix` goes after the version line (tests use it).
    bool compile(const std::string& prefix = std::string());
    void releasePrograms();
    bool ready() const { return reach_.ready() && tiles_.ready(); }

    // The reach rows, and the tile grid for this render size (made anew only when the size changes).
    bool ensure(int renderWidth, int renderHeight);
    void releaseTargets();

    // The reach pass over the current set, then the tile pass. Leaves the viewport at the tile grid's size;
    // the caller keeps the host's state out.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, const TileInputs& in) const;

    GLuint reachTexture() const { return reachRow_.texture(); }
    GLuint tileTexture() const { return grid_.texture(); }
    const pipeline::RenderTarget& tileGrid() const { return grid_; }
    const pipeline::RenderTarget& reachRow() const { return reachRow_; }
    // Tiles per unit of uv on each axis (the grid's last tiles may be partly outside the picture).
    float tileScaleX() const { return static_cast<float>(width_) / kTilePixels; }
    float tileScaleY() const { return static_cast<float>(height_) / kTilePixels; }
    // Rows of tiles from the bottom that reach into the shadow band; every pixel of the rows above has its
    // centre above it.
    int bandRows() const;
    int renderWidth() const { return width_; }
    int renderHeight() const { return height_; }

private:
    struct ReachUniforms : MaterialUniforms {
        kit::Sampler s0{*this, "s0Tex", 0};
        kit::Sampler s1{*this, "s1Tex", 1};
        kit::Sampler s2{*this, "s2Tex", 2};
        kit::Sampler s3{*this, "s3Tex", 3};
        kit::Uniform lastDt{*this, "lastDt"}, ptime{*this, "ptime"}, aspect{*this, "aspect"};
    };
    struct TileUniforms : kit::UniformTable {
        kit::Sampler reachTex{*this, "reachTex", 0};
        kit::Uniform tileScale{*this, "tileScale"}, aspect{*this, "aspect"};
    };
    pipeline::PassProgram reach_;
    pipeline::PassProgram tiles_;
    ReachUniforms reachU_;
    TileUniforms tileU_;
    pipeline::RenderTarget reachRow_;
    pipeline::RenderTarget grid_;
    int width_ = 0;  // render size the grid was made for
    int height_ = 0;
};

}  // namespace debris
