// An effect's own hooks, in every combination an effect may have them, each as careless as a hook can be
// within the rules: it binds a texture of its own through the framework, selects another unit, and
// switches blending and the colour mask with the plain calls (every draw buffer). Around every frame the
// host's whole GL state (every draw buffer, every unit, the active unit) is what it was, no GL error is
// left, and the picture is that of the same effect without hooks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/ZIRora.h"
#include "host/GLState.h"
#include "kit/TextureUpload.h"
#include "tests/gl/PipelineSupport.h"

namespace {

constexpr uint32_t kW = 32, kH = 24;

const char* const kText = R"(
void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = vec4(srcPM(uv).rgb, 1.0);
}
)";

// No hook of its own: the picture every combination must draw.
class PlainFx : public framework::ZIRora {
public:
    PlainFx() { setupEffect(kText, true, 0, 2); }
};

// The hooks' own texture and what each hook does; the derived classes say which hooks the effect has.
class CarelessFx : public framework::ZIRora {
public:
    CarelessFx() { setupEffect(kText, true, 0, 2); }
    int hookCalls = 0;

protected:
    bool init() override {
        if (!ZIRora::init()) return false;
        const unsigned char white[4] = {255, 255, 255, 255};
        texture_ = kit::createTexture2D(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, white, GL_NEAREST);
        return texture_ != 0;
    }
    void clean() override {
        if (texture_) glDeleteTextures(1, &texture_);
        texture_ = 0;
        ZIRora::clean();
    }
    void careless() {
        ++hookCalls;
        bindHookTexture(13, texture_);
        glActiveTexture(GL_TEXTURE9);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);  // put back by the hook below: its own business
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        glBlendFunc(GL_ONE, GL_ZERO);
    }

private:
    GLuint texture_ = 0;
};

class AfterFieldsOnly : public CarelessFx {
    void afterFields() override { careless(); }
};
class BeforeDrawOnly : public CarelessFx {
    void beforeDraw() override { careless(); }
};
class AfterDrawOnly : public CarelessFx {
    void afterDraw() override { careless(); }
};
class BothDrawHooks : public CarelessFx {
    void beforeDraw() override { careless(); }
    void afterDraw() override { careless(); }
};

bool setParam(framework::ZIRora& fx, const char* name, float value) {
    const int i = fx.findParamIndex(name);
    return i >= 0 && fx.setParamValue(static_cast<uint32_t>(i), value);
}

// A picture with structure, so that a blended or masked pass would show.
host::Picture picture() {
    host::Picture p = host::Picture::filled(kW, kH, 0, 0, 0, 255);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            uint8_t* px = p.at(x, y);
            px[0] = static_cast<uint8_t>(x * 8);
            px[1] = static_cast<uint8_t>(y * 10);
            px[2] = static_cast<uint8_t>((x + y) * 4);
        }
    return p;
}

// A host as the FFGL interface leaves it (no program in use, no texture bound, unit 0 selected) that keeps
// blending and colour masks of its own on some draw buffers.
void hostState() {
    glUseProgram(0);
    for (GLuint u = 0; u < host::GLState::kUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    for (GLuint b = 0; b < host::GLState::kDrawBuffers; ++b) {
        glDisablei(GL_BLEND, b);
        glColorMaski(b, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glColorMaski(3, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glEnablei(GL_BLEND, 6);
    glActiveTexture(GL_TEXTURE0);
}

// Three frames at each render scale ("Full": the effect pass draws into the host's framebuffer; "50%":
// into the plug-in's own target), with and without the 3D step (the full and the lean program). Every
// frame is checked against the state before it; the pictures of all frames are returned.
std::vector<std::vector<uint8_t>> frames(framework::ZIRora& fx, const char* what) {
    std::vector<std::vector<uint8_t>> out;
    host::InputTexture input;
    EXPECT_TRUE(input.create(picture()));
    host::HostFramebuffer fb;
    EXPECT_TRUE(fb.create(kW, kH));
    EXPECT_TRUE(fx.initGL({0, 0, kW, kH}));
    int n = 0;
    for (const float scale : {1.0f, 3.0f})
        for (const float studio3D : {0.0f, 0.5f})
            for (int f = 0; f < 3; ++f) {
                EXPECT_TRUE(setParam(fx, "Render_Scale", scale) && setParam(fx, "Studio_3D", studio3D));
                fx.setHostTime(1.0 + n++ / 60.0);
                kit::TextureStruct record = input.record();
                kit::TextureStruct* records[1] = {&record};
                const kit::ProcessOpenGLStruct frame{1u, records, fb.fbo()};
                fb.bind();
                hostState();
                const host::GLState before = host::GLState::capture();
                EXPECT_TRUE(fx.processOpenGL(frame)) << what;
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
                const host::GLState after = host::GLState::capture();
                EXPECT_EQ(before, after) << what << ", Render_Scale " << scale << ", Studio_3D " << studio3D
                                         << ", frame " << f << ":\n"
                                         << before.difference(after);
                hostState();
                glColorMaski(3, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glDisablei(GL_BLEND, 6);
                out.push_back(fb.readRGBA8());
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
    fx.deInitGL();
    fb.release();
    input.release();
    return out;
}

TEST(HookCombinations, EveryDrawBufferAndTheUnitsComeBackAndThePictureIsThatWithoutHooks) {
    REQUIRE_PIPELINE_GL();
    PlainFx plain;
    const std::vector<std::vector<uint8_t>> reference = frames(plain, "no hooks");
    struct Case {
        const char* what;
        std::unique_ptr<CarelessFx> fx;
        int callsPerFrame;
    };
    Case cases[] = {
        {"after-fields hook only", std::make_unique<AfterFieldsOnly>(), 1},
        {"before-draw hook only", std::make_unique<BeforeDrawOnly>(), 1},
        {"after-draw hook only", std::make_unique<AfterDrawOnly>(), 1},
        {"both draw hooks", std::make_unique<BothDrawHooks>(), 2},
    };
    for (Case& c : cases) {
        const std::vector<std::vector<uint8_t>> got = frames(*c.fx, c.what);
        EXPECT_EQ(c.fx->hookCalls, c.callsPerFrame * static_cast<int>(reference.size())) << c.what;
        ASSERT_EQ(got.size(), reference.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == reference[i]) << c.what << ", frame " << i;
    }
}

}  // namespace
