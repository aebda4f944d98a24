/*
 * Drives one ZizTestFx instance and decodes its output. start builds the float target, the input
 * picture and the instance, in that order, and stops at the first missing piece. frame then
 * optionally sets the host time, renders into the float framebuffer, reads it back, and turns the
 * right half's encoded colours into a ClockReading. start must succeed before frame is called,
 * since frame uses the instance, input and target without checking them.
 */
#include "tests/e2e/TestFx.h"

namespace e2e {

bool TestFxRig::start() {
    lib = testFx();
    if (!lib) return false;
    // A float target keeps the encoded fractions exact; an 8-bit one would round time / 4096 to
    // steps of 4096 / 255 s.
    if (!target.create(kSize, kSize, host::HostFramebuffer::Format::RGBA32F)) {
        ADD_FAILURE() << "no float host framebuffer";
        return false;
    }
    if (!input.create(testPicture(kSize, kSize))) {
        ADD_FAILURE() << "no input texture";
        return false;
    }
    instance = lib->instantiate({0, 0, kSize, kSize});
    if (!instance.valid()) {
        ADD_FAILURE() << "ZizTestFx failed to instantiate";
        return false;
    }
    return true;
}

ClockReading TestFxRig::frame(const double* hostTime) {
    if (hostTime) {
        EXPECT_EQ(instance.setTime(*hostTime), kit::kFFSuccess);
    }
    target.bind();
    // The result is kept in lastResult so a test can inspect it after the EXPECT has recorded any
    // failure.
    lastResult = instance.processFrame(input.record(), target.fbo());
    EXPECT_EQ(lastResult, kit::kFFSuccess) << "code 17";
    const std::vector<float> px = target.readRGBA32F();
    // Quadrant centres, well away from the middle lines.
    const float* bottom = pixel(px, kSize, kSize * 3 / 4, kSize / 4);
    // With kSize 32 both samples sit at x 24 in the right half: the bottom one at row 8, the top
    // one at row 24 (row 0 is the bottom).
    const float* top = pixel(px, kSize, kSize * 3 / 4, kSize * 3 / 4);
    ClockReading r;
    // Each line undoes the shader's encoding; for example a red of 0.0025 reads back as 10.24 s.
    r.time = bottom[0] * 4096.0f;
    r.fractTime = bottom[1];
    // Inverts clamp(deltaTime / 8 + 0.5): a blue of 0.5 is a zero delta, and deltas beyond 4 s
    // either way read back as exactly plus or minus 4.
    r.deltaTime = (bottom[2] - 0.5f) * 8.0f;
    r.frame = top[0] * 255.0f;
    r.bpm = top[1] * 255.0f;
    r.phase = top[2];
    return r;
}

}  // namespace e2e
