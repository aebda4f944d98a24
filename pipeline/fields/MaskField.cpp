#include "pipeline/fields/MaskField.h"

#include <optional>

#include "kit/Scoped.h"
#include "pipeline/fields/FieldSource.h"

namespace pipeline {

extern const char* const kMaskDownsample;
extern const char* const kMaskBlur;

namespace {

// Uniforms a variant does not use are not sent.
void set1f(GLint loc, float v) {
    if (loc >= 0) glUniform1f(loc, v);
}
void set1i(GLint loc, int v) {
    if (loc >= 0) glUniform1i(loc, v);
}

}  // namespace

bool MaskField::Downsample::compile(const char* defines) {
    if (!program.compile(fieldSource(kMaskDownsample, defines).c_str())) return false;
    inputTexture = program.location("inputTexture");
    maxUV = program.location("maxUV");
    fieldTexel = program.location("fieldTexel");
    maskMode = program.location("maskMode");
    lumaKey = program.location("lumaKey");
    fieldPrev = program.location("fieldPrev");
    amin = program.location("amin");
    warm = program.location("warm");
    motionPrev = program.location("motionPrev");
    sens = program.location("sens");
    decay = program.location("decay");
    motionWarm = program.location("motionWarm");
    return true;
}

bool MaskField::Blur::compile(const char* defines) {
    if (!program.compile(fieldSource(kMaskBlur, defines).c_str())) return false;
    src = program.location("src");
    axis = program.location("axis");
    fieldPrev = program.location("fieldPrev");
    amin = program.location("amin");
    warm = program.location("warm");
    return true;
}

bool MaskField::compileDownsample() {
    return downsample_[0].compile("") && downsample_[1].compile("#define FX_FULL_FRAME 1\n");
}

bool MaskField::compileMotion() {
    return downsample_[2].compile("#define FX_MOTION 1\n") &&
           downsample_[3].compile("#define FX_FULL_FRAME 1\n#define FX_MOTION 1\n");
}

bool MaskField::compileBlur() {
    vertical_.axisX = 0;
    vertical_.axisY = 1;
    return horizontal_.compile("") && vertical_.compile("#define FX_VERTICAL 1\n");
}

void MaskField::release() {
    for (Downsample& d : downsample_) d.program.release();
    horizontal_.program.release();
    vertical_.program.release();
}

void MaskField::downsample(const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, float warm, bool full,
                           const Motion* motion) {
    const Downsample& d = downsample_[(full ? 1 : 0) + (motion ? 2 : 0)];
    kit::RestoringFramebuffer fb(grid.downsampleFramebuffer(full, motion != nullptr));
    kit::ResettingProgram program(d.program.id());
    kit::ResettingTexture t0(0, in.input);
    std::optional<kit::ResettingTexture> fieldPrev, motionPrev;
    glUniform1i(d.inputTexture, 0);
    glUniform2f(d.maxUV, in.maxU, in.maxV);
    glUniform2f(d.fieldTexel, 1.0f / static_cast<float>(grid.width()), 1.0f / static_cast<float>(grid.height()));
    set1f(d.maskMode, in.maskMode);
    set1f(d.lumaKey, in.lumaKey);
    if (full) {
        fieldPrev.emplace(1, grid.maskField().newest().texture());
        set1i(d.fieldPrev, 1);
        set1f(d.amin, in.amin);
        set1f(d.warm, warm);
    }
    if (motion) {
        motionPrev.emplace(2, grid.motion().newest().texture());
        set1i(d.motionPrev, 2);
        set1f(d.sens, motion->sens);
        set1f(d.decay, motion->decay);
        set1f(d.motionWarm, motion->warmUp ? motion->warmUp->warm() : 0.0f);
    }
    quad.draw();
}

void MaskField::blur(const kit::ScreenQuad& quad, const Blur& pass, const RenderTarget& dst, GLuint src, GLuint prev,
                     float amin, float warm) {
    kit::RestoringFramebuffer fb(dst.framebuffer());
    kit::ResettingProgram program(pass.program.id());
    kit::ResettingTexture t0(0, src);
    std::optional<kit::ResettingTexture> fieldPrev;
    glUniform1i(pass.src, 0);
    glUniform2i(pass.axis, pass.axisX, pass.axisY);
    if (prev) {
        fieldPrev.emplace(1, prev);
        set1i(pass.fieldPrev, 1);
        set1f(pass.amin, amin);
        set1f(pass.warm, warm);
    }
    quad.draw();
}

void MaskField::run(const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, WarmUp& warmUp,
                    const Motion* motion) {
    const bool full = fullFrame(in.maskMode);
    PingPong& field = grid.maskField();
    glViewport(0, 0, grid.width(), grid.height());
    downsample(quad, grid, in, warmUp.warm(), full, motion);
    if (!full) {
        blur(quad, horizontal_, grid.blur(), grid.mask().texture(), 0, 0.0f, 0.0f);
        blur(quad, vertical_, field.older(), grid.blur().texture(), field.newest().texture(), in.amin, warmUp.warm());
    }
    field.flip();
    warmUp.countDown();
    if (motion) {
        grid.motion().flip();
        if (motion->warmUp) motion->warmUp->countDown();
    }
}

}  // namespace pipeline
