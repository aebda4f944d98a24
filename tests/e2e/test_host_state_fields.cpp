// A host that leaves scissor, blending and a partial colour mask on around the call: its state applies to
// the plug-in's final draw into its framebuffer, and to nothing else. The fields (mask, motion, reveal,
// physics) and the plug-in's own scaled target are unaffected, so inside the scissor box the picture is
// the one a clean host gets.
#include <cstdlib>

#include "tests/e2e/MotionRig.h"

namespace {

using namespace motione2e;

constexpr int kFrames = 10;
constexpr int32_t kBoxX = 24, kBoxY = 8, kBoxW = 48, kBoxH = 40;

class HostStateFields : public e2e::GLTest {};

TEST_F(HostStateFields, ScissorBlendAndColourMaskOnlyShapeTheFinalDraw) {
    // Additive blending over the cleared framebuffer leaves the final draw as it is; in the plug-in's own
    // targets it would pile frames up. The colour mask keeps the host's alpha (0) in its framebuffer.
    const auto dirtyHost = [] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(kBoxX, kBoxY, kBoxW, kBoxH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    };
    struct Case {
        const char* what;
        float renderScale;
    };
    for (const Case c : {Case{"full scale, effect pass into the host's framebuffer", 1.0f},
                         Case{"50%, effect pass into the scaled target", 3.0f}}) {
        SCOPED_TRACE(c.what);
        const ParamList params = steadyDadiri({{"Motion_Mode", 1}, {"Render_Scale", c.renderScale}});
        const host::Picture clean = render(params, kFrames);
        const host::Picture dirty = render(params, kFrames, dirtyHost);
        ASSERT_EQ(clean.rgba.size(), dirty.rgba.size());
        ASSERT_FALSE(clean.rgba.empty());
        int wrong = 0, differsFromSource = 0;
        const host::Picture source = movingBlock(kFrames - 1);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const uint8_t* a = clean.at(x, y);
                const uint8_t* b = dirty.at(x, y);
                const bool inBox = int32_t(x) >= kBoxX && int32_t(x) < kBoxX + kBoxW && int32_t(y) >= kBoxY &&
                                   int32_t(y) < kBoxY + kBoxH;
                bool ok = true;
                if (inBox) {
                    for (int ch = 0; ch < 3; ++ch) ok = ok && a[ch] == b[ch];
                    ok = ok && b[3] == 0;
                    differsFromSource += a[0] != source.at(x, y)[0] ? 1 : 0;
                } else {
                    ok = b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0;
                }
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << (inBox ? "inside" : "outside") << " the box at " << x << "," << y << ": clean ("
                                  << int(a[0]) << " " << int(a[1]) << " " << int(a[2]) << " " << int(a[3])
                                  << "), dirty host (" << int(b[0]) << " " << int(b[1]) << " " << int(b[2]) << " "
                                  << int(b[3]) << ")";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(differsFromSource, 20) << "the moving block must show the effect for this test to mean anything";
    }
}

// A logic op or rasterizer discard the host leaves on reaches the final draw into its framebuffer (its own
// state, as blending does) and nothing before it: the stabilised input, the reveal, the fields and the
// scaled effect target (all 8-bit where a logic op applies) are made as for a clean host. At 50 % the
// effect pass draws into the scaled target and the output copy is the final draw.
TEST_F(HostStateFields, LogicOpAndRasterizerDiscardOnlyReachTheFinalDraw) {
    const ParamList params = steadyDadiri({{"Motion_Mode", 1}, {"Render_Scale", 3.0f}});
    const host::Picture clean = render(params, kFrames);
    ASSERT_FALSE(clean.rgba.empty());

    // Every frame: the final draw writes the inverse of what it draws.
    const host::Picture inverted = render(params, kFrames, [] {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_COPY_INVERTED);
    });
    ASSERT_EQ(inverted.rgba.size(), clean.rgba.size());
    int wrong = 0;
    for (size_t i = 0; i < clean.rgba.size(); ++i) wrong += inverted.rgba[i] != 255 - clean.rgba[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "bytes that are not the inverse of the clean picture, with the host's logic op";

    // Frames 3 to 5 discarded: they draw nothing for the host, but the passes behind them ran, so the last
    // frame is the clean one.
    int frame = 0;
    const host::Picture discarded = render(params, kFrames, [&frame] {
        if (frame >= 3 && frame <= 5) glEnable(GL_RASTERIZER_DISCARD);
        ++frame;
    });
    ASSERT_EQ(discarded.rgba.size(), clean.rgba.size());
    wrong = 0;
    for (size_t i = 0; i < clean.rgba.size(); ++i) wrong += discarded.rgba[i] != clean.rgba[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "bytes that differ from the clean picture after frames with rasterizer discard";
}

// A sampler object the host leaves bound on a unit overrides the filtering and wrapping of any texture
// sampled there. Bound on every unit the plug-in may use, it reaches none of the passes, the final draw into
// the host's framebuffer included (it samples the plug-in's own textures), and it is bound again afterwards.
TEST_F(HostStateFields, HostSamplerObjectsReachNoPassAndComeBack) {
    struct SamplerKind {
        const char* what;
        GLint filter;
        GLint wrap;
    };
    constexpr GLfloat kMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    constexpr GLuint kUnits = host::GLState::kUnits;
    for (const float renderScale : {1.0f, 3.0f}) {
        const ParamList params = steadyDadiri({{"Motion_Mode", 1}, {"Render_Scale", renderScale}});
        const host::Picture clean = render(params, kFrames);
        ASSERT_FALSE(clean.rgba.empty());
        for (const SamplerKind k : {SamplerKind{"nearest, repeat", GL_NEAREST, GL_REPEAT},
                                    SamplerKind{"linear, clamp to a magenta border", GL_LINEAR, GL_CLAMP_TO_BORDER}}) {
            SCOPED_TRACE(std::string(k.what) + (renderScale > 1.5f ? ", 50%" : ", full scale"));
            GLuint samplers[kUnits] = {};
            glGenSamplers(kUnits, samplers);
            for (GLuint s : samplers) {
                glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, k.filter);
                glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, k.filter);
                glSamplerParameteri(s, GL_TEXTURE_WRAP_S, k.wrap);
                glSamplerParameteri(s, GL_TEXTURE_WRAP_T, k.wrap);
                glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, kMagenta);
            }
            host::GLState before;
            int changed = 0;
            const host::Picture dirty = render(
                params, kFrames,
                [&] {
                    // A different sampler on every unit, so that one put back on the wrong unit shows.
                    for (GLuint unit = 0; unit < kUnits; ++unit) glBindSampler(unit, samplers[unit]);
                    before = host::GLState::capture();
                },
                [&] {
                    const host::GLState after = host::GLState::capture();
                    if (!(before == after) && changed++ < 2)
                        ADD_FAILURE() << "the host's GL state changed:\n" << before.difference(after);
                });
            glDeleteSamplers(kUnits, samplers);
            EXPECT_EQ(changed, 0) << "frames after which the host's GL state differs";
            ASSERT_EQ(dirty.rgba.size(), clean.rgba.size());
            int wrong = 0;
            for (size_t i = 0; i < clean.rgba.size(); ++i) wrong += dirty.rgba[i] != clean.rgba[i] ? 1 : 0;
            EXPECT_EQ(wrong, 0) << "bytes of " << clean.rgba.size()
                                << " that differ from the clean picture with the host's sampler objects";
        }
    }
}

// A polygon mode of lines or points would draw every pass as its outline or corners, and an enabled clip
// plane that a vertex shader does not write clips at random. Left on by the host, neither reaches any draw of
// the plug-in, the final ones included (the effect pass, the output copy, the debris composite), and the
// host has them back afterwards.
TEST_F(HostStateFields, PolygonModeAndClipPlanesReachNoDraw) {
    struct Setting {
        const char* what;
        ParamList params;
    };
    const Setting settings[] = {
        {"full scale", steadyDadiri({{"Motion_Mode", 1}})},
        {"50%", steadyDadiri({{"Motion_Mode", 1}, {"Render_Scale", 3.0f}})},
        {"debris", steadyDadiri({{"Material", 1.0f}, {"Debris", 0.8f}})},
    };
    struct HostCase {
        const char* what;
        std::function<void()> set;
    };
    const HostCase hosts[] = {
        {"lines", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
        {"points", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); }},
        {"every clip plane on",
         [] {
             for (GLenum i = 0; i < host::GLState::kClipDistances; ++i) glEnable(GL_CLIP_DISTANCE0 + i);
         }},
    };
    for (const Setting& setting : settings) {
        const host::Picture clean = render(setting.params, kFrames);
        ASSERT_FALSE(clean.rgba.empty());
        for (const HostCase& h : hosts) {
            SCOPED_TRACE(std::string(setting.what) + ", " + h.what);
            host::GLState before;
            int changed = 0;
            const host::Picture dirty = render(
                setting.params, kFrames,
                [&] {
                    h.set();
                    before = host::GLState::capture();
                },
                [&] {
                    const host::GLState after = host::GLState::capture();
                    if (!(before == after) && changed++ < 2)
                        ADD_FAILURE() << "the host's GL state changed:\n" << before.difference(after);
                });
            EXPECT_EQ(changed, 0) << "frames after which the host's GL state differs";
            ASSERT_EQ(dirty.rgba.size(), clean.rgba.size());
            long wrong = 0, sum = 0;
            for (size_t i = 0; i < clean.rgba.size(); ++i) {
                const int d = std::abs(int(dirty.rgba[i]) - int(clean.rgba[i]));
                wrong += d ? 1 : 0;
                sum += d;
            }
            EXPECT_EQ(wrong, 0) << "bytes of " << clean.rgba.size() << " that differ from the clean picture, by "
                                << double(sum) / double(clean.rgba.size()) << "/255 on average";
        }
    }
}

}  // namespace
