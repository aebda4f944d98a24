/*
 * Compiles the reach and tile programs, keeps the per-piece reach rows and a tile grid sized to
 * the render, and runs the reach pass and then the tile pass. The reach rows are made once. The
 * grid is remade only when the render size changes.
 */
#include "pipeline/debris/DebrisTiles.h"

#include <cmath>

#include "pipeline/debris/DebrisPasses.h"
#include "kit/FrameBindings.h"
#include "kit/Scoped.h"

namespace debris {

extern const char* const kDebrisReach;
extern const char* const kDebrisTiles;

bool DebrisTiles::compile(const std::string& prefix) {
    // If either program fails, both are released, so ready() stays false. The tile program is not
    // compiled at all when reach fails.
    if (!reach_.compile(withPrefix(kDebrisReach, prefix).c_str(), reachU_) ||
        !tiles_.compile(withPrefix(kDebrisTiles, prefix).c_str(), tileU_)) {
        releasePrograms();
        return false;
    }
    return true;
}

void DebrisTiles::releasePrograms() {
    reach_.release();
    tiles_.release();
}

bool DebrisTiles::ensure(int renderWidth, int renderHeight) {
    // The reach rows do not depend on the render size, so they are made only once.
    if (!reachRow_.exists() && !reachRow_.create(kPieces, kReachRows, GL_RGBA32F)) return false;
    if (grid_.exists() && renderWidth == width_ && renderHeight == height_) return true;
    grid_.release();
    // The size is zeroed before create(), so a failed grid records no size and the next call tries
    // again.
    width_ = 0;
    height_ = 0;
    // Ceiling division: 1920 x 1080 gives 120 x 68 tiles, because 1080 / 16 = 67.5.
    const int tilesX = (renderWidth + kTilePixels - 1) / kTilePixels;
    const int tilesY = (renderHeight + kTilePixels - 1) / kTilePixels;
    if (!grid_.create(tilesX, tilesY, GL_RGBA32F)) return false;
    width_ = renderWidth;
    height_ = renderHeight;
    return true;
}

int DebrisTiles::bandRows() const {
    // Row r starts at pixel 16 r; its pixel centres lie at or above (16 r + 0.5) / height.
    return static_cast<int>(std::ceil(kShadowBand * static_cast<float>(height_) / kTilePixels));
}

void DebrisTiles::releaseTargets() {
    reachRow_.release();
    grid_.release();
    width_ = 0;
    height_ = 0;
}

void DebrisTiles::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const DebrisState& state, const TileInputs& in) const {
    {
        const ReachUniforms& u = reachU_;
        kit::RestoringFramebuffer fb(bindings, reachRow_.framebuffer());
        kit::ResettingProgram program(reach_.id());
        kit::ResettingTexture s0(bindings, u.s0.unit(), state.current(0).texture());
        kit::ResettingTexture s1(bindings, u.s1.unit(), state.current(1).texture());
        kit::ResettingTexture s2(bindings, u.s2.unit(), state.current(2).texture());
        kit::ResettingTexture s3(bindings, u.s3.unit(), state.current(3).texture());
        u.lastDt.set(in.lastDt);
        u.ptime.set(in.ptime);
        u.aspect.set(in.aspect);
        // The same material values as the composite's, with collide and ground at 1.
        u.set(*in.preset, 1.0f, 1.0f);
        glViewport(0, 0, kPieces, kReachRows);
        quad.draw();
    }
    kit::RestoringFramebuffer fb(bindings, grid_.framebuffer());
    kit::ResettingProgram program(tiles_.id());
    kit::ResettingTexture reach(bindings, tileU_.reachTex.unit(), reachRow_.texture());
    // For example 120 and 67.5 at 1080p: uv times this gives the tile index, and the top row lies
    // partly outside the picture.
    tileU_.tileScale.set(tileScaleX(), tileScaleY());
    tileU_.aspect.set(in.aspect);
    glViewport(0, 0, grid_.width(), grid_.height());
    quad.draw();
}

}  // namespace debris
