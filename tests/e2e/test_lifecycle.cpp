// Instances through their whole life as a host drives them: instantiate (18), frames (17) with host values
// between them, de-instantiate (19). The host's GL state must be the same before and after each of these
// calls, nothing may be left behind, and the picture lands in the host's framebuffer at its viewport.
#include <GL/glew.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "host/GLCensus.h"
#include "tests/e2e/E2E.h"

namespace {

using host::bits;

// Compared with bits() of a call's mixed answer, a 64-bit number; the 32-bit status codes from
// processFrame are compared with kit::kFFFail itself instead.
constexpr uint64_t kFail = kit::kFFFail;

// Parameter settings that walk the frame pipeline's branches: defaults; reduced render scale
// (scaled effect target and output copy); debris; the keyed subject with motion reveal, 3D and luma key.
struct Setting {
    // Label shown through SCOPED_TRACE, so a failure names the setting it happened under.
    const char* what;
    // Name and value pairs set by parameter name after every parameter is put back to its default;
    // an empty list means all defaults.
    std::vector<std::pair<const char*, float>> params;
};

// Built once on the first call and shared by HostGLState and the cycle tests.
// NoGLObjectLeftAfterThirtyCycles picks entry cycle % 5, so each of the five settings runs six
// times in its thirty cycles.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> s = {
        {"defaults", {}},
        {"50% render scale", {{"Render_Scale", 3.0f}}},
        {"debris, Auto material", {{"Material", 1.0f}, {"Debris", 0.9f}}},
        {"debris at 75%", {{"Material", 4.0f}, {"Debris", 0.5f}, {"Render_Scale", 2.0f}}},
        {"person, motion reveal, 3D, luma key",
         {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}, {"Studio_3D", 0.6f}, {"Mask_Source", 1.0f}, {"Inertia", 2.0f}}},
    };
    return s;
}

// An ASSERT failing in this void helper returns only from apply; the calling test goes on unless
// it checks HasFatalFailure.
void apply(const host::Instance& inst, const host::PluginLibrary& lib, const Setting& s) {
    // Back to the defaults first, so settings do not pile up.
    for (uint32_t i = 0; i < lib.paramCount().value_or(0); ++i)
        ASSERT_EQ(inst.setParam(i, lib.paramDefault(i).value_or(0.0f)), kit::kFFSuccess);
    // Applied in list order, each by name through the instance; the message names the parameter
    // that was refused.
    for (const auto& [name, value] : s.params) ASSERT_EQ(inst.setParam(name, value), kit::kFFSuccess) << name;
}

// glGetError answers one pending error per call and several can be queued, so it loops until
// GL_NO_ERROR; after this, a later check sees only errors raised by the call it follows.
void drainGLErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Each test gets the Dadiri library, a 64 x 48 host framebuffer and an input texture made from a
// 40 x 30 test picture; tests bind target_ themselves before sending frames.
class Lifecycle : public e2e::GLTest {
protected:
    void SetUp() override {
        e2e::GLTest::SetUp();
        // A fatal failure in the base setup leaves no usable GL, so no GL objects are made here.
        if (HasFatalFailure()) return;
        lib_ = e2e::dadiri();
        ASSERT_NE(lib_, nullptr);
        ASSERT_TRUE(target_.create(64, 48));
        ASSERT_TRUE(input_.create(e2e::testPicture(40, 30), 64, 32));
    }

    // One frame as a host sends it: time, beat, then code 17.
    uint32_t frame(const host::Instance& inst, double t) {
        inst.setTime(t);
        // The second beat value is the fractional part of t / 2: for t = 3.3, 1.65 - 1 = 0.65; for
        // t = 1.0 it is 0.5.
        inst.setBeat(120.0f, static_cast<float>(t * 0.5 - static_cast<long>(t * 0.5)));
        // Draws into target_'s framebuffer, using whatever binding and viewport the test set just
        // before.
        return inst.processFrame(input_.record(), target_.fbo());
    }

    // HostGLState puts each effect binary's library here in turn, in place of Dadiri.
    host::PluginLibrary* lib_ = nullptr;
    host::HostFramebuffer target_;
    host::InputTexture input_;
};

// Drives codes 18 and 19 by hand instead of through the Instance helpers, so the raw answers are
// checked.
TEST_F(Lifecycle, InstantiateFramesDeinstantiate) {
    kit::ViewportStruct vp{0, 0, 64, 48};
    // Code 18 takes a pointer to the viewport and answers the new instance's id in PointerValue.
    const kit::FFMixed id = lib_->callWith(kit::kFnInstantiateGL, &vp);
    ASSERT_NE(bits(id), kFail);
    ASSERT_NE(id.PointerValue, nullptr);
    // The wrapper only holds the id; release() below takes it out again for the raw code 19 call.
    host::Instance inst(lib_, id.PointerValue);
    target_.bind();
    // Five frames 1/60 s apart: times 1.0, 1.0167, 1.0333, 1.05 and 1.0667.
    for (int f = 0; f < 5; ++f) EXPECT_EQ(frame(inst, 1.0 + f / 60.0), kit::kFFSuccess) << "frame " << f;
    EXPECT_EQ(bits(lib_->call(kit::kFnDeinstantiateGL, 0u, inst.release())), kit::kFFSuccess);
}

TEST_F(Lifecycle, TwoInstancesTakeTurns) {
    host::Instance a = lib_->instantiate({0, 0, 64, 48});
    host::Instance b = lib_->instantiate({0, 0, 64, 48});
    ASSERT_TRUE(a.valid());
    ASSERT_TRUE(b.valid());
    // Two live instances must get different ids from the same library.
    EXPECT_NE(a.id(), b.id());
    ASSERT_EQ(b.setParam("Render_Scale", 3.0f), kit::kFFSuccess);
    // a must still show the default 0 after b was set to 3; the -1 fallback makes a missing value
    // fail too.
    EXPECT_FLOAT_EQ(a.param("Render_Scale").value_or(-1.0f), 0.0f) << "parameters belong to one instance";
    target_.bind();
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(frame(a, f / 30.0), kit::kFFSuccess);
        EXPECT_EQ(frame(b, f / 30.0), kit::kFFSuccess);
    }
    // b is checked with a frame after a is gone, so de-instantiating one does not free what the
    // other uses.
    EXPECT_EQ(a.deinstantiate(), kit::kFFSuccess);
    EXPECT_EQ(frame(b, 1.0), kit::kFFSuccess) << "the other instance lives on";
    EXPECT_EQ(b.deinstantiate(), kit::kFFSuccess);
}

// The instance and the host viewport both cover x 8 to 47 and y 4 to 35 of the 64 x 48 target.
TEST_F(Lifecycle, PictureLandsAtTheHostViewportOnly) {
    host::Instance inst = lib_->instantiate({8, 4, 40, 32});
    ASSERT_TRUE(inst.valid());
    // A known clear colour makes any write outside the viewport show up as a changed pixel.
    target_.clear(0.2f, 0.4f, 0.6f, 1.0f);
    const std::vector<uint8_t> before = target_.readRGBA8();
    target_.bind(8, 4, 40, 32);
    ASSERT_EQ(frame(inst, 2.0), kit::kFFSuccess);
    const std::vector<uint8_t> after = target_.readRGBA8();
    int changedInside = 0;
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t* p = e2e::pixel(after, 64, x, y);
            const uint8_t* q = e2e::pixel(before, 64, x, y);
            // Bounds are the viewport's origin plus size: 8 + 40 = 48 and 4 + 32 = 36, both
            // exclusive.
            const bool inside = x >= 8 && x < 48 && y >= 4 && y < 36;
            if (!inside) {
                ASSERT_TRUE(std::equal(p, p + 4, q)) << "pixel (" << x << ", " << y << ") outside the viewport changed";
            } else {
                // Default Scope "Full Frame": the whole picture is the subject, glitched and opaque.
                ASSERT_EQ(p[3], 255) << "pixel (" << x << ", " << y << ") is not opaque";
                // Counts pixels that differ from the cleared colour; an unchanged one still has to
                // be opaque.
                changedInside += std::equal(p, p + 4, q) ? 0 : 1;
            }
        }
    }
    // More than half of the 1280 viewport pixels, that is over 640, must have changed.
    EXPECT_GT(changedInside, 40 * 32 / 2) << "the effect drew (almost) nothing into the viewport";
}

TEST_F(Lifecycle, FrameWithoutInputFailsAndDrawsNothing) {
    host::Instance inst = lib_->instantiate({0, 0, 64, 48});
    ASSERT_TRUE(inst.valid());
    target_.clear(0.1f, 0.2f, 0.3f, 0.4f);
    const std::vector<uint8_t> before = target_.readRGBA8();
    target_.bind();

    // The fields read as input count, input array and host framebuffer; each of the four calls
    // below breaks one of them.
    kit::ProcessOpenGLStruct none{0, nullptr, target_.fbo()};
    EXPECT_EQ(bits(inst.callWith(kit::kFnProcessOpenGL, &none)), kFail) << "no input texture";
    kit::ProcessOpenGLStruct nullArray{1, nullptr, target_.fbo()};
    EXPECT_EQ(bits(inst.callWith(kit::kFnProcessOpenGL, &nullArray)), kFail) << "one input, null array";
    kit::TextureStruct* nullEntry[1] = {nullptr};
    kit::ProcessOpenGLStruct nullTexture{1, nullEntry, target_.fbo()};
    EXPECT_EQ(bits(inst.callWith(kit::kFnProcessOpenGL, &nullTexture)), kFail) << "one input, null entry";
    // Even with no record at all the answer is failure, not a crash.
    EXPECT_EQ(bits(inst.callWith(kit::kFnProcessOpenGL, nullptr)), kFail) << "null frame record";
    // None of the four failed calls may write into the target.
    EXPECT_EQ(target_.readRGBA8(), before) << "a failed frame must draw nothing";

    // The failures leave the instance usable: the next proper frame must render and change the
    // target.
    EXPECT_EQ(frame(inst, 1.0), kit::kFFSuccess) << "the next frame with an input renders";
    EXPECT_NE(target_.readRGBA8(), before);
}

TEST_F(Lifecycle, InstantiateWithNullInputFailsAndLeavesNothing) {
    // Census taken around a failing code 18, so a failed instantiate must not keep any GL object
    // it made.
    const host::GLCensus before = host::GLCensus::take();
    EXPECT_EQ(bits(lib_->callWith(kit::kFnInstantiateGL, nullptr)), kFail);
    const host::GLCensus after = host::GLCensus::take();
    EXPECT_EQ(before, after) << before.difference(after);
}

TEST_F(Lifecycle, NothingWrittenThroughTheLogCallback) {
    // The callback is a lambda without captures, so it can become a plain function pointer; the
    // counter is therefore static and reset at each run.
    static int logged = 0;
    logged = 0;
    ASSERT_NE(lib_->setLogCallbackEntry(), nullptr);
    lib_->setLogCallbackEntry()([](char*) { ++logged; });
    {
        host::Instance inst = lib_->instantiate({0, 0, 64, 48});
        ASSERT_TRUE(inst.valid());
        target_.bind();
        EXPECT_EQ(frame(inst, 1.0), kit::kFFSuccess);
        (void)inst.call(3u, 0u);
        (void)inst.setParam(99, 1.0f);
    }
    // Cleared before the check so the library no longer holds the lambda after this test.
    lib_->setLogCallbackEntry()(nullptr);
    EXPECT_EQ(logged, 0);
}

// b's context is the current one at its creation and stays current for every frame and for the
// de-instantiate of b; a lives on context_.
TEST_F(Lifecycle, InstancesOnTwoContexts) {
    host::GLContext other;
    ASSERT_TRUE(other.create());
    host::HostFramebuffer otherTarget;
    host::InputTexture otherInput;
    ASSERT_TRUE(otherTarget.create(48, 48));
    ASSERT_TRUE(otherInput.create(e2e::testPicture(48, 48)));
    host::Instance b = lib_->instantiate({0, 0, 48, 48});
    ASSERT_TRUE(b.valid());
    ASSERT_EQ(b.setParam("Render_Scale", 3.0f), kit::kFFSuccess);

    context_.makeCurrent();
    host::Instance a = lib_->instantiate({0, 0, 64, 48});
    ASSERT_TRUE(a.valid());
    ASSERT_EQ(a.setParam("Render_Scale", 3.0f), kit::kFFSuccess);
    for (int f = 0; f < 3; ++f) {
        context_.makeCurrent();
        target_.bind();
        EXPECT_EQ(frame(a, f / 60.0), kit::kFFSuccess);
        other.makeCurrent();
        otherTarget.bind();
        // b gets time only, no beat, unlike frame().
        b.setTime(f / 60.0);
        EXPECT_EQ(b.processFrame(otherInput.record(), otherTarget.fbo()), kit::kFFSuccess);
    }
    // Still on other's context, which is current since the loop's last step, so b is torn down
    // where it was used.
    EXPECT_EQ(b.deinstantiate(), kit::kFFSuccess);
    // b's framebuffer and input are freed on other before switching back, then a must still render
    // alone on context_.
    otherTarget.release();
    otherInput.release();
    context_.makeCurrent();
    target_.bind();
    EXPECT_EQ(frame(a, 1.0), kit::kFFSuccess);
    EXPECT_EQ(a.deinstantiate(), kit::kFFSuccess);
}

// --- the host's GL state around codes 17, 18 and 19 ------------------------------------------------

struct HostStateCase {
    // Label shown through SCOPED_TRACE for the host state being tested.
    const char* what;
    // Puts the host's state in force; receives the host framebuffer and a second framebuffer,
    // which only the second case binds, as its read framebuffer.
    std::function<void(GLuint hostFbo, GLuint otherFbo)> set;
    // True when frames go to framebuffer 0 rather than to target_.
    bool drawsToDefaultFramebuffer;
};

// hostDefaults undoes the sampler, logic op, discard, polygon mode and clip settings of the last
// two cases after each run.
const std::vector<HostStateCase>& hostStates() {
    static const std::vector<HostStateCase> cases = {
        {"host FBO, odd viewport, blending, scissor, partial colour mask, clear colour",
         [](GLuint host, GLuint) {
             glBindFramebuffer(GL_FRAMEBUFFER, host);
             glViewport(3, 5, 57, 39);
             glEnable(GL_BLEND);
             glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_DST_ALPHA);
             glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
             glBlendColor(0.1f, 0.2f, 0.3f, 0.4f);
             glEnable(GL_SCISSOR_TEST);
             glScissor(1, 2, 50, 40);
             glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE);
             glClearColor(0.3f, 0.6f, 0.9f, 0.2f);
         },
         false},
        {"separate read framebuffer, depth test, culling, pixel alignments",
         [](GLuint host, GLuint other) {
             glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host);
             glBindFramebuffer(GL_READ_FRAMEBUFFER, other);
             glViewport(0, 0, 64, 48);
             glEnable(GL_DEPTH_TEST);
             glDepthFunc(GL_LEQUAL);
             glDepthMask(GL_FALSE);
             glEnable(GL_CULL_FACE);
             glCullFace(GL_FRONT);
             glFrontFace(GL_CW);
             glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
             glPixelStorei(GL_PACK_ALIGNMENT, 2);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE);
             glClearColor(1.0f, 0.0f, 0.5f, 1.0f);
         },
         false},
        {"default framebuffer and default state",
         [](GLuint, GLuint) {
             glBindFramebuffer(GL_FRAMEBUFFER, 0);
             glViewport(0, 0, 64, 64);
         },
         true},
        {"a logic op, rasterizer discard and sampler objects on units 0 and 5",
         [](GLuint host, GLuint) {
             // Made once per process and reused by every run of this case; its parameters are set
             // again each time.
             static GLuint sampler = 0;
             if (!sampler) glGenSamplers(1, &sampler);
             glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
             glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
             glBindSampler(0, sampler);
             glBindSampler(5, sampler);
             glBindFramebuffer(GL_FRAMEBUFFER, host);
             glViewport(0, 0, 64, 48);
             glEnable(GL_COLOR_LOGIC_OP);
             glLogicOp(GL_XOR);
             glEnable(GL_RASTERIZER_DISCARD);
         },
         false},
        {"polygon mode of lines, clip planes 0 and 3",
         [](GLuint host, GLuint) {
             glBindFramebuffer(GL_FRAMEBUFFER, host);
             glViewport(0, 0, 64, 48);
             glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
             glEnable(GL_CLIP_DISTANCE0);
             glEnable(GL_CLIP_DISTANCE3);
         },
         false},
    };
    return cases;
}

// Back to what the other cases start from.
void hostDefaults() {
    glBindSampler(0, 0);
    glBindSampler(5, 0);
    glDisable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_COPY);
    glDisable(GL_RASTERIZER_DISCARD);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CLIP_DISTANCE0);
    glDisable(GL_CLIP_DISTANCE3);
}

// Parameter tuple: index into hostStates(), then index into e2e::kEffectBinaries.
class HostGLState : public Lifecycle, public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
protected:
    void expectUnchanged(const host::GLState& before, const char* call) {
        // The error is read before the state capture and then drained, so each call is blamed only
        // for the errors it raised itself.
        const GLenum error = glGetError();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << call << " left GL error 0x" << std::hex << error;
        drainGLErrors();
        const host::GLState after = host::GLState::capture();
        EXPECT_EQ(before, after) << call << " changed the host's GL state:\n" << before.difference(after);
    }
};

TEST_P(HostGLState, UnchangedByInstantiateFramesAndDeinstantiate) {
    const HostStateCase& c = hostStates()[std::get<0>(GetParam())];
    SCOPED_TRACE(c.what);
    // Replaces Dadiri from SetUp with the effect binary under test.
    lib_ = e2e::effectLibrary(std::get<1>(GetParam()));
    ASSERT_NE(lib_, nullptr);
    host::HostFramebuffer other;
    ASSERT_TRUE(other.create(16, 16));
    // Set after other exists so the read framebuffer case can bind it.
    c.set(target_.fbo(), other.fbo());
    // The default framebuffer case sends frames to 0 so the plug-in draws where the host drew.
    const GLuint hostFbo = c.drawsToDefaultFramebuffer ? 0 : target_.fbo();
    drainGLErrors();
    // Captured after the host state is set and old errors drained; every later call is compared
    // with this snapshot.
    const host::GLState before = host::GLState::capture();

    kit::ViewportStruct vp{0, 0, 64, 48};
    const kit::FFMixed id = lib_->callWith(kit::kFnInstantiateGL, &vp);
    // Checked before the success assert, so even a failing code 18 has its effect on the host
    // state reported.
    expectUnchanged(before, "code 18");
    ASSERT_FALSE(host::isFailure(id));
    host::Instance inst(lib_, id.PointerValue);

    // Time advances 1/60 s per frame across all settings: 5 settings times 3 frames makes 15
    // frames, ending near t = 1.25.
    double t = 1.0;
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.what);
        apply(inst, *lib_, s);
        for (int f = 0; f < 3; ++f) {
            inst.setTime(t += 1.0 / 60.0);
            EXPECT_EQ(inst.processFrame(input_.record(), hostFbo), kit::kFFSuccess);
            expectUnchanged(before, "code 17");
        }
    }
    // A failing frame leaves it alone too.
    kit::ProcessOpenGLStruct none{0, nullptr, hostFbo};
    // Through the whole sequence the instance keeps the same state snapshot, including after a
    // failed frame.
    EXPECT_EQ(bits(inst.callWith(kit::kFnProcessOpenGL, &none)), kFail);
    expectUnchanged(before, "code 17 without input");

    EXPECT_EQ(bits(lib_->call(kit::kFnDeinstantiateGL, 0u, inst.release())), kit::kFFSuccess);
    expectUnchanged(before, "code 19");
    // Skipped when an ASSERT above ends the test early.
    hostDefaults();
}

// Every host state is paired with every effect binary; a case is named after the binary and the
// state index, e.g. index 2 gives "<name>_2".
INSTANTIATE_TEST_SUITE_P(HostStates, HostGLState,
                         ::testing::Combine(::testing::Range<size_t>(0, hostStates().size()),
                                            ::testing::Range<size_t>(0, std::size(e2e::kEffectBinaries))),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& param) {
                             return std::string(e2e::kEffectBinaries[std::get<1>(param.param)].name) + "_" +
                                    std::to_string(std::get<0>(param.param));
                         });

// --- nothing left behind ------------------------------------------------------------------------

TEST_F(Lifecycle, NoGLObjectLeftAfterThirtyCycles) {
    target_.bind();
    // Census before the first instance; thirty full cycles with differing settings must return to
    // exactly this.
    const host::GLCensus before = host::GLCensus::take();
    double t = 0.0;
    for (int cycle = 0; cycle < 30; ++cycle) {
        // cycle % 5 walks the settings in order, so each setting is used by six cycles.
        const Setting& s = settings()[cycle % settings().size()];
        SCOPED_TRACE("cycle " + std::to_string(cycle) + ": " + s.what);
        host::Instance inst = lib_->instantiate({0, 0, 64, 48});
        ASSERT_TRUE(inst.valid());
        apply(inst, *lib_, s);
        for (int f = 0; f < 3; ++f) ASSERT_EQ(frame(inst, t += 1.0 / 30.0), kit::kFFSuccess);
        ASSERT_EQ(inst.deinstantiate(), kit::kFFSuccess);
    }
    const host::GLCensus after = host::GLCensus::take();
    // describe() adds the full census as it stands, not only the difference.
    EXPECT_EQ(before, after) << "left behind:\n" << before.difference(after) << "now: " << after.describe();
}

TEST_F(Lifecycle, SteadyFramesCreateNothing) {
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.what);
        host::Instance inst = lib_->instantiate({0, 0, 64, 48});
        ASSERT_TRUE(inst.valid());
        apply(inst, *lib_, s);
        target_.bind();
        double t = 5.0;
        for (int f = 0; f < 4; ++f) ASSERT_EQ(frame(inst, t += 1.0 / 60.0), kit::kFFSuccess);
        // The first four frames may still make objects; the four after this census must make none.
        const host::GLCensus warm = host::GLCensus::take();
        for (int f = 0; f < 4; ++f) ASSERT_EQ(frame(inst, t += 1.0 / 60.0), kit::kFFSuccess);
        const host::GLCensus later = host::GLCensus::take();
        EXPECT_EQ(warm, later) << warm.difference(later);
    }
}

// The instance keeps the same id through code resizes to 32 x 48, 64 x 16 and back to 64 x 48,
// with the host viewport bound to match each.
TEST_F(Lifecycle, ResizeBetweenFrames) {
    host::Instance inst = lib_->instantiate({0, 0, 64, 48});
    ASSERT_TRUE(inst.valid());
    target_.bind();
    ASSERT_EQ(frame(inst, 1.0), kit::kFFSuccess);
    for (const kit::ViewportStruct vp : {kit::ViewportStruct{0, 0, 32, 48}, kit::ViewportStruct{0, 0, 64, 16},
                                         kit::ViewportStruct{0, 0, 64, 48}}) {
        // Each resize must succeed before its frame; a frame then renders at the new size.
        ASSERT_EQ(inst.resize(vp), kit::kFFSuccess);
        target_.bind(0, 0, static_cast<int32_t>(vp.width), static_cast<int32_t>(vp.height));
        EXPECT_EQ(frame(inst, 2.0), kit::kFFSuccess) << vp.width << " x " << vp.height;
    }
}

}  // namespace

namespace {

// Degenerate viewports must neither crash nor leave anything behind: instantiate answers an instance or
// failure, frames answer success or failure.
TEST_F(Lifecycle, DegenerateViewports) {
    // One census around all four viewports, whether they were accepted or refused.
    const host::GLCensus before = host::GLCensus::take();
    for (const kit::ViewportStruct vp : {kit::ViewportStruct{0, 0, 0, 0}, kit::ViewportStruct{0, 0, 1, 1},
                                         kit::ViewportStruct{0, 0, 1, 4000}, kit::ViewportStruct{0, 0, 4000, 1}}) {
        SCOPED_TRACE(std::to_string(vp.width) + " x " + std::to_string(vp.height));
        host::Instance inst = lib_->instantiate(vp);
        // Refusing a degenerate viewport is allowed; only a crash or a leak fails.
        if (!inst.valid()) continue;
        // The host viewport is clamped to 1 .. 64 by 1 .. 48: 0 x 0 becomes 1 x 1, 1 x 4000
        // becomes 1 x 48, 4000 x 1 becomes 64 x 1.
        target_.bind(0, 0, static_cast<int32_t>(std::max(1u, std::min(vp.width, 64u))),
                     static_cast<int32_t>(std::max(1u, std::min(vp.height, 48u))));
        for (int f = 0; f < 2; ++f) {
            const uint32_t r = frame(inst, 1.0 + f);
            // Either status passes; any other answer fails and is printed.
            EXPECT_TRUE(r == kit::kFFSuccess || r == kit::kFFFail) << r;
        }
        EXPECT_EQ(inst.deinstantiate(), kit::kFFSuccess);
    }
    const host::GLCensus after = host::GLCensus::take();
    EXPECT_EQ(before, after) << before.difference(after);
}

// Parameter 2's display text is asked for from two instances holding different values.
TEST_F(Lifecycle, DisplayTextBufferIsSharedByAllInstances) {
    host::Instance a = lib_->instantiate({0, 0, 64, 48});
    host::Instance b = lib_->instantiate({0, 0, 64, 48});
    ASSERT_TRUE(a.valid() && b.valid());
    ASSERT_EQ(a.setParam(2, 0.25f), kit::kFFSuccess);
    ASSERT_EQ(b.setParam(2, 0.75f), kit::kFFSuccess);
    const kit::FFMixed ta = a.call(kit::kFnGetParameterDisplay, 2u);
    ASSERT_NE(ta.PointerValue, nullptr);
    // Only the first eight characters are compared; 0.25 shows as "0.250000".
    EXPECT_EQ(std::string(static_cast<const char*>(ta.PointerValue), 8), "0.250000");
    const kit::FFMixed tb = b.call(kit::kFnGetParameterDisplay, 2u);
    // Both answers point at the same buffer, so a's text now reads b's value; a caller must copy
    // the text before asking any instance again.
    EXPECT_EQ(ta.PointerValue, tb.PointerValue) << "one 16-byte buffer for all instances";
    EXPECT_EQ(std::string(static_cast<const char*>(tb.PointerValue), 8), "0.750000");
}

}  // namespace
