// The Dadiri picture's defining behaviours, checked on what the built binary draws at fixed host times:
// what each parameter at its limits must and must not do, the scopes and backgrounds, and bad values.
// These checks need no reference picture: each is a property of the output.
#include <cmath>
#include <limits>
#include <map>

#include "tests/e2e/DadiriRig.h"

namespace {

using e2e::Backdrop;
using e2e::DadiriChild;
using e2e::DadiriRig;
using e2e::ParamList;

constexpr uint32_t kW = 160;
constexpr uint32_t kH = 96;  // with 90 rows, pixel centres fall exactly on smear rows and glyph columns

// Each case runs in a child process with the host clock (DadiriRig.h).
#define DADIRI_CHILD_TEST(name)                                                            \
    TEST(Dadiri, name) { ZI_EXPECT_CHILD_PASSES("DadiriChild." #name, e2e::dadiriChildEnv()); } \
    TEST_F(DadiriChild, name)

ParamList plainWith(const ParamList& extra) {
    ParamList p = e2e::plainPipeline();
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
}

uint32_t packed(const uint8_t* px) {
    return uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3];
}

// Share of pixels whose output colour disagrees with what the other pixels of the same input colour got:
// 0 when the output at every pixel is a function of the input at that same pixel, that is when nothing
// was displaced.
double displacedShare(const host::Picture& input, const host::Picture& output) {
    std::map<uint32_t, std::map<uint32_t, size_t>> outputsByInput;
    for (size_t i = 0; i < input.rgba.size(); i += 4) ++outputsByInput[packed(&input.rgba[i])][packed(&output.rgba[i])];
    size_t minority = 0;
    for (const auto& [in, outs] : outputsByInput) {
        size_t total = 0, most = 0;
        for (const auto& [out, n] : outs) {
            total += n;
            most = std::max(most, n);
        }
        minority += total - most;
    }
    return static_cast<double>(minority) / static_cast<double>(input.rgba.size() / 4);
}

size_t countPixels(const host::Picture& p, bool (*pred)(const uint8_t*)) {
    size_t n = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) n += pred(&p.rgba[i]);
    return n;
}

bool isWhite(const uint8_t* px) { return px[0] == 255 && px[1] == 255 && px[2] == 255 && px[3] == 255; }
bool isOpaque(const uint8_t* px) { return px[3] == 255; }
bool isNotGrey(const uint8_t* px) { return std::abs(px[0] - px[1]) > 1 || std::abs(px[1] - px[2]) > 1; }
bool isInvalidPremultiplied(const uint8_t* px) { return px[0] > px[3] || px[1] > px[3] || px[2] > px[3]; }

// Rows at least this far (in picture heights) above or below the subject of subjectPicture: further than
// the largest vertical displacement (blocks, 0.06) and the filtering around it.
bool farFromSubject(uint32_t y) {
    const double v = (y + 0.5) / kH;
    return v < 0.25 || v > 0.75;
}

DADIRI_CHILD_TEST(AmountZeroMovesNothingButSmearStillDoes) {
    const host::Picture input = e2e::subjectPicture(kW, kH, Backdrop::Dark);
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, input));
    struct Row {
        float amount, smear;
        bool moved;
    };
    for (const Row& r : {Row{0.0f, 0.0f, false}, Row{1.0f, 0.0f, true}, Row{0.0f, 1.0f, true}}) {
        SCOPED_TRACE("Amount " + std::to_string(r.amount) + ", Smear " + std::to_string(r.smear));
        ASSERT_TRUE(rig.apply(plainWith({{"Amount", r.amount}, {"Smear", r.smear}, {"Split", 0}, {"Data", 0},
                                         {"Scanlines", 0}})));
        // Two times 21 glitch steps apart.
        const host::Picture a = rig.frameAt(1.0), b = rig.frameAt(3.7);
        if (r.moved) {
            EXPECT_GT(displacedShare(input, a) + displacedShare(input, b), 0.01);
        } else {
            EXPECT_EQ(displacedShare(input, a), 0.0);
            EXPECT_EQ(e2e::shareDiffering(a, b, 0), 0.0) << "nothing may depend on the glitch step";
        }
    }
}

DADIRI_CHILD_TEST(RateZeroFreezesThePatternWhileTheColumnsScroll) {
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, Backdrop::Dark)));
    struct Row {
        float rate, data;
        bool changes;
    };
    for (const Row& r : {Row{0.0f, 0.0f, false}, Row{1.0f, 0.0f, true}, Row{0.0f, 1.0f, true}}) {
        SCOPED_TRACE("Rate " + std::to_string(r.rate) + ", Data " + std::to_string(r.data));
        ASSERT_TRUE(rig.apply(plainWith({{"Rate", r.rate}, {"Data", r.data}, {"Amount", 1}, {"Smear", 1}})));
        const host::Picture a = rig.frameAt(1.0), b = rig.frameAt(3.7);
        const double changed = e2e::shareDiffering(a, b, 0);
        if (!r.changes) {
            EXPECT_EQ(changed, 0.0);
            continue;
        }
        EXPECT_GT(changed, 0.01);
        if (r.rate == 0.0f) {
            // Frozen apart from the glyphs: pixels that are glyph-white in neither frame stay as they were.
            size_t elsewhere = 0;
            for (size_t i = 0; i < a.rgba.size(); i += 4) {
                if (!isWhite(&a.rgba[i]) && !isWhite(&b.rgba[i])) elsewhere += e2e::channelDiff(&a.rgba[i], &b.rgba[i]) != 0;
            }
            EXPECT_EQ(elsewhere, 0u);
        }
    }
}

// Mono tones are grey, so colour can only come from the fringes, and fringes only from a mask edge.
DADIRI_CHILD_TEST(FringesOnlyWithSplitAndAMaskEdge) {
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, Backdrop::Transparent)));
    struct Row {
        const char* what;
        float scope, split;
        bool fringes;
    };
    for (const Row& r : {Row{"person, Split 0", 1, 0, false}, Row{"person, Split 1", 1, 1, true},
                         Row{"full frame, Split 1", 0, 1, false}}) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(rig.apply(plainWith({{"Palette", 3}, {"Scope", r.scope}, {"Split", r.split}, {"Amount", 0.8f},
                                         {"Data", 1}})));
        for (double t : {1.0, 2.25, 3.5}) {
            const size_t coloured = countPixels(rig.frameAt(t), isNotGrey);
            if (r.fringes) {
                EXPECT_GT(coloured, 10u) << "at " << t << " s";
            } else {
                EXPECT_EQ(coloured, 0u) << "at " << t << " s";
            }
        }
    }
}

DADIRI_CHILD_TEST(DataZeroDrawsNoGlyph) {
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, Backdrop::Dark)));
    // Red Alert: the text colour, white, is no tone's colour.
    for (float data : {0.0f, 1.0f}) {
        ASSERT_TRUE(rig.apply(plainWith({{"Data", data}, {"Scanlines", 0}})));
        const size_t white = countPixels(rig.frameAt(2.0), isWhite);
        if (data == 0.0f) {
            EXPECT_EQ(white, 0u);
        } else {
            EXPECT_GT(white, kW * kH / 50) << "Data 1 shows glyphs";
        }
    }
}

DADIRI_CHILD_TEST(ScanlinesDarkenEvenRowsFromTheBottom) {
    // A flat input: every pixel gets the "light" tone of Red Alert, 0xffd400, whatever is displaced.
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, host::Picture::filled(kW, kH, 200, 150, 40, 255)));
    for (float s : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE("Scanlines " + std::to_string(s));
        ASSERT_TRUE(rig.apply(plainWith({{"Scanlines", s}, {"Data", 0}, {"Amount", 1}})));
        const host::Picture p = rig.frameAt(1.5);
        const float even = 1.0f - 0.15f * s;
        const uint8_t evenRow[4] = {static_cast<uint8_t>(std::lround(255 * even)),
                                    static_cast<uint8_t>(std::lround(212 * even)), 0, 255};
        const uint8_t oddRow[4] = {255, 212, 0, 255};
        size_t off = 0;
        for (uint32_t y = 0; y < kH; ++y) {
            for (uint32_t x = 0; x < kW; ++x) off += e2e::channelDiff(p.at(x, y), y % 2 ? oddRow : evenRow) > 1;
        }
        EXPECT_EQ(off, 0u);
    }
}

DADIRI_CHILD_TEST(FullFrameIsOpaqueEverywhere) {
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, Backdrop::Transparent)));
    // The framework's defaults, not the plain pipeline: "Full Frame" is the effect's default scope.
    for (float background : {0.0f, 1.0f, 2.0f}) {
        ASSERT_TRUE(rig.apply({{"Background", background}, {"Amount", 1}}));
        EXPECT_EQ(countPixels(rig.frameAt(2.5), isOpaque), size_t(kW) * kH) << "Background " << background;
    }
}

DADIRI_CHILD_TEST(PersonOverTransparentIsEmptyOffTheSubject) {
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, Backdrop::Transparent)));
    ASSERT_TRUE(rig.apply({{"Scope", 1}, {"Background", 0}, {"Data", 1}, {"Amount", 1}}));
    for (double t : {1.0, 2.5}) {
        const host::Picture p = rig.frameAt(t);
        size_t drawnOff = 0, onSubject = 0;
        for (uint32_t y = 0; y < kH; ++y) {
            for (uint32_t x = 0; x < kW; ++x) {
                const uint8_t* px = p.at(x, y);
                if (farFromSubject(y)) drawnOff += (px[0] | px[1] | px[2] | px[3]) != 0;
                if (e2e::inSubject(kW, kH, x, y)) onSubject += px[3] > 0;
            }
        }
        EXPECT_EQ(drawnOff, 0u) << "at " << t << " s: off the subject every pixel is (0, 0, 0, 0), glyphs too";
        EXPECT_GT(onSubject, 0u) << "at " << t << " s";
    }
}

DADIRI_CHILD_TEST(SourceBackgroundShowsTheUntouchedInput) {
    // Keyed by luma: the dark backdrop is off the subject yet has colour, partly half-transparent.
    const host::Picture input = e2e::subjectPicture(kW, kH, Backdrop::Dark);
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, input));
    ASSERT_TRUE(rig.apply({{"Scope", 1}, {"Mask_Source", 1}, {"Background", 2}, {"Data", 1}, {"Amount", 1}}));
    const host::Picture p = rig.frameAt(2.5);
    EXPECT_EQ(countPixels(p, isOpaque), size_t(kW) * kH);
    size_t changed = 0;
    for (uint32_t y = 0; y < kH; ++y) {
        if (!farFromSubject(y)) continue;
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t* in = input.at(x, y);
            const uint8_t overBlack[4] = {in[0], in[1], in[2], 255};
            changed += e2e::channelDiff(p.at(x, y), overBlack) > 1;
        }
    }
    EXPECT_EQ(changed, 0u) << "off the subject: the input at the same place, unglitched, over black";
}

DADIRI_CHILD_TEST(OutOfRangeAndNaNParametersGiveASanePicture) {
    DadiriRig rig;
    ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, Backdrop::Dark)));
    // Palette beyond the table is the last palette; a Background that is no option is transparent.
    ASSERT_TRUE(rig.apply(plainWith({{"Palette", 99}, {"Background", 7}, {"Scope", 1}, {"Mask_Source", 1}})));
    const host::Picture wild = rig.frameAt(2.0);
    ASSERT_TRUE(rig.apply(plainWith({{"Palette", 4}, {"Background", 0}, {"Scope", 1}, {"Mask_Source", 1}})));
    EXPECT_EQ(e2e::shareDiffering(wild, rig.frameAt(2.0), 0), 0.0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ParamList broken[] = {
        {{"Amount", nan}, {"Rate", nan}, {"Split", nan}, {"Smear", nan}, {"Data", nan}, {"Scanlines", nan}},
        {{"Palette", nan}, {"Background", nan}, {"Amount", -3}, {"Rate", -2}, {"Split", 40}, {"Data", 9}},
        {{"Rate", std::numeric_limits<float>::infinity()}, {"Scanlines", -5}, {"Smear", 1e30f}},
    };
    for (const ParamList& b : broken) {
        ASSERT_TRUE(rig.apply(plainWith(b)));
        const host::Picture p = rig.frameAt(2.0);
        EXPECT_EQ(countPixels(p, isInvalidPremultiplied), 0u) << "colour never exceeds alpha";
    }
}

// A host may hand over its picture in a larger texture; what lies beyond the picture never shows, even
// where the glitch reads past the picture's edges. The second setting switches to a person keyed by luma
// in mid-run with the framework's defaults: the body appearing at once kicks the inertia spring, whose
// response must not depend on the padding either (a mask field that reads the bright padding at the
// picture's edge moves the whole effect).
DADIRI_CHILD_TEST(TexturePaddingNeverShows) {
    const host::Picture input = e2e::subjectPicture(kW, kH, Backdrop::Dark);
    const uint8_t magenta[4] = {255, 0, 255, 255};
    DadiriRig plain, padded;
    ASSERT_TRUE(plain.start(kW, kH, input));
    ASSERT_TRUE(padded.start(kW, kH, input, 256, 128, magenta));
    for (const ParamList& params : {plainWith({{"Amount", 1}, {"Smear", 1}}),
                                    ParamList{{"Scope", 1}, {"Mask_Source", 1}, {"Background", 2}, {"Amount", 1}}}) {
        ASSERT_TRUE(plain.apply(params));
        ASSERT_TRUE(padded.apply(params));
        for (double t : {1.0, 2.5}) {
            // Texel addressing differs in the last bits between the two layouts.
            EXPECT_LE(e2e::shareDiffering(plain.frameAt(t), padded.frameAt(t), 2), 0.002) << "at " << t << " s";
        }
    }
}

}  // namespace
