// Whatever the settings and whatever numbers the host sends, a float host framebuffer receives only valid
// premultiplied colour: finite, alpha in [0, 1], colour in [0, alpha]. A float framebuffer shows what an
// 8-bit one would clip: values above 1 and colour above alpha. For the shipped effect and the example effect.
#include <GL/glew.h>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>

#include "tests/e2e/DadiriRig.h"

namespace {

// Frame size for every render. check() also uses kW to turn a float index back into a pixel
// position, so the two must agree with the framebuffer that render() creates.
constexpr uint32_t kW = 96, kH = 64;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Index -> value; later entries win.
using Settings = std::vector<std::pair<uint32_t, float>>;

// One entry per parameter, from index 0 to paramCount minus one. If the count query fails,
// value_or(0) yields no settings, and render() then runs with the instance's own values.
Settings everyParameterAt(const host::PluginLibrary& lib, float v) {
    Settings s;
    for (uint32_t i = 0; i < lib.paramCount().value_or(0); ++i) s.push_back({i, v});
    return s;
}

// Counts the failing pixels but describes only the first one, so a broken frame gives one readable
// message.
struct Verdict {
    size_t invalid = 0;
    std::string first;
};

// Steps through four floats at a time; a trailing group of fewer than four is skipped. NaN and
// infinity fail isfinite before any comparison. Example: float index 788 is pixel 197, reported as
// "pixel 5,2" since 197 % 96 = 5 and 197 / 96 = 2.
Verdict check(const std::vector<float>& rgba) {
    Verdict v;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const float r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
        const bool finite = std::isfinite(r) && std::isfinite(g) && std::isfinite(b) && std::isfinite(a);
        const bool ok = finite && a >= 0.0f && a <= 1.0f && r >= 0.0f && g >= 0.0f && b >= 0.0f && r <= a &&
                        g <= a && b <= a;
        if (ok) continue;
        // The post-increment compares the old count, so only the first failing pixel is formatted.
        if (v.invalid++ == 0) {
            std::ostringstream s;
            s << "pixel " << (i / 4) % kW << "," << (i / 4) / kW << " = (" << r << " " << g << " " << b << " " << a
              << ")";
            v.first = s.str();
        }
    }
    return v;
}

// Parameterised by an index into e2e::kEffectBinaries, so every test runs once per effect library.
class ValidOutput : public e2e::GLTest, public ::testing::WithParamInterface<size_t> {
protected:
    host::PluginLibrary* library() const { return e2e::effectLibrary(GetParam()); }

    // Six frames of the keyed subject, stepping right one pixel per frame, into a cleared float framebuffer.
    std::vector<float> render(const Settings& settings) {
        host::PluginLibrary* lib = library();
        // Every setup failure returns an empty vector. Callers assert the size is kW * kH * 4, so
        // an empty result still fails the test.
        if (!lib) return {};
        host::HostFramebuffer fb;
        if (!fb.create(kW, kH, host::HostFramebuffer::Format::RGBA32F)) {
            ADD_FAILURE() << "no float host framebuffer";
            return {};
        }
        host::Instance fx = lib->instantiate({0, 0, kW, kH});
        if (!fx.valid()) {
            ADD_FAILURE() << "no instance";
            return {};
        }
        // Settings are applied in vector order, so a later entry for the same index overwrites an
        // earlier one.
        for (const auto& [index, value] : settings) EXPECT_EQ(fx.setParam(index, value), kit::kFFSuccess) << index;
        const host::Picture still = e2e::subjectPicture(kW, kH, e2e::Backdrop::Transparent);
        for (int f = 0; f < 6; ++f) {
            // Shifts the still picture right by f pixels and leaves columns below f transparent
            // black. At f = 3, moved(3, y) is still(0, y), and still's last three columns drop
            // off.
            host::Picture moved = host::Picture::filled(kW, kH, 0, 0, 0, 0);
            for (uint32_t y = 0; y < kH; ++y)
                for (uint32_t x = static_cast<uint32_t>(f); x < kW; ++x)
                    std::copy(still.at(x - f, y), still.at(x - f, y) + 4, moved.at(x, y));
            host::InputTexture input;
            if (!input.create(moved)) {
                ADD_FAILURE() << "no input";
                return {};
            }
            // Cleared before every frame, so the readback after the loop holds only the sixth
            // frame's output.
            fb.clear(0, 0, 0, 0);
            fb.bind();
            // Host times 3.0, 3.0167 and so on, one sixtieth of a second per frame.
            fx.setTime(3.0 + f / 60.0);
            EXPECT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess) << "frame " << f;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Checked once after all six frames, so it reports an error flag set anywhere in the loop.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return fb.readRGBA32F();
    }
};

TEST_P(ValidOutput, ReliefRimAndRevealStayValidPremultipliedAtEveryRenderScale) {
    // Studio_3D on a keyed person: the rim tube is composited as an added glow after the effect's own guard.
    host::PluginLibrary* lib = library();
    ASSERT_NE(lib, nullptr);
    const uint32_t studio = static_cast<uint32_t>(lib->paramIndex("Studio_3D"));
    const uint32_t scope = static_cast<uint32_t>(lib->paramIndex("Scope"));
    const uint32_t mode = static_cast<uint32_t>(lib->paramIndex("Motion_Mode"));
    const uint32_t scale = static_cast<uint32_t>(lib->paramIndex("Render_Scale"));
    // Three render scales times two motion modes gives six separate renders, each with a fresh
    // instance.
    for (float renderScale : {1.0f, 2.0f, 3.0f}) {      // "Full", "75%", "50%"
        for (float reveal : {0.0f, 1.0f}) {            // "No Motion", "Motion"
            SCOPED_TRACE(testing::Message() << "Render_Scale " << renderScale << ", Motion_Mode " << reveal);
            const std::vector<float> out =
                render({{studio, 1.0f}, {scope, 1.0f}, {mode, reveal}, {scale, renderScale}});
            ASSERT_EQ(out.size(), size_t(kW) * kH * 4);
            const Verdict v = check(out);
            EXPECT_EQ(v.invalid, 0u) << "first: " << v.first;
            float alphaSum = 0.0f;
            // Total alpha over all 6144 pixels. Above 50 means the subject covers at least the
            // equivalent of fifty opaque pixels, so a blank frame cannot pass as valid.
            for (size_t i = 3; i < out.size(); i += 4) alphaSum += out[i];
            EXPECT_GT(alphaSum, 50.0f) << "the subject must show for this test to mean anything";
        }
    }
}

TEST_P(ValidOutput, AnyNumberTheHostSendsForEveryParameter) {
    struct Case {
        const char* what;
        float value;
    };
    ASSERT_NE(library(), nullptr);
    // Each value is sent to every parameter at once, in one render per case.
    const Case cases[] = {{"+inf", kInf},       {"-inf", -kInf},    {"NaN", kNaN},
                          {"largest", FLT_MAX}, {"lowest", -FLT_MAX}, {"1e30", 1e30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> out = render(everyParameterAt(*library(), c.value));
        ASSERT_EQ(out.size(), size_t(kW) * kH * 4);
        const Verdict v = check(out);
        EXPECT_EQ(v.invalid, 0u) << "first: " << v.first;
    }
}

TEST_P(ValidOutput, NonFiniteRangeValuesAreStoredAsDefaultOrNearerEnd) {
    host::PluginLibrary* lib = library();
    ASSERT_NE(lib, nullptr);
    host::Instance fx = lib->instantiate({0, 0, kW, kH});
    ASSERT_TRUE(fx.valid());
    ASSERT_GT(lib->paramCount().value_or(0), 0u);
    for (uint32_t i = 0; i < lib->paramCount().value_or(0); ++i) {
        SCOPED_TRACE(lib->paramName(i).value_or("?"));
        const float def = lib->paramDefault(i).value_or(-1.0f);
        float lo = 0.0f, hi = 0.0f;
        // Option parameters have the range 0 to element count minus one. For example, 4 elements
        // gives hi = 3, with lo left at 0.
        if (lib->paramType(i) == kit::kParamTypeOption) {
            hi = static_cast<float>(lib->elementCount(i).value_or(1) - 1);
        } else {
            const auto range = lib->paramRange(i);
            ASSERT_TRUE(range.has_value());
            lo = range->first;
            hi = range->second;
        }
        // Only non-finite values are replaced: NaN becomes the default, and infinities go to the
        // nearer end. Finite values, even FLT_MAX or -7 outside the range, must be stored
        // unchanged.
        const std::pair<float, float> sentAndStored[] = {
            {kNaN, def}, {kInf, hi}, {-kInf, lo}, {FLT_MAX, FLT_MAX}, {-7.0f, -7.0f}, {0.25f, 0.25f}};
        for (const auto& [sent, stored] : sentAndStored) {
            ASSERT_EQ(fx.setParam(i, sent), kit::kFFSuccess);
            // Exact float equality. A failed read gives NaN, which never equals any stored value.
            EXPECT_EQ(fx.param(i).value_or(kNaN), stored) << "sent " << sent;
        }
    }
}

// One instantiation per effect binary, with test names taken from effectBinaryName.
INSTANTIATE_TEST_SUITE_P(Effects, ValidOutput, ::testing::Range<size_t>(0, std::size(e2e::kEffectBinaries)),
                         e2e::effectBinaryName);

}  // namespace
