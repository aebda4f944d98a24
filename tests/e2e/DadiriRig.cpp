/*
 * Supplies the Dadiri test fixtures: the child environment, a parameter set that isolates the
 * effect pass, and conversion of parameter lists into reference settings. It also builds the
 * generated subject pictures, runs a plug-in instance on a host framebuffer, and compares pixels.
 * start must succeed before apply and frameAt, which use the library and instance it sets up.
 * Frames from frameAt are held against dadiriReference through channelDiff and shareDiffering.
 */
#include "tests/e2e/DadiriRig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace e2e {

const std::vector<EnvChange>& dadiriChildEnv() {
    // Built on the first call; the same vector is returned every time.
    static const std::vector<EnvChange> env = {{"FX_DEMO_CLOCK", std::string("1")}};
    return env;
}

const ParamList& plainPipeline() {
    static const ParamList p = {{"Scope", 0.0f},     {"Inertia", 0.0f},  {"Motion_Mode", 0.0f},
                                {"Studio_3D", 0.0f}, {"Material", 0.0f}, {"Render_Scale", 1.0f}};
    return p;
}

DadiriSettings settingsOf(const ParamList& params) {
    DadiriSettings s;
    // Names must match exactly. Unknown names are ignored, and a repeated name keeps its last
    // value: Amount 0.2 then 0.9 gives 0.9.
    for (const auto& [name, v] : params) {
        if (name == "Palette") s.palette = v;
        if (name == "Background") s.background = v;
        if (name == "Amount") s.amount = v;
        if (name == "Rate") s.rate = v;
        if (name == "Split") s.split = v;
        if (name == "Smear") s.smear = v;
        if (name == "Data") s.data = v;
        if (name == "Scanlines") s.scanlines = v;
        if (name == "Scope") s.scope = v;
        if (name == "Mask_Source") s.maskSource = v;
        if (name == "Luma_Key") s.lumaKey = v;
    }
    return s;
}

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Straight lumas 0.274, 0.421, 0.598, 0.889: one per tone, each well inside its tone's luma interval.
constexpr Rgb kSubject[4] = {{40, 60, 200}, {120, 110, 60}, {200, 150, 40}, {250, 220, 200}};
// Straight lumas 0.060, 0.068, 0.049.
constexpr Rgb kBackdrop[3] = {{20, 10, 30}, {5, 25, 10}, {30, 5, 5}};

}  // namespace

bool inSubject(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    // Tests pixel centres in 0..1. Width 64 puts x = 19 (u 0.305) inside and x = 18 (u 0.289)
    // outside.
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    return u >= 0.3 && u <= 0.7 && v >= 0.35 && v <= 0.65;
}

host::Picture subjectPicture(uint32_t width, uint32_t height, Backdrop backdrop) {
    host::Picture p = host::Picture::filled(width, height, 0, 0, 0, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = p.at(x, y);
            if (inSubject(width, height, x, y)) {
                // 6 x 6 blocks cycle through the four colours along diagonals.
                const Rgb& c = kSubject[(x / 6 + y / 6) % 4];
                px[0] = c.r;
                px[1] = c.g;
                px[2] = c.b;
                px[3] = 255;
            } else if (backdrop == Backdrop::Dark) {
                // 5 x 5 patches. The first height/8 rows are half transparent and premultiplied
                // with rounding: 20 at alpha 128 becomes (2560 + 127) / 255 = 10. With
                // Backdrop::Transparent the pixel stays all zero from filled().
                const Rgb& c = kBackdrop[(x / 5 + 2 * (y / 5)) % 3];
                const uint32_t a = y < height / 8 ? 128 : 255;  // premultiplied below
                px[0] = static_cast<uint8_t>((c.r * a + 127) / 255);
                px[1] = static_cast<uint8_t>((c.g * a + 127) / 255);
                px[2] = static_cast<uint8_t>((c.b * a + 127) / 255);
                px[3] = static_cast<uint8_t>(a);
            }
        }
    }
    return p;
}

bool DadiriRig::start(uint32_t width, uint32_t height, const host::Picture& input, uint32_t allocatedWidth,
                      uint32_t allocatedHeight, const uint8_t padding[4]) {
    // Each step needs the one before it: library, framebuffer, input texture, then an instance
    // whose viewport is the whole target.
    lib_ = dadiri();
    if (!lib_) return false;
    width_ = width;
    height_ = height;
    if (!target_.create(width, height)) {
        ADD_FAILURE() << "no host framebuffer";
        return false;
    }
    if (!input_.create(input, allocatedWidth, allocatedHeight, padding)) {
        ADD_FAILURE() << "no input texture";
        return false;
    }
    instance_ = lib_->instantiate({0, 0, width, height});
    if (!instance_.valid()) {
        ADD_FAILURE() << "ZizEdovov failed to instantiate";
        return false;
    }
    return true;
}

bool DadiriRig::apply(const ParamList& params) {
    const uint32_t count = lib_->paramCount().value_or(0);
    bool ok = count > 0;
    // Resetting every parameter by index first keeps each call independent of earlier apply calls.
    // A library reporting no parameters makes the result false.
    for (uint32_t i = 0; i < count; ++i) ok &= instance_.setParam(i, lib_->paramDefault(i).value_or(0.0f)) == 0;
    for (const auto& [name, value] : params) {
        const bool set = instance_.setParam(name, value) == kit::kFFSuccess;
        EXPECT_TRUE(set) << "parameter " << name;
        ok &= set;
    }
    return ok;
}

host::Picture DadiriRig::frameAt(double hostTime, int warmUp) {
    host::Picture out;
    out.width = width_;
    out.height = height_;
    // Renders warmUp + 1 frames: hostTime 10 with warmUp 2 renders at 9.967, 9.983 and 10.0. The
    // target is cleared before each frame, so only the last one is read back.
    for (int i = warmUp; i >= 0; --i) {
        const double t = hostTime - i / 60.0;
        EXPECT_EQ(instance_.setTime(t), kit::kFFSuccess);
        // Beat phase fmod(t x 0.5, 1): 0 at t = 10, 0.25 at t = 10.5.
        EXPECT_EQ(instance_.setBeat(120.0f, static_cast<float>(std::fmod(t * 0.5, 1.0))), kit::kFFSuccess);
        target_.bind();
        target_.clear(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(instance_.processFrame(input_.record(), target_.fbo()), kit::kFFSuccess) << "code 17 at " << t;
    }
    out.rgba = target_.readRGBA8();
    return out;
}

int channelDiff(const uint8_t* a, const uint8_t* b) {
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    return d;
}

double shareDiffering(const host::Picture& a, const host::Picture& b, int tolerance) {
    // Mismatched sizes or empty pictures count as entirely different.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    size_t n = 0;
    // Four pixels, one of them differing by 5 at tolerance 3, give 0.25.
    for (size_t i = 0; i < a.rgba.size(); i += 4) n += channelDiff(&a.rgba[i], &b.rgba[i]) > tolerance;
    return static_cast<double>(n) / static_cast<double>(a.rgba.size() / 4);
}

}  // namespace e2e
