// The 23 host parameters of ZizEdovov as a host lists them: the effect's own (indices 0..7), then the
// standard ones (indices 8..22), through codes 4, 5, 6, 15, 31, 35, 36, 41, 45, 50 and 51.
#include <cstring>

#include "tests/e2e/E2E.h"

namespace {

using host::bits;
using host::isFailure;

// One expected entry per host parameter, in host index order, so row i describes parameter i. Only
// range rows (type R) are checked against min and max, and only option rows (type O) against
// labels, so the zeros and empty lists in the other rows are never compared.
struct ParamRow {
    const char* name;
    uint32_t type;
    float def;
    float min, max;  // range parameters only
    std::vector<std::string> labels;  // option parameters only
};

// Short names for the two type codes keep each table row on one line. Range and
// ElementsOfOptionParameters choose what to check by comparing a row's type with these two values.
constexpr uint32_t R = kit::kParamTypeStandard;
constexpr uint32_t O = kit::kParamTypeOption;

// A function-local static is built on the first call and then kept, so the name generator of
// INSTANTIATE_TEST_SUITE_P and every test body can call table() without depending on the order of
// static initialisation.
const std::vector<ParamRow>& table() {
    static const std::vector<ParamRow> rows = {
        {"Palette", O, 0.0f, 0, 0, {"Red Alert", "Cyber", "Toxic", "Mono", "Sunset"}},
        {"Background", O, 0.0f, 0, 0, {"Transparent", "Solid", "Source"}},
        {"Amount", R, 0.5f, 0.0f, 1.0f, {}},
        {"Rate", R, 1.0f, 0.0f, 4.0f, {}},
        {"Split", R, 0.5f, 0.0f, 1.0f, {}},
        {"Smear", R, 0.5f, 0.0f, 1.0f, {}},
        {"Data", R, 0.6f, 0.0f, 1.0f, {}},
        {"Scanlines", R, 0.4f, 0.0f, 1.0f, {}},
        {"Motion_Mode", O, 0.0f, 0, 0, {"No Motion", "Motion"}},
        {"Motion", R, 1.0f, 0.0f, 1.0f, {}},
        {"Motion_Sens", R, 0.6f, 0.0f, 1.0f, {}},
        {"Motion_Decay", R, 0.92f, 0.0f, 0.99f, {}},
        {"Studio_3D", R, 0.0f, 0.0f, 1.0f, {}},
        {"Debris", R, 0.35f, 0.0f, 1.0f, {}},
        {"Collide", R, 1.0f, 0.0f, 1.0f, {}},
        {"Ground", R, 1.0f, 0.0f, 1.0f, {}},
        {"Material", O, 0.0f, 0, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", R, 0.8f, 0.0f, 1.0f, {}},
        {"Inertia", R, 1.0f, 0.0f, 2.0f, {}},
        // Dadiri sets up its mask defaults as 2: "Full Frame" and "Alpha (RodArara)".
        {"Scope", O, 0.0f, 0, 0, {"Full Frame", "Person"}},
        {"Mask_Source", O, 0.0f, 0, 0, {"Alpha (RodArara)", "Luma Key"}},
        {"Luma_Key", R, 0.12f, 0.0f, 1.0f, {}},
        {"Render_Scale", O, 0.0f, 0, 0, {"Auto", "Full", "75%", "50%"}},
    };
    // Callers index this vector by parameter number, so reordering rows changes which parameter
    // every check talks about.
    return rows;
}

// Maps each underscore to a space and keeps every other character, e.g. "Motion_Sens" becomes
// "Motion Sens". That is the display name code 51 is expected to report.
std::string displayNameOf(const char* name) {
    std::string s(name);
    for (char& c : s) c = c == '_' ? ' ' : c;
    return s;
}

// The parameter is the host index, 0 to 22, from the Range given to INSTANTIATE_TEST_SUITE_P.
// SetUp stops a test with a fatal failure when the library handle is null, so the bodies can use
// lib_ without checking it.
class Parameters : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        lib_ = e2e::dadiri();
        ASSERT_NE(lib_, nullptr);
    }
    const ParamRow& row() const { return table()[GetParam()]; }
    host::PluginLibrary* lib_ = nullptr;
};

TEST(ParameterList, HasTwentyThreeParameters) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    // The table's own size is checked first, because the instantiation below is a fixed range of
    // 23. A row added or dropped then fails here instead of showing up as a mismatch at some later
    // index.
    ASSERT_EQ(table().size(), 23u);
    EXPECT_EQ(bits(lib->call(kit::kFnGetNumParameters)), 23u);
}

TEST_P(Parameters, NameTypeAndDefault) {
    const uint32_t i = GetParam();
    // value_or turns a null name into "<null>", which matches no table name, so the comparison
    // fails instead of dereferencing null.
    EXPECT_EQ(lib_->paramName(i).value_or("<null>"), row().name);
    const kit::FFMixed type = lib_->call(kit::kFnGetParameterType, i);
    EXPECT_EQ(bits(type), row().type) << "code 15 must answer 10 (range) or 11 (option), zero-extended";
    const kit::FFMixed def = lib_->call(kit::kFnGetParameterDefault, i);
    EXPECT_EQ(bits(def) >> 32, 0u) << "the default's float bits must come zero-extended";
    EXPECT_FLOAT_EQ(host::asFloat(def), row().def);
    // The name must also lead back to the same index. If two parameters shared a name, one of them
    // would fail this check.
    EXPECT_EQ(lib_->paramIndex(row().name), static_cast<int>(i));
}

TEST_P(Parameters, Range) {
    // -7 lies outside every range in the table, so a GetRange that returns success without writing
    // min and max fails the comparisons below.
    kit::RangeStruct range{GetParam(), -7.0f, -7.0f};
    EXPECT_EQ(bits(lib_->callWith(kit::kFnGetRange, &range)), kit::kFFSuccess);
    EXPECT_EQ(range.parameterNumber, GetParam()) << "the index must be left as the host wrote it";
    // Only range parameters have a documented range; an option parameter's range is the kit's choice.
    if (row().type != R) return;
    EXPECT_FLOAT_EQ(range.min, row().min);
    EXPECT_FLOAT_EQ(range.max, row().max);
    // The default lies inside the range (Inertia: 1.0 within 0..2).
    EXPECT_GE(row().def, range.min);
    EXPECT_LE(row().def, range.max);
}

TEST_P(Parameters, ElementsOfOptionParameters) {
    const uint32_t i = GetParam();
    const kit::FFMixed count = lib_->call(kit::kFnGetNumElements, i);
    // A range parameter must answer a count of zero rather than fail.
    if (row().type != O) {
        EXPECT_EQ(bits(count), 0u) << "a range parameter has no option labels";
        return;
    }
    // ASSERT rather than EXPECT, so the loop never asks for a label index the plug-in did not
    // count.
    ASSERT_EQ(bits(count), row().labels.size());
    for (uint32_t e = 0; e < row().labels.size(); ++e) {
        EXPECT_EQ(lib_->elementName(i, e).value_or("<null>"), row().labels[e]) << "element " << e;
        kit::ElementStruct el{i, e};
        const kit::FFMixed v = lib_->callWith(kit::kFnGetElementDefault, &el);
        EXPECT_EQ(bits(v) >> 32, 0u);
        // Element e's value is e as a float. For example, Render_Scale's "50%" is element 3 and
        // value 3.0, the value the pipeline tests set.
        EXPECT_FLOAT_EQ(host::asFloat(v), static_cast<float>(e)) << "element " << e << " has value " << e;
    }
    // One past the last label: no name, no value.
    kit::ElementStruct past{i, static_cast<uint32_t>(row().labels.size())};
    // The index equals the label count, e.g. 5 for Palette's five labels.
    EXPECT_EQ(lib_->callWith(kit::kFnGetElementName, &past).PointerValue, nullptr);
    EXPECT_TRUE(isFailure(lib_->callWith(kit::kFnGetElementDefault, &past)));
}

TEST_P(Parameters, UsageVisibilityAndEmptyGroup) {
    const uint32_t i = GetParam();
    EXPECT_EQ(bits(lib_->call(kit::kFnGetParameterUsage, i)), kit::kParamUsageStandard);
    EXPECT_EQ(bits(lib_->call(kit::kFnGetParamVisibility, i)), 1u) << "code 45 without instance: the prototype answers";

    // Every byte starts as 0x5A, so any byte the plug-in writes, a terminating zero included,
    // shows as a change.
    char buffer[32];
    std::memset(buffer, 0x5A, sizeof buffer);
    kit::StringStruct s{i, buffer, sizeof buffer};
    EXPECT_EQ(bits(lib_->callWith(kit::kFnGetParameterGroup, &s)), kit::kFFSuccess);
    for (size_t b = 0; b < sizeof buffer; ++b) {
        ASSERT_EQ(buffer[b], 0x5A) << "an empty group writes nothing, not even a zero (byte " << b << ")";
    }
}

// Each case is named after its row's parameter, e.g. Range/Motion_Sens, so a failure names the
// parameter. The names hold only letters and underscores, which gtest accepts as test names.
INSTANTIATE_TEST_SUITE_P(Dadiri, Parameters, ::testing::Range(0u, 23u), [](const auto& p) {
    return std::string(table()[p.param].name);
});

// Display names (code 51) belong to an instance.
class DisplayNames : public e2e::DadiriInstanceTest {};

TEST_F(DisplayNames, UnderscoresShowAsSpaces) {
    for (uint32_t i = 0; i < table().size(); ++i) {
        EXPECT_EQ(lib_->paramDisplayName(i, inst_.id()).value_or("<fail>"), displayNameOf(table()[i].name))
            << "parameter " << i;
    }
}

TEST_F(DisplayNames, WrittenWithoutTerminatingZeroUpToTheBufferSize) {
    // Index 10 is the eleventh table row. Its display name has 11 characters.
    const uint32_t index = 10;  // Motion_Sens
    const std::string expected = "Motion Sens";
    struct Case {
        uint32_t maxBytes;
        size_t written;
    };
    // A buffer larger than the name and one of exactly its length both get all 11 characters.
    // Sizes 3 and 1 get "Mot" and "M", and size 0 writes nothing, yet every call must still report
    // success.
    for (const Case c : {Case{64, expected.size()}, Case{static_cast<uint32_t>(expected.size()), expected.size()},
                         Case{3, 3}, Case{1, 1}, Case{0, 0}}) {
        char buffer[80];
        std::memset(buffer, 0x5A, sizeof buffer);
        kit::StringStruct s{index, buffer, c.maxBytes};
        EXPECT_EQ(bits(inst_.callWith(kit::kFnGetParameterDisplayName, &s)), kit::kFFSuccess) << "max " << c.maxBytes;
        EXPECT_EQ(std::string(buffer, c.written), expected.substr(0, c.written)) << "max " << c.maxBytes;
        // Every byte from `written` onward must keep 0x5A. Even the 64-byte case, which has room
        // for a terminating zero, must leave it unwritten.
        for (size_t b = c.written; b < sizeof buffer; ++b) {
            ASSERT_EQ(buffer[b], 0x5A) << "byte " << b << " written with a buffer of " << c.maxBytes;
        }
    }
}

TEST_F(DisplayNames, NeedAnInstanceAndAnInput) {
    char buffer[32] = {};
    kit::StringStruct s{0, buffer, sizeof buffer};
    // The first call asks the library with no instance, the second asks the instance with no
    // StringStruct. Both must fail.
    EXPECT_EQ(bits(lib_->callWith(kit::kFnGetParameterDisplayName, &s, nullptr)), kit::kFFFail);
    EXPECT_EQ(bits(inst_.callWith(kit::kFnGetParameterDisplayName, nullptr)), kit::kFFFail);
}

TEST_F(DisplayNames, InstanceElementsAndGroupMatchThePrototype) {
    for (uint32_t i = 0; i < table().size(); ++i) {
        // The fallbacks 999, "<fail>" and -1.0 match no expected value, so a failed instance query
        // fails the comparison instead of passing unnoticed.
        EXPECT_EQ(lib_->elementCount(i, inst_.id()).value_or(999), table()[i].labels.size()) << "parameter " << i;
        EXPECT_EQ(bits(inst_.call(kit::kFnGetParamVisibility, i)), 1u) << "parameter " << i;
        EXPECT_EQ(lib_->paramGroup(i, inst_.id()).value_or("<fail>"), "") << "parameter " << i;
        for (uint32_t e = 0; e < table()[i].labels.size(); ++e) {
            EXPECT_EQ(lib_->elementName(i, e, inst_.id()).value_or("<null>"), table()[i].labels[e]);
            EXPECT_FLOAT_EQ(lib_->elementValue(i, e, inst_.id()).value_or(-1.0f), static_cast<float>(e));
        }
    }
}

TEST_F(DisplayNames, SettingThemRaisesNoEvent) {
    // 77 is the starting count, so the check below proves the plug-in wrote zero rather than left
    // the field alone.
    kit::EventsStruct ev{77, nullptr};
    EXPECT_EQ(bits(inst_.callWith(kit::kFnGetParamEvents, &ev)), kit::kFFSuccess);
    EXPECT_EQ(ev.numEvents, 0u) << "a fresh instance has no pending parameter events";
}

}  // namespace
