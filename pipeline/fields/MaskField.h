// The mask field passes on the field grid: downsample of the input into the mask target, horizontal blur
// into the blur target, vertical blur back into the mask target, temporal smoothing into the mask field pair.
#pragma once

#include "kit/ScreenQuad.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

class MaskField {
public:
    struct Inputs {
        GLuint input = 0;  // premultiplied picture filling 0..maxUV of the texture
        float maxU = 1.0f, maxV = 1.0f;
        float maskMode = 0.0f;
        float lumaKey = 0.12f;
        float amin = 1.0f;  // smoothing share per frame for small changes
    };

    // Compiled separately: the initialise hook keeps its fixed compile order.
    bool compileDownsample();
    bool compileBlur();
    bool compileSmoothing();
    void release();

    // All four passes at the grid's size, then the mask field pair flips and the warm-up counts down.
    // Leaves the viewport at the grid's size.
    void run(const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, WarmUp& warmUp);

    // The single passes, each into `dst` at its size.
    void downsample(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint input, float maxU, float maxV,
                    float maskMode, float lumaKey);
    void blur(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint src, float dirX, float dirY,
              float passIndex);
    void smooth(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint cur, GLuint prev, float amin,
                float warm);

private:
    PassProgram downsample_;
    PassProgram blur_;
    PassProgram smoothing_;
    struct {
        GLint inputTexture = -1, maxUV = -1, fieldTexel = -1, maskMode = -1, lumaKey = -1;
    } downsampleLoc_;
    struct {
        GLint src = -1, dir = -1, passIndex = -1;
    } blurLoc_;
    struct {
        GLint curTex = -1, prevTex = -1, amin = -1, warm = -1;
    } smoothingLoc_;
};

}  // namespace pipeline
