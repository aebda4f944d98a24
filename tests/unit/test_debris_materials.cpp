// Debris material selection and the preset table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pipeline/debris/MaterialPresets.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(DebrisMaterials, SelectionFromTheMaterialOption) {
    struct Case {
        float material, debris;
        int autoMaterial, preset;  // -1: no debris
    };
    const Case cases[] = {
        {0.0f, 0.35f, 9, -1},      // "None"
        {0.49f, 1.0f, 9, -1},      // rounds to "None"
        {1.0f, 0.35f, 9, 9},       // "Auto" on Dadiri is "Digital"
        {1.0f, 0.35f, 3, 3},       // "Auto" is whatever the effect hands over
        {0.5f, 0.35f, 4, 4},       // a half rounds away from zero: "Auto"
        {0.49999997f, 0.35f, 9, -1},  // the float below a half is "None", not carried up by v + 0.5
        {1.4999999f, 0.35f, 9, 9},    // below 1.5: still "Auto"
        {-0.49999997f, 0.35f, 9, -1},
        {2.5f, 0.35f, 9, 1},          // halves away from zero: "Solid"
        {8388609.0f, 0.35f, 9, 9},    // odd integers where floats are 1 apart stay themselves (clamped preset)
        {2.0f, 0.35f, 9, 0},       // "Fragment"
        {1.5f, 0.35f, 9, 0},       // rounds up to "Fragment"
        {3.0f, 0.35f, 9, 1},       // "Solid"
        {7.0f, 0.35f, 9, 5},       // "Gas Fire"
        {11.0f, 0.35f, 0, 9},      // "Digital"
        {12.0f, 0.35f, 9, 9},      // beyond the labels: clamped to the last preset
        {1.0e9f, 0.35f, 9, 9},
        {-0.5f, 0.35f, 2, 2},      // rounds away from zero to -1: non-zero and below 2, the automatic one
        {-7.0f, 0.35f, 6, 6},
        {kNaN, 0.35f, 9, -1},      // not a number: "None"
        {kInf, 0.35f, 9, -1},
        {11.0f, 0.001f, 9, -1},    // Debris at 0.001 is off
        {11.0f, 0.0011f, 9, 9},
        {11.0f, 0.0f, 9, -1},
        {11.0f, kNaN, 9, -1},      // an unreadable amount is off
        {11.0f, -1.0f, 9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(debris::selectPreset(c.material, c.debris, c.autoMaterial), c.preset)
            << "Material " << c.material << ", Debris " << c.debris << ", auto " << c.autoMaterial;
}

// Exact rounding: the floats nearest every half from -12.5 to 12.5 round as their exact values do.
TEST(DebrisMaterials, MaterialRoundsExactlyNearEveryHalf) {
    for (int k = -13; k <= 12; ++k) {
        float v = static_cast<float>(k) + 0.5f;
        for (int step = 0; step < 4; ++step) v = std::nextafter(v, -100.0f);
        for (int step = 0; step < 9; ++step, v = std::nextafter(v, 100.0f)) {
            const double d = v;  // exact
            const int want = static_cast<int>(d < 0.0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
            EXPECT_EQ(debris::materialOption(v), want) << std::hexfloat << v;
        }
    }
}

// Every field of every preset against the material table as designed, written out here as it stands.
TEST(DebrisMaterials, TableHoldsEveryFieldOfEveryMaterial) {
    using debris::MaterialPreset;
    using debris::materialPreset;
    // One row per field, one column per preset: Fragment, Solid, Leaf Paper, Water, Viscous, Gas Fire, Light,
    // Sparks, Sand Dust, Digital. mShape is stored as an integer.
    struct Row {
        const char* name;
        float MaterialPreset::*field;
        float values[debris::kPresetCount];
    };
    const Row rows[] = {
        {"mG", &MaterialPreset::mG, {0.03f, 4.9f, 4.9f, 4.9f, 4.9f, -0.9f, 0.0f, 2.2f, 4.9f, 3.0f}},
        {"mTau", &MaterialPreset::mTau, {0.3f, 2.5f, 0.09f, 1.5f, 0.9f, 0.45f, 0.35f, 0.7f, 0.22f, 0.6f}},
        {"mInherit", &MaterialPreset::mInherit, {2.0f, 1.2f, 1.4f, 1.3f, 0.9f, 0.8f, 0.7f, 1.6f, 1.1f, 1.0f}},
        {"mPop", &MaterialPreset::mPop, {0.13f, 0.35f, 0.2f, 0.45f, 0.15f, 0.1f, 0.08f, 0.3f, 0.15f, 0.12f}},
        {"mSpin", &MaterialPreset::mSpin, {3.5f, 6.0f, 1.5f, 0, 0, 0.8f, 0, 0, 0, 0}},
        {"mFlutA", &MaterialPreset::mFlutA, {0, 0, 0.28f, 0, 0, 0, 0, 0, 0, 0}},
        {"mFlutW", &MaterialPreset::mFlutW, {0, 0, 5.0f, 0, 0, 0, 0, 0, 0, 0}},
        {"mStretch", &MaterialPreset::mStretch, {0, 0, 0, 0.12f, 0.25f, 0, 0, 0.35f, 0.05f, 0}},
        {"mExpand", &MaterialPreset::mExpand, {0, 0, 0, 0, 0, 2.2f, 0, 0, 0, 0}},
        {"mTwinkle", &MaterialPreset::mTwinkle, {0, 0, 0, 0, 0, 0, 1.0f, 0.3f, 0, 0}},
        {"mAdditive", &MaterialPreset::mAdditive, {0, 0, 0, 0, 0, 0.5f, 1.0f, 1.0f, 0, 0}},
        {"mLife", &MaterialPreset::mLife, {1.8f, 2.2f, 3.0f, 1.4f, 1.6f, 2.0f, 1.0f, 0.9f, 1.6f, 1.2f}},
        {"mSizeMin", &MaterialPreset::mSizeMin, {0.012f, 0.012f, 0.016f, 0.004f, 0.008f, 0.02f, 0.006f, 0.004f, 0.003f, 0.008f}},
        {"mSizeMax", &MaterialPreset::mSizeMax, {0.034f, 0.03f, 0.032f, 0.012f, 0.022f, 0.045f, 0.016f, 0.01f, 0.007f, 0.02f}},
        {"mSpawn", &MaterialPreset::mSpawn, {1.0f, 1.0f, 1.0f, 2.2f, 1.0f, 1.2f, 1.6f, 2.0f, 3.0f, 1.2f}},
        {"mDrip", &MaterialPreset::mDrip, {0, 0, 0, 1.0f, 1.0f, 0, 0, 0, 0, 0}},
        {"mQuant", &MaterialPreset::mQuant, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f}},
        {"mTurb", &MaterialPreset::mTurb, {0, 0, 0, 0, 0, 0.25f, 0.05f, 0, 0.02f, 0}},
        {"mSizeBy", &MaterialPreset::mSizeBy, {0.3f, 1.0f, 0.5f, -1.0f, -0.5f, 1.0f, 0, -0.3f, 0, 0.5f}},
        {"mRest", &MaterialPreset::mRest, {0.25f, 0.45f, 0.1f, 0.05f, 0, 0, 0, 0.5f, 0.2f, 0.3f}},
        {"mFric", &MaterialPreset::mFric, {0.4f, 0.3f, 0.6f, 0.25f, 0.9f, 0.05f, 0, 0.2f, 0.5f, 0.3f}},
        {"mCollide", &MaterialPreset::mCollide, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 1.0f, 1.0f, 1.0f}},
    };
    const int shapes[debris::kPresetCount] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8};
    // 22 float fields and mShape: the whole record, so a field added to it must join the table.
    static_assert(sizeof(MaterialPreset) == 23 * 4, "every field of the record is in the table");
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 22u);
    for (int n = 0; n < debris::kPresetCount; ++n) {
        const MaterialPreset& p = materialPreset(n);
        for (const Row& r : rows) EXPECT_EQ(p.*r.field, r.values[n]) << r.name << ", preset " << n;
        EXPECT_EQ(p.mShape, shapes[n]) << "mShape, preset " << n;
    }
    // Out-of-range numbers are clamped.
    EXPECT_EQ(&materialPreset(-3), &materialPreset(0));
    EXPECT_EQ(&materialPreset(40), &materialPreset(9));
}

}  // namespace
