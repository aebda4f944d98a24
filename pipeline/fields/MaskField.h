// The mask and motion fields on the field grid. The downsample of the input writes the mask target and, in
// the same draw from the same taps, the motion field; the horizontal blur goes into the blur target and
// the vertical blur finishes the mask field, smoothed against the previous one, in the mask field pair.
// At Scope "Full Frame" (mask mode 2) the mask and both its blurs are 1 everywhere: the downsample writes
// the finished, smoothed field itself and the blurs do not run.
#pragma once

#include "kit/FrameBindings.h"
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
    // The motion field, made in the downsample's draw.
    struct Motion {
        float sens = 0.5f;   // Motion_Sens
        float decay = 0.9f;  // per frame (decayPerFrame of Motion_Decay)
        WarmUp* warmUp = nullptr;
    };

    // Compiled separately: the initialise hook keeps its fixed compile order.
    bool compileDownsample();
    bool compileBlur();
    bool compileMotion();  // the downsample's variants that also write the motion field
    void release();

    // The passes at the grid's size; then the mask field pair flips and its warm-up counts down, and with
    // `motion` (the grid must hold the motion pair) the motion pair likewise. Leaves the viewport at the
    // grid's size.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, WarmUp& warmUp,
             const Motion* motion = nullptr);

    // Mask mode 2 (whole frame) as the shader rounds it.
    static bool fullFrame(float maskMode) { return static_cast<int>(maskMode + 0.5f) == 2; }

private:
    struct Downsample {
        struct Uniforms : kit::UniformTable {
            kit::Sampler inputTexture{*this, "inputTexture", 0};
            kit::Sampler fieldPrev{*this, "fieldPrev", 1};    // at Scope "Full Frame"
            kit::Sampler motionPrev{*this, "motionPrev", 3};  // with the motion field (the effect's unit for it)
            kit::Uniform maxUV{*this, "maxUV"};
            kit::Uniform fieldTexel{*this, "fieldTexel"};
            kit::Uniform maskMode{*this, "maskMode"};
            kit::Uniform lumaKey{*this, "lumaKey"};
            kit::Uniform amin{*this, "amin"};
            kit::Uniform warm{*this, "warm"};
            kit::Uniform sens{*this, "sens"};
            kit::Uniform decay{*this, "decay"};
            kit::Uniform motionWarm{*this, "motionWarm"};
        };
        PassProgram program;
        Uniforms u;
        bool compile(const char* defines);
    };
    struct Blur {
        struct Uniforms : kit::UniformTable {
            kit::Sampler src{*this, "src", 0};
            kit::Sampler fieldPrev{*this, "fieldPrev", 1};  // the vertical blur, which smooths
            kit::Uniform axis{*this, "axis"};
            kit::Uniform amin{*this, "amin"};
            kit::Uniform warm{*this, "warm"};
        };
        PassProgram program;
        Uniforms u;
        int axisX = 1, axisY = 0;
        bool compile(const char* defines);
    };
    void downsample(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, float warm, bool full,
                    const Motion* motion);
    void blur(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const Blur& pass, const RenderTarget& dst, GLuint src, GLuint prev,
              float amin, float warm);

    Downsample downsample_[4];  // by (full frame ? 1 : 0) + (motion ? 2 : 0)
    Blur horizontal_;
    Blur vertical_;
};

}  // namespace pipeline
