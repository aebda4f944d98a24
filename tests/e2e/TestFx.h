// Reading the test plug-in ZizTestFx (tests/fixtures/testfx/test_fx.glsl) back: its left half is the input
// at the effect's coordinate times Gain; its right half encodes the frame clock and the beat:
// bottom right (time / 4096, fract(time), clamp(deltaTime / 8 + 0.5, 0, 1), 1): deltas within 4 s either way,
// top right (frame / 255, bpm / 255, phase, 1).
#pragma once

#include "tests/e2e/E2E.h"

namespace e2e {

struct ClockReading {
    float time = 0.0f;
    float fractTime = 0.0f;
    float deltaTime = 0.0f;
    float frame = 0.0f;
    float bpm = 0.0f;
    float phase = 0.0f;
};

// One ZizTestFx instance rendering into a float host framebuffer, so the encoded values read back exactly.
class TestFxRig {
public:
    static constexpr uint32_t kSize = 32;

    // Needs a current context. False (with a failure recorded) when anything is missing.
    bool start();
    // Code 20 (when a time is given), then code 17; the reading of that frame.
    ClockReading frame(const double* hostTime = nullptr);
    ClockReading frameAt(double hostTime) { return frame(&hostTime); }

    host::PluginLibrary* lib = nullptr;
    host::HostFramebuffer target;
    host::InputTexture input;
    host::Instance instance;  // declared last: de-instantiated first
    uint32_t lastResult = kit::kFFFail;
};

}  // namespace e2e
