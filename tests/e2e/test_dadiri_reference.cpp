// The plug-in's Dadiri picture against the CPU reference, pixel by pixel, through the whole binary: host
// parameters, frame clock, shader assembly, library, effect pass and the render-scale output copy.
//
// GPU compilers regroup constant factors and fuse multiply-adds, which moves a hash in its last bits; where
// a hash or a luma sits next to a threshold (slice, block, smear, glyph, tone) the pixel then differs, so a
// GPU and the CPU disagree on isolated pixels and glyph cells. Agreement means: at least 99% of the
// pixels within 2 steps on every channel (llvmpipe: 0.02% to 0.8% outside, the most with every parameter
// at full strength).
#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/e2e/DadiriReference.h"
#include "tests/e2e/DadiriRig.h"
#include "tools/fxshow/DadiriModel.h"

namespace {

using e2e::Backdrop;
using e2e::DadiriChild;
using e2e::ParamList;

constexpr int kTolerance = 2;
constexpr double kMaxShareOff = 0.01;

struct ReferenceCase {
    const char* what;
    uint32_t width, height;
    Backdrop backdrop;
    uint32_t allocatedWidth, allocatedHeight;  // 0: the picture's size
    double hostTime;
    ParamList params;  // on top of the plain pipeline
    float renderScale = 1.0f;  // as the Render_Scale in params gives it
};

const std::vector<ReferenceCase>& cases() {
    static const std::vector<ReferenceCase> c = {
        {"defaults", 160, 96, Backdrop::Dark, 0, 0, 2.5, {}},
        {"everything at full strength, Cyber, fast", 160, 96, Backdrop::Dark, 0, 0, 3.25,
         {{"Palette", 1}, {"Amount", 1}, {"Rate", 2.3f}, {"Split", 1}, {"Smear", 1}, {"Data", 1}, {"Scanlines", 1}}},
        {"Mono at a late time, input in a larger texture padded in magenta", 160, 96, Backdrop::Dark, 256, 128, 97.75,
         {{"Palette", 3}, {"Amount", 0.8f}, {"Data", 0.9f}}},
        {"odd size, Toxic, Rate 0", 97, 61, Backdrop::Dark, 0, 0, 5.0,
         {{"Palette", 2}, {"Rate", 0}, {"Amount", 0.7f}, {"Data", 1}}},
        // With edge smoothing off and no reveal the keyed subject reaches the effect pass untouched.
        {"person keyed by luma, Source background, Sunset", 160, 96, Backdrop::Dark, 0, 0, 4.125,
         {{"Palette", 4}, {"Scope", 1}, {"Mask_Source", 1}, {"Edge_Smooth", 0}, {"Background", 2}, {"Split", 1},
          {"Data", 1}}},
        {"person keyed by alpha, Solid background", 160, 96, Backdrop::Transparent, 0, 0, 1.5,
         {{"Scope", 1}, {"Edge_Smooth", 0}, {"Background", 1}, {"Split", 0.8f}, {"Amount", 0.9f}, {"Data", 1}}},
        // Drawn at the render size, then stretched over the host's viewport by the output copy.
        {"75% render scale", 160, 96, Backdrop::Dark, 0, 0, 2.75, {{"Render_Scale", 2}, {"Data", 1}}, 0.75f},
        {"50% render scale", 160, 96, Backdrop::Dark, 0, 0, 3.5, {{"Render_Scale", 3}, {"Scanlines", 1}}, 0.5f},
        // Rate 4 in the first minute: the blocks' hash arguments pass 4096 after 41 s, the fastest columns'
        // digits after 49 s; from there the written formula's float products and the declared reduction
        // part (most digits, a share of the block decisions).
        {"Rate 4 at 44.3 s, blocks hashed past 4096", 160, 96, Backdrop::Dark, 0, 0, 44.3,
         {{"Palette", 1}, {"Amount", 1}, {"Rate", 4}, {"Split", 0.5f}, {"Smear", 1}, {"Data", 1}}},
        {"Rate 4 at 57.6 s, digits hashed past 4096", 160, 96, Backdrop::Dark, 0, 0, 57.6,
         {{"Palette", 0}, {"Amount", 1}, {"Rate", 4}, {"Split", 1}, {"Smear", 0.5f}, {"Data", 1}, {"Scanlines", 1}}},
        // Old clocks: the steps, cells and digits hashed with arguments far past 4096, the columns fallen
        // for over an hour; a week of host time (time 2688.3 s), and a moment before the wrap of time.
        {"a week on, everything at full strength, fast", 160, 96, Backdrop::Dark, 0, 0, 604800.3,
         {{"Palette", 1}, {"Amount", 1}, {"Rate", 4}, {"Split", 1}, {"Smear", 1}, {"Data", 1}, {"Scanlines", 1}}},
        {"just before time wraps, Rate 3.7", 160, 96, Backdrop::Dark, 0, 0, 4095.93,
         {{"Palette", 4}, {"Amount", 0.9f}, {"Rate", 3.7f}, {"Data", 1}}},
    };
    return c;
}

// The output copy's linear filter: the effect's picture stretched to width x height.
host::Picture upscaled(const host::Picture& src, uint32_t width, uint32_t height) {
    if (src.width == width && src.height == height) return src;
    host::Picture out = host::Picture::filled(width, height, 0, 0, 0, 0);
    auto coord = [](uint32_t i, uint32_t to, uint32_t from, int* i0, int* i1, float* t) {
        const float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(to) * static_cast<float>(from) - 0.5f;
        const float fl = std::floor(f);
        *t = f - fl;
        *i0 = std::clamp(static_cast<int>(fl), 0, static_cast<int>(from) - 1);
        *i1 = std::clamp(static_cast<int>(fl) + 1, 0, static_cast<int>(from) - 1);
    };
    for (uint32_t y = 0; y < height; ++y) {
        int y0, y1;
        float ty;
        coord(y, height, src.height, &y0, &y1, &ty);
        for (uint32_t x = 0; x < width; ++x) {
            int x0, x1;
            float tx;
            coord(x, width, src.width, &x0, &x1, &tx);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int xx, int yy) { return static_cast<float>(src.at(uint32_t(xx), uint32_t(yy))[c]); };
                const float v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
                out.at(x, y)[c] = static_cast<uint8_t>(std::lround(v));
            }
        }
    }
    return out;
}

std::string describePixel(const host::Picture& p, uint32_t x, uint32_t y) {
    const uint8_t* px = p.at(x, y);
    std::ostringstream s;
    s << "(" << int(px[0]) << ", " << int(px[1]) << ", " << int(px[2]) << ", " << int(px[3]) << ")";
    return s.str();
}

TEST_F(DadiriChild, AgreesWithTheCpuReference) {
    const uint8_t magenta[4] = {255, 0, 255, 255};
    for (const ReferenceCase& c : cases()) {
        SCOPED_TRACE(c.what);
        const host::Picture input = e2e::subjectPicture(c.width, c.height, c.backdrop);
        e2e::DadiriRig rig;
        ASSERT_TRUE(rig.start(c.width, c.height, input, c.allocatedWidth, c.allocatedHeight, magenta));
        ParamList params = e2e::plainPipeline();
        params.insert(params.end(), c.params.begin(), c.params.end());
        ASSERT_TRUE(rig.apply(params));
        const host::Picture actual = rig.frameAt(c.hostTime);

        e2e::ReferenceInput in;
        in.picture = &input;
        in.allocatedWidth = c.allocatedWidth;
        in.allocatedHeight = c.allocatedHeight;
        in.padding = {magenta[0], magenta[1], magenta[2], magenta[3]};
        const uint32_t rw = static_cast<uint32_t>(std::lround(c.width * c.renderScale));
        const uint32_t rh = static_cast<uint32_t>(std::lround(c.height * c.renderScale));
        const host::Picture expected = upscaled(
            e2e::dadiriReference(in, rw, rh, e2e::hostClockTime(c.hostTime), e2e::settingsOf(params)),
            c.width, c.height);

        const double off = e2e::shareDiffering(actual, expected, kTolerance);
        std::ostringstream firstOff;
        int shown = 0;
        for (uint32_t y = 0; y < c.height && shown < 5; ++y) {
            for (uint32_t x = 0; x < c.width && shown < 5; ++x) {
                if (e2e::channelDiff(actual.at(x, y), expected.at(x, y)) <= kTolerance) continue;
                firstOff << "\n  (" << x << ", " << y << "): plug-in " << describePixel(actual, x, y) << ", reference "
                         << describePixel(expected, x, y);
                ++shown;
            }
        }
        EXPECT_LE(off, kMaxShareOff) << off * 100.0 << "% of the pixels differ by more than " << kTolerance
                                     << " steps; first ones:" << firstOff.str();
    }
}

TEST(Dadiri, AgreesWithTheCpuReference) {
    ZI_EXPECT_CHILD_PASSES("DadiriChild.AgreesWithTheCpuReference", e2e::dadiriChildEnv());
}

// fxshow's model of the effect (its variety probe runs many more steps than it can draw) against the rule:
// the same hash values bit for bit, young and past 4096, and the same glyph cells.
TEST(DadiriModel, FollowsTheWrittenRule) {
    namespace model = fxshow::dadiri;
    size_t off = 0;
    for (float step : {0.0f, 1.0f, 7.0f, 1449.0f, 4095.0f, 4096.0f, 4097.0f, 9999.0f, 131071.0f, 1048575.0f}) {
        for (float k : {0.0f, 1.0f, 3.0f, 17.0f, 89.0f, 139.0f}) {
            const float a = step + k, b = step * 1.3f + k, c = step * 3.1f + k;
            EXPECT_EQ(model::hash11(a), e2e::rule::hash11(a)) << a;
            EXPECT_EQ(model::hash11(b), e2e::rule::hash11(b)) << b;
            EXPECT_EQ(model::hash21(k, a), e2e::rule::hash21(k, a)) << k << ", " << a;
            EXPECT_EQ(model::hash21(c, c), e2e::rule::hash21(c, c)) << c;
            float h0 = 0, h1 = 0;
            e2e::rule::hash22(k + a, a, &h0, &h1);
            const model::Pair m = model::hash22(k + a, a);
            EXPECT_EQ(m.x, h0) << a;
            EXPECT_EQ(m.y, h1) << a;
        }
    }
    // Glyph cells over a picture's columns at young, first-minute, late and just-before-the-wrap times; a
    // cell boundary may fall either side of a point within float rounding.
    size_t cells = 0;
    for (float time : {0.5f, 57.6f, 2688.3f, 4095.93f}) {
        for (int x = 0; x < 160; ++x) {
            for (int y = 0; y < 96; y += 7) {
                const float px = (x + 0.5f) / 96.0f, py = (y + 0.5f) / 96.0f;
                float cell[2], lp[2];
                e2e::rule::glyphCell(px, py, time, cell, lp);
                const model::Cell m = model::glyphCell(px, py, time);
                ++cells;
                if (m.x != cell[0] || m.y != cell[1] || std::fabs(m.lpY - lp[1]) > 1e-3f) ++off;
            }
        }
    }
    EXPECT_LE(off, cells / 200) << off << " of " << cells << " glyph cells differ";
}

}  // namespace
