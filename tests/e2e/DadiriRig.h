// Driving the built ZizEdovov binary for the Dadiri picture tests: one instance on a host framebuffer,
// parameters by name, frames at fixed host times, and the small test pictures it is fed.
//
// The frame clock follows the host's time only with FX_DEMO_CLOCK in the process environment, decided
// at the first frame of the process, so these tests run in child processes started with it (E2E.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/DadiriReference.h"
#include "tests/e2e/E2E.h"

namespace e2e {

using ParamList = std::vector<std::pair<std::string, float>>;

// The environment of every Dadiri child process.
const std::vector<EnvChange>& dadiriChildEnv();

// Settings under which the plug-in's picture is the effect pass alone, drawn straight into the host's
// framebuffer: whole frame, no inertia, no motion reveal, no 3D, no debris, full render scale.
const ParamList& plainPipeline();

// The shader's view of a parameter list (unlisted parameters at their defaults).
DadiriSettings settingsOf(const ParamList& params);

// What surrounds the subject in a test picture.
enum class Backdrop {
    Transparent,  // alpha 0: a subject keyed by alpha
    Dark,         // opaque dark patches (luma below 0.08) and a half-transparent band: a subject keyed by luma
};

// A premultiplied test picture: a block-patterned subject (straight lumas 0.27, 0.42, 0.60, 0.85, one per
// posterisation tone and all above a 0.16 luma key) in the band 0.35..0.65 of the height and 0.3..0.7 of
// the width, over the backdrop.
host::Picture subjectPicture(uint32_t width, uint32_t height, Backdrop backdrop);

// True where the subject of subjectPicture covers the pixel centre.
bool inSubject(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

class DadiriRig {
public:
    // Needs a current context; the input picture sits in a texture of allocated size (0: its own size)
    // padded with `padding`. False, with a failure recorded, when anything is missing.
    bool start(uint32_t width, uint32_t height, const host::Picture& input, uint32_t allocatedWidth = 0,
               uint32_t allocatedHeight = 0, const uint8_t padding[4] = nullptr);
    // Every parameter back to its default, then the given values by name; labels are not taken here.
    bool apply(const ParamList& params);
    // Frames at hostTime - warmUp/60 .. hostTime, 1/60 s apart; returns the last one.
    host::Picture frameAt(double hostTime, int warmUp = 2);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    host::PluginLibrary* lib_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    host::HostFramebuffer target_;
    host::InputTexture input_;
    host::Instance instance_;  // declared last: de-instantiated first
};

// Pixel comparisons in 8-bit steps.
int channelDiff(const uint8_t* a, const uint8_t* b);  // largest |a - b| over the four channels
double shareDiffering(const host::Picture& a, const host::Picture& b, int tolerance);

// Tests that need the host clock run as children of a parent test in a process started with
// FX_DEMO_CLOCK; in the parent's own run they skip themselves.
class DadiriChild : public GLTest {
protected:
    void SetUp() override {
        if (!inChild()) GTEST_SKIP() << "runs in a child process started with FX_DEMO_CLOCK";
        GLTest::SetUp();
    }
};

}  // namespace e2e
