/*
 * Checks the Dadiri effect's parameters against kDadiriTable, row by row and in order: name, kind,
 * type code, default and current value, range, labels, option element values, display name and
 * empty group. Further tests check Dadiri's switches and generated sources, and how setParamValue
 * stores non-finite values. The last test covers displayNameFor turning underscores into spaces.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effects/dadiri/Dadiri.h"
#include "framework/StandardParams.h"

namespace {

// display is the name with each underscore shown as a space. labels is empty for Range rows; for
// Option rows its length is max + 1.
struct Row {
    const char* name;
    kit::ParamKind kind;
    float def, min, max;
    std::vector<std::string> labels;
    const char* display;
};

const kit::ParamKind R = kit::ParamKind::Range;
const kit::ParamKind O = kit::ParamKind::Option;

// The order is Dadiri's eight own parameters, then the four motion parameters and Studio_3D, then
// the same ten-name tail as kAfterMotion in test_effect_setup.
const std::vector<Row> kDadiriTable = {
    {"Palette", O, 0, 0, 4, {"Red Alert", "Cyber", "Toxic", "Mono", "Sunset"}, "Palette"},
    {"Background", O, 0, 0, 2, {"Transparent", "Solid", "Source"}, "Background"},
    {"Amount", R, 0.5f, 0, 1, {}, "Amount"},
    {"Rate", R, 1.0f, 0, 4, {}, "Rate"},
    {"Split", R, 0.5f, 0, 1, {}, "Split"},
    {"Smear", R, 0.5f, 0, 1, {}, "Smear"},
    {"Data", R, 0.6f, 0, 1, {}, "Data"},
    {"Scanlines", R, 0.4f, 0, 1, {}, "Scanlines"},
    {"Motion_Mode", O, 0, 0, 1, {"No Motion", "Motion"}, "Motion Mode"},
    {"Motion", R, 1.0f, 0, 1, {}, "Motion"},
    {"Motion_Sens", R, 0.6f, 0, 1, {}, "Motion Sens"},
    {"Motion_Decay", R, 0.92f, 0, 0.99f, {}, "Motion Decay"},
    {"Studio_3D", R, 0.0f, 0, 1, {}, "Studio 3D"},
    {"Debris", R, 0.35f, 0, 1, {}, "Debris"},
    {"Collide", R, 1.0f, 0, 1, {}, "Collide"},
    {"Ground", R, 1.0f, 0, 1, {}, "Ground"},
    {"Material", O, 0, 0, 11,
     {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks", "Sand Dust",
      "Digital"},
     "Material"},
    {"Edge_Smooth", R, 0.8f, 0, 1, {}, "Edge Smooth"},
    {"Inertia", R, 1.0f, 0, 2, {}, "Inertia"},
    {"Scope", O, 0, 0, 1, {"Full Frame", "Person"}, "Scope"},
    {"Mask_Source", O, 0, 0, 1, {"Alpha (RodArara)", "Luma Key"}, "Mask Source"},
    {"Luma_Key", R, 0.12f, 0, 1, {}, "Luma Key"},
    {"Render_Scale", O, 0, 0, 3, {"Auto", "Full", "75%", "50%"}, "Render Scale"},
};

TEST(DadiriParameters, FullTableInOrder) {
    dadiri::Dadiri fx;
    ASSERT_EQ(fx.paramCount(), kDadiriTable.size());
    for (size_t i = 0; i < kDadiriTable.size(); ++i) {
        const Row& row = kDadiriTable[i];
        const kit::Param& p = *fx.param(static_cast<uint32_t>(i));
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.name(), row.name);
        EXPECT_EQ(p.kind(), row.kind);
        // Range rows expect type 10 and Option rows 11.
        EXPECT_EQ(p.ffglType(), row.kind == R ? 10u : 11u);
        EXPECT_FLOAT_EQ(p.defaultValue(), row.def);
        EXPECT_FLOAT_EQ(p.value(), row.def);
        EXPECT_FLOAT_EQ(p.minimum(), row.min);
        EXPECT_FLOAT_EQ(p.maximum(), row.max);
        EXPECT_EQ(p.labels(), row.labels);
        // Each option element's value is its index, so label e is selected by the value e.
        for (size_t e = 0; e < p.elementCount(); ++e) EXPECT_FLOAT_EQ(p.elementValues()[e], static_cast<float>(e));
        EXPECT_EQ(p.displayName(), row.display);
        EXPECT_EQ(p.group(), "");
    }
}

TEST(DadiriParameters, SwitchesAndSources) {
    dadiri::Dadiri fx;
    // 9 is the same value that test_effect_setup shows as the upper clamp for the automatic debris
    // material.
    EXPECT_EQ(fx.autoDebrisMaterial(), 9);
    EXPECT_TRUE(fx.motionFieldEnabled());
    EXPECT_TRUE(fx.motionRevealEnabled());
    EXPECT_TRUE(fx.genericInertiaEnabled());
    EXPECT_FALSE(fx.preEnabled());
    EXPECT_FALSE(fx.stateEnabled());
    EXPECT_EQ(fx.historyDepth(), 0);
    EXPECT_TRUE(fx.sources().pre.empty());
    EXPECT_TRUE(fx.sources().state.empty());
    EXPECT_EQ(fx.minInputFrames(), 1u);
    EXPECT_EQ(fx.maxInputFrames(), 1u);
    EXPECT_NE(fx.sources().full.find("void fxMainViz()"), std::string::npos);
}

TEST(DadiriParameters, NonFiniteValuesStoredAsDefaultOrNearerEnd) {
    // Finite values stay as sent, out of range too; NaN reads as the default, an infinity as the nearer end.
    const float inf = std::numeric_limits<float>::infinity();
    dadiri::Dadiri fx;
    for (size_t i = 0; i < kDadiriTable.size(); ++i) {
        const Row& row = kDadiriTable[i];
        SCOPED_TRACE(row.name);
        const uint32_t index = static_cast<uint32_t>(i);
        const float largest = std::numeric_limits<float>::max();
        // For Motion_Decay, for example, NaN is stored as 0.92, +inf as 0.99 and -inf as 0. The
        // largest finite float, -40 and max + 1 are stored unchanged.
        const std::pair<float, float> sentAndStored[] = {{std::numeric_limits<float>::quiet_NaN(), row.def},
                                                         {inf, row.max},
                                                         {-inf, row.min},
                                                         {largest, largest},
                                                         {-40.0f, -40.0f},
                                                         {row.max + 1.0f, row.max + 1.0f}};
        for (const auto& [sent, stored] : sentAndStored) {
            // setParamValue accepts every one of these values; only the stored value differs from
            // what was sent.
            ASSERT_TRUE(fx.setParamValue(index, sent));
            EXPECT_EQ(fx.param(index)->value(), stored) << "sent " << sent;
        }
    }
}

TEST(DisplayNames, UnderscoresShownAsSpaces) {
    EXPECT_EQ(framework::displayNameFor("Motion_Sens"), "Motion Sens");
    EXPECT_EQ(framework::displayNameFor("Palette"), "Palette");
    // Each underscore becomes exactly one space, and leading, trailing or doubled ones are neither
    // trimmed nor merged.
    EXPECT_EQ(framework::displayNameFor("_a__b_"), " a  b ");
}

}  // namespace
