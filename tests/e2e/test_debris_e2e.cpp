// Debris through the built plug-in on fxrender's walking figure: every material throws pieces outside the
// subject, "None" leaves the picture exactly as without debris, the host's GL state is kept, and two
// instances sharing the debris effect target each draw their own picture.
//
// Rate 0 and Data 0 keep Dadiri's own picture independent of the frame clock; the debris follows the host
// time, so every run is repeatable.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/E2E.h"
#include "host/toolkit/DemoFigure.h"

namespace {

constexpr uint32_t kW = 160, kH = 90;
constexpr double kFps = 24.0;

using Params = std::vector<std::pair<std::string, float>>;

// One instance walking through the demo from 0.5 s on, at 1/24 s per frame.
class Walk {
public:
    explicit Walk(const Params& params, uint32_t w = kW, uint32_t h = kH) : figure_(kW, kH, false), w_(w), h_(h) {
        lib_ = e2e::dadiri();
        if (!lib_ || !fb_.create(w, h)) return;
        fx_ = lib_->instantiate({0, 0, w, h});
        for (const auto& [name, value] : Params{{"Rate", 0.0f}, {"Data", 0.0f}, {"Scope", 1.0f}})
            EXPECT_EQ(fx_.setParam(name, value), kit::kFFSuccess) << name;
        set(params);
    }
    bool valid() const { return fx_.valid(); }
    void set(const Params& params) {
        for (const auto& [name, value] : params) EXPECT_EQ(fx_.setParam(name, value), kit::kFFSuccess) << name;
    }
    // The next frame's picture (premultiplied RGBA8, bottom row first).
    std::vector<uint8_t> next() {
        const double t = 0.5 + frame_++ / kFps;
        host::InputTexture input;
        EXPECT_TRUE(input.create(figure_.frame(t)));
        fb_.clear(0, 0, 0, 0);
        fb_.bind(0, 0, static_cast<int32_t>(w_), static_cast<int32_t>(h_));
        fx_.setTime(t);
        EXPECT_EQ(fx_.processFrame(input.record(), fb_.fbo()), kit::kFFSuccess) << "frame " << frame_;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return fb_.readRGBA8();
    }
    std::vector<uint8_t> run(int frames) {
        std::vector<uint8_t> last;
        for (int i = 0; i < frames; ++i) last = next();
        return last;
    }
    const host::Instance& instance() const { return fx_; }
    const host::HostFramebuffer& framebuffer() const { return fb_; }

private:
    toolkit::DemoFigure figure_;
    uint32_t w_, h_;
    host::PluginLibrary* lib_ = nullptr;
    host::HostFramebuffer fb_;
    host::Instance fx_;
    int frame_ = 0;
};

// Pixels that show something where the picture without debris is transparent.
int debrisOutside(const std::vector<uint8_t>& withDebris, const std::vector<uint8_t>& without) {
    int n = 0;
    for (size_t i = 3; i < without.size(); i += 4) n += without[i] == 0 && withDebris[i] >= 16 ? 1 : 0;
    return n;
}

class DebrisEndToEnd : public e2e::GLTest {};

TEST_F(DebrisEndToEnd, EveryMaterialThrowsPiecesOutsideTheSubject) {
    constexpr int kFrames = 14;
    Walk none({});
    ASSERT_TRUE(none.valid());
    std::vector<std::vector<uint8_t>> plain;
    for (int f = 0; f < kFrames; ++f) plain.push_back(none.next());
    const char* labels[] = {"Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                            "Sparks", "Sand Dust", "Digital"};
    for (int material = 1; material <= 11; ++material) {
        Walk fx({{"Material", static_cast<float>(material)}, {"Debris", 1.0f}});
        int outside = 0;
        for (int f = 0; f < kFrames; ++f) outside += debrisOutside(fx.next(), plain[static_cast<size_t>(f)]);
        EXPECT_GT(outside, 100) << labels[material - 1];
    }
}

TEST_F(DebrisEndToEnd, NoneIsExactlyThePictureWithoutDebris) {
    Walk none({{"Material", 0.0f}, {"Debris", 1.0f}});
    Walk noAmount({{"Material", 9.0f}, {"Debris", 0.001f}});  // Sparks, but no amount
    Walk defaults({});
    for (int f = 0; f < 12; ++f) {
        const std::vector<uint8_t> a = none.next(), b = noAmount.next(), c = defaults.next();
        ASSERT_EQ(a, c) << "frame " << f;
        ASSERT_EQ(b, c) << "frame " << f;
    }
    // And a debris material does change it.
    Walk sparks({{"Material", 9.0f}, {"Debris", 1.0f}});
    Walk plain({});
    bool differs = false;
    for (int f = 0; f < 12; ++f) differs = differs || sparks.next() != plain.next();
    EXPECT_TRUE(differs);
}

TEST_F(DebrisEndToEnd, AutoIsDigitalForDadiri) {
    Walk autoMaterial({{"Material", 1.0f}, {"Debris", 1.0f}});
    Walk digital({{"Material", 11.0f}, {"Debris", 1.0f}});
    for (int f = 0; f < 12; ++f) ASSERT_EQ(autoMaterial.next(), digital.next()) << "frame " << f;
}

TEST_F(DebrisEndToEnd, HostGLStateIsUnchanged) {
    // At 50 % with blending on the composite draws every pixel; at "Full" with no blending the effect output
    // goes to the host by a blit, which reads from a framebuffer of its own.
    for (const bool blit : {false, true}) {
        SCOPED_TRACE(blit ? "Full, no blending: the blit" : "50 %, blending on");
        Walk fx({{"Material", 5.0f}, {"Debris", 1.0f}, {"Render_Scale", blit ? 1.0f : 3.0f}});
        ASSERT_TRUE(fx.valid());
        fx.run(4);
        host::HostFramebuffer other;
        ASSERT_TRUE(other.create(8, 8));
        host::InputTexture input;
        ASSERT_TRUE(input.create(toolkit::DemoFigure(kW, kH, false).frame(1.0)));
        // A host that leaves blending (or not), scissor and pixel-store settings on around the call.
        if (!blit) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kW, kH);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const float material : {5.0f, 11.0f, 0.0f}) {
            ASSERT_EQ(fx.instance().setParam("Material", material), kit::kFFSuccess);
            fx.framebuffer().bind(0, 0, kW, kH);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, other.fbo());
            const host::GLState before = host::GLState::capture();
            EXPECT_EQ(fx.instance().processFrame(input.record(), fx.framebuffer().fbo()), kit::kFFSuccess);
            const host::GLState after = host::GLState::capture();
            EXPECT_EQ(before, after) << "Material " << material << "\n" << before.difference(after);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

TEST_F(DebrisEndToEnd, TwoInstancesShareTheDebrisTargetAndEachDrawItsOwn) {
    const Params a = {{"Material", 2.0f}, {"Debris", 1.0f}};
    const Params b = {{"Material", 9.0f}, {"Debris", 0.6f}, {"Palette", 1.0f}};
    std::vector<std::vector<uint8_t>> aloneA, aloneB;
    {
        Walk fa(a);
        for (int f = 0; f < 10; ++f) aloneA.push_back(fa.next());
    }
    {
        Walk fb(b);
        for (int f = 0; f < 10; ++f) aloneB.push_back(fb.next());
    }
    // Both on one context, frames interleaved as a host renders two layers.
    Walk fa(a), fb(b);
    for (size_t f = 0; f < 10; ++f) {
        ASSERT_EQ(fa.next(), aloneA[f]) << "first instance, frame " << f;
        ASSERT_EQ(fb.next(), aloneB[f]) << "second instance, frame " << f;
    }
}

}  // namespace
