// A variant of the effect program (the pre or the state program): the effect's own text with another
// main(), compiled behind the kit's prelude by the effect, so it reads the same library, parameters and
// framework textures. Draws one pass into whatever framebuffer and viewport are in force.
#pragma once

#include <string>

#include "kit/Effect.h"
#include "kit/ScreenQuad.h"
#include "pipeline/records/EffectPort.h"
#include "pipeline/groundwork/EffectUniforms.h"
#include "pipeline/records/FrameSizes.h"

namespace pipeline {

// What the pre and state passes read of the frame, as the effect pass does.
struct MemoryInputs {
    const kit::Plugin* plugin = nullptr;  // the kit's uniforms: parameters, clock, beat
    GLuint input = 0;                     // the input for later passes, filling 0..maxUV
    float maxU = 1.0f, maxV = 1.0f;
    GLuint maskField = 0;
    float fieldTexelX = 0.0f, fieldTexelY = 0.0f;
    float beatClock = 0.0f;
    GLuint motionField = 0;  // 0: no motion field, unit 3 is left alone
    GLuint physField = 0;
};

// What one pass adds to the common bindings.
struct VariantExtras {
    Size resolution;               // overrides the kit's resolution
    bool setPreTexel = false;      // preTexel from `preSize`
    bool bindPre = false;          // preTex on unit 4 (texture 0 while the pre target is missing)
    GLuint preTex = 0;             // with preTexel from `preSize` when not 0
    Size preSize;
    GLuint stateTex = 0;           // bound on unit 8 when not 0, with stateTexel from `stateSize` and stateDt
    Size stateSize;
    float stateDt = 0.0f;
    int stateIter = 0;
};

class VariantProgram {
public:
    // Compiles `source` through the effect; false (the compiler's log reported) leaves no program.
    bool compile(const EffectPort& effect, const std::string& source);
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }
    const kit::ShaderProgram& program() const { return program_; }

    // One draw of the screen quad with the kit's uniforms set on this program again, units 0, 1, 5 (and
    // 3, 4, 8 as given) bound and unbound afterwards.
    void draw(const kit::ScreenQuad& quad, const MemoryInputs& in, const VariantExtras& extras) const;

private:
    kit::ShaderProgram program_;
    EffectUniforms uniforms_;
    kit::KitUniforms kit_;
};

}  // namespace pipeline
