#include "pipeline/debris/DebrisTiles.h"

#include "pipeline/debris/DebrisPasses.h"
#include "kit/Scoped.h"

namespace debris {

extern const char* const kDebrisReach;
extern const char* const kDebrisTiles;

bool DebrisTiles::compile(const std::string& prefix) {
    if (!reach_.compile(withPrefix(kDebrisReach, prefix).c_str()) ||
        !tiles_.compile(withPrefix(kDebrisTiles, prefix).c_str())) {
        releasePrograms();
        return false;
    }
    {
        // The samplers' units never change: set once, while the programs are new.
        kit::ScopedProgram use(reach_.id());
        glUniform1i(reach_.location("s0Tex"), 0);
        glUniform1i(reach_.location("s1Tex"), 1);
        glUniform1i(reach_.location("s2Tex"), 2);
        glUniform1i(reach_.location("s3Tex"), 3);
    }
    {
        kit::ScopedProgram use(tiles_.id());
        glUniform1i(tiles_.location("reachTex"), 0);
    }
    reachLoc_.lastDt = reach_.location("lastDt");
    reachLoc_.ptime = reach_.location("ptime");
    reachLoc_.aspect = reach_.location("aspect");
    material_.resolve(reach_);
    tileLoc_.tileScale = tiles_.location("tileScale");
    tileLoc_.aspect = tiles_.location("aspect");
    return true;
}

void DebrisTiles::releasePrograms() {
    reach_.release();
    tiles_.release();
}

bool DebrisTiles::ensure(int renderWidth, int renderHeight) {
    if (!reachRow_.exists() && !reachRow_.create(kPieces, kReachRows, GL_RGBA32F)) return false;
    if (grid_.exists() && renderWidth == width_ && renderHeight == height_) return true;
    grid_.release();
    width_ = 0;
    height_ = 0;
    const int tilesX = (renderWidth + kTilePixels - 1) / kTilePixels;
    const int tilesY = (renderHeight + kTilePixels - 1) / kTilePixels;
    if (!grid_.create(tilesX, tilesY, GL_RGBA32F)) return false;
    width_ = renderWidth;
    height_ = renderHeight;
    return true;
}

void DebrisTiles::releaseTargets() {
    reachRow_.release();
    grid_.release();
    width_ = 0;
    height_ = 0;
}

void DebrisTiles::run(const kit::ScreenQuad& quad, const DebrisState& state, const TileInputs& in) const {
    {
        kit::ScopedFramebuffer fb(reachRow_.framebuffer());
        kit::ScopedProgram program(reach_.id());
        kit::ScopedTexture s0(0, state.current(0).texture());
        kit::ScopedTexture s1(1, state.current(1).texture());
        kit::ScopedTexture s2(2, state.current(2).texture());
        kit::ScopedTexture s3(3, state.current(3).texture());
        glUniform1f(reachLoc_.lastDt, in.lastDt);
        glUniform1f(reachLoc_.ptime, in.ptime);
        glUniform1f(reachLoc_.aspect, in.aspect);
        material_.set(*in.preset, 1.0f, 1.0f);
        glViewport(0, 0, kPieces, kReachRows);
        quad.draw();
    }
    kit::ScopedFramebuffer fb(grid_.framebuffer());
    kit::ScopedProgram program(tiles_.id());
    kit::ScopedTexture reach(0, reachRow_.texture());
    glUniform2f(tileLoc_.tileScale, tileScaleX(), tileScaleY());
    glUniform1f(tileLoc_.aspect, in.aspect);
    glViewport(0, 0, grid_.width(), grid_.height());
    quad.draw();
}

}  // namespace debris
