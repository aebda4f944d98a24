#include "pipeline/fields/MaskField.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kMaskDownsample;
extern const char* const kMaskBlur;
extern const char* const kMaskSmooth;

bool MaskField::compileDownsample() {
    if (!downsample_.compile(kMaskDownsample)) return false;
    downsampleLoc_.inputTexture = downsample_.location("inputTexture");
    downsampleLoc_.maxUV = downsample_.location("maxUV");
    downsampleLoc_.fieldTexel = downsample_.location("fieldTexel");
    downsampleLoc_.maskMode = downsample_.location("maskMode");
    downsampleLoc_.lumaKey = downsample_.location("lumaKey");
    return true;
}

bool MaskField::compileBlur() {
    if (!blur_.compile(kMaskBlur)) return false;
    blurLoc_.src = blur_.location("src");
    blurLoc_.dir = blur_.location("dir");
    blurLoc_.passIndex = blur_.location("passIndex");
    return true;
}

bool MaskField::compileSmoothing() {
    if (!smoothing_.compile(kMaskSmooth)) return false;
    smoothingLoc_.curTex = smoothing_.location("curTex");
    smoothingLoc_.prevTex = smoothing_.location("prevTex");
    smoothingLoc_.amin = smoothing_.location("amin");
    smoothingLoc_.warm = smoothing_.location("warm");
    return true;
}

void MaskField::release() {
    downsample_.release();
    blur_.release();
    smoothing_.release();
}

void MaskField::downsample(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint input, float maxU,
                           float maxV, float maskMode, float lumaKey) {
    kit::ScopedFramebuffer fb(dst.framebuffer());
    glViewport(0, 0, dst.width(), dst.height());
    kit::ScopedProgram program(downsample_.id());
    kit::ScopedTexture t0(0, input);
    glUniform1i(downsampleLoc_.inputTexture, 0);
    glUniform2f(downsampleLoc_.maxUV, maxU, maxV);
    glUniform2f(downsampleLoc_.fieldTexel, 1.0f / static_cast<float>(dst.width()),
                1.0f / static_cast<float>(dst.height()));
    glUniform1f(downsampleLoc_.maskMode, maskMode);
    glUniform1f(downsampleLoc_.lumaKey, lumaKey);
    quad.draw();
}

void MaskField::blur(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint src, float dirX, float dirY,
                     float passIndex) {
    kit::ScopedFramebuffer fb(dst.framebuffer());
    glViewport(0, 0, dst.width(), dst.height());
    kit::ScopedProgram program(blur_.id());
    kit::ScopedTexture t0(0, src);
    glUniform1i(blurLoc_.src, 0);
    glUniform2f(blurLoc_.dir, dirX, dirY);
    glUniform1f(blurLoc_.passIndex, passIndex);
    quad.draw();
}

void MaskField::smooth(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint cur, GLuint prev, float amin,
                       float warm) {
    kit::ScopedFramebuffer fb(dst.framebuffer());
    glViewport(0, 0, dst.width(), dst.height());
    kit::ScopedProgram program(smoothing_.id());
    kit::ScopedTexture t0(0, cur);
    kit::ScopedTexture t1(1, prev);
    glUniform1i(smoothingLoc_.curTex, 0);
    glUniform1i(smoothingLoc_.prevTex, 1);
    glUniform1f(smoothingLoc_.amin, amin);
    glUniform1f(smoothingLoc_.warm, warm);
    quad.draw();
}

void MaskField::run(const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, WarmUp& warmUp) {
    const float texelX = 1.0f / static_cast<float>(grid.width());
    const float texelY = 1.0f / static_cast<float>(grid.height());
    glViewport(0, 0, grid.width(), grid.height());
    downsample(quad, grid.mask(), in.input, in.maxU, in.maxV, in.maskMode, in.lumaKey);
    blur(quad, grid.blur(), grid.mask().texture(), texelX, 0.0f, 0.0f);
    blur(quad, grid.mask(), grid.blur().texture(), 0.0f, texelY, 1.0f);
    PingPong& field = grid.maskField();
    smooth(quad, field.older(), grid.mask().texture(), field.newest().texture(), in.amin, warmUp.warm());
    field.flip();
    warmUp.countDown();
}

}  // namespace pipeline
