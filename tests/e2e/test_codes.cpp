// Function codes a host may send at any time: capabilities (10), input status (16), enabling a
// capability (49), the retired 1.x codes, unknown codes, and every code that takes an input fed a null
// or out-of-range one. Failure is 0xFFFFFFFF zero-extended; nothing may crash.
#include <cstring>
#include <limits>

#include "tests/e2e/E2E.h"

namespace {

using host::bits;
using host::isFailure;

// Widened to 64 bits so each comparison also checks that the upper half of the answer is zero.
constexpr uint64_t kFail = kit::kFFFail;

// Four capabilities have fixed answers; a sweep of other numbers, up to the largest, must all
// answer 0.
TEST(Capabilities, AnswersPerCapability) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    struct Case {
        uint32_t cap;
        uint64_t answer;
    };
    const Case cases[] = {
        {kit::kCapSetTime, 1}, {kit::kCapMinInputFrames, 1}, {kit::kCapMaxInputFrames, 1},
        {kit::kCapTopLeftTextureOrientation, 0},
        // Everything else: 0.
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {12, 0}, {13, 0}, {14, 0},
        {15, 0}, {17, 0}, {18, 0}, {100, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bits(lib->call(kit::kFnGetPluginCaps, c.cap)), c.answer) << "capability " << c.cap;
    }
}

// Every capability tried, the largest number included, refuses to be enabled.
TEST(Capabilities, EnablingOneAlwaysFails) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    for (uint32_t cap : {0u, 1u, 5u, 10u, 11u, 16u, 17u, 0xFFFFFFFFu}) {
        EXPECT_EQ(bits(lib->call(kit::kFnEnablePluginCap, cap)), kFail) << "capability " << cap;
    }
    // Asking changes nothing.
    EXPECT_EQ(bits(lib->call(kit::kFnGetPluginCaps, kit::kCapTopLeftTextureOrientation)), 0u);
}

TEST(RetiredCodes, FailWithoutAnInstance) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    // Each retired code is tried with both 0 and 1 as its input.
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 25u, 26u, 27u, 28u, 29u, 30u}) {
        EXPECT_EQ(bits(lib->call(code, 0u)), kFail) << "code " << code;
        EXPECT_EQ(bits(lib->call(code, 1u)), kFail) << "code " << code;
    }
}

TEST(UnknownCodes, Fail) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    for (uint32_t code : {52u, 53u, 64u, 99u, 100u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        EXPECT_EQ(bits(lib->call(code, 0u)), kFail) << "code " << code;
    }
}

// What the prototype answers for indices past the last parameter (23) and for the largest index.
TEST(OutOfRange, ParameterQuestionsWithoutInstance) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    // Index 23 is the first past the last parameter (0 to 22) and 0xFFFFFFFF the largest, so a
    // check that adds to the index before comparing would wrap.
    for (uint32_t i : {23u, 24u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("index " + std::to_string(i));
        EXPECT_EQ(lib->call(kit::kFnGetParameterName, i).PointerValue, nullptr);
        EXPECT_EQ(bits(lib->call(kit::kFnGetParameterDefault, i)), kFail);
        EXPECT_EQ(bits(lib->call(kit::kFnGetParameterType, i)), kFail);
        EXPECT_EQ(bits(lib->call(kit::kFnGetNumElements, i)), kFail);
        EXPECT_EQ(bits(lib->call(kit::kFnGetParameterUsage, i)), kFail);
        EXPECT_EQ(bits(lib->call(kit::kFnGetParamVisibility, i)), kFail);
        kit::ElementStruct el{i, 0};
        EXPECT_EQ(lib->callWith(kit::kFnGetElementName, &el).PointerValue, nullptr);
        EXPECT_EQ(bits(lib->callWith(kit::kFnGetElementDefault, &el)), kFail);
        // Code 41 answers (0, 1) for an index out of range and succeeds.
        kit::RangeStruct range{i, -5.0f, -5.0f};
        EXPECT_EQ(bits(lib->callWith(kit::kFnGetRange, &range)), kit::kFFSuccess);
        EXPECT_EQ(range.min, 0.0f);
        EXPECT_EQ(range.max, 1.0f);
        char buffer[16];
        // Filled with a marker byte; only the failure answer is checked here, while the instance
        // test also checks that the buffer is untouched.
        std::memset(buffer, 0x5A, sizeof buffer);
        kit::StringStruct s{i, buffer, sizeof buffer};
        EXPECT_EQ(bits(lib->callWith(kit::kFnGetParameterGroup, &s)), kFail);
    }
    // Element numbers out of range on an option parameter (Palette has 5).
    for (uint32_t e : {5u, 6u, 0xFFFFFFFFu}) {
        // Parameter 0 is Palette, so its valid elements are 0 to 4.
        kit::ElementStruct el{0, e};
        EXPECT_EQ(lib->callWith(kit::kFnGetElementName, &el).PointerValue, nullptr) << "element " << e;
        EXPECT_EQ(bits(lib->callWith(kit::kFnGetElementDefault, &el)), kFail) << "element " << e;
    }
}

// Pointer inputs that are null, asked without an instance.
TEST(NullInput, WithoutInstance) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(bits(lib->callWith(kit::kFnInstantiateGL, nullptr)), kFail);
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetRange, nullptr)), kFail);
    EXPECT_EQ(lib->callWith(kit::kFnGetElementName, nullptr).PointerValue, nullptr);
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetElementDefault, nullptr)), kFail);
    EXPECT_EQ(lib->callWith(kit::kFnGetFileExtension, nullptr).PointerValue, nullptr);
    const kit::FFMixed sep = lib->callWith(kit::kFnGetElementSeparator, nullptr);
    // Code 48 may answer either a null pointer or the failure value; both are accepted.
    EXPECT_TRUE(sep.PointerValue == nullptr || isFailure(sep)) << "code 48: " << bits(sep);
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetParameterGroup, nullptr)), kFail);
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetParameterDisplayName, nullptr)), kFail);
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetThumbnail, nullptr)), kFail);
}

// Codes that need an instance, given valid inputs but a null instance.
TEST(NullInstance, InstanceCodesFail) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    double t = 1.0;
    kit::BeatStruct beat{120.0f, 0.5f};
    kit::ViewportStruct vp{0, 0, 64, 48};
    kit::SetParameterStruct set{2, host::mixedFloat(0.25f)};
    kit::SetElementValueStruct setEl{0, 1, host::mixedFloat(1.0f)};
    kit::TextureStruct tex{16, 16, 16, 16, 0};
    kit::TextureStruct* texs[] = {&tex};
    // Every record is valid, so any failure below can only come from the null instance passed as
    // the last argument.
    kit::ProcessOpenGLStruct frame{1, texs, 0};
    kit::EventsStruct ev{0, nullptr};
    char buffer[16] = {};
    kit::StringStruct s{0, buffer, sizeof buffer};

    EXPECT_EQ(bits(lib->callWith(kit::kFnProcessOpenGL, &frame, nullptr)), kFail) << "code 17";
    EXPECT_EQ(bits(lib->call(kit::kFnDeinstantiateGL, 0u, nullptr)), kFail) << "code 19";
    EXPECT_EQ(bits(lib->callWith(kit::kFnSetParameter, &set, nullptr)), kFail) << "code 8";
    EXPECT_EQ(bits(lib->call(kit::kFnGetParameter, 2u, nullptr)), kFail) << "code 9";
    EXPECT_EQ(bits(lib->call(kit::kFnGetParameterDisplay, 2u, nullptr)), kFail) << "code 7";
    EXPECT_EQ(bits(lib->callWith(kit::kFnSetTime, &t, nullptr)), kFail) << "code 20";
    EXPECT_EQ(bits(lib->call(kit::kFnConnect, 0u, nullptr)), kFail) << "code 21";
    EXPECT_EQ(bits(lib->call(kit::kFnDisconnect, 0u, nullptr)), kFail) << "code 22";
    EXPECT_EQ(bits(lib->callWith(kit::kFnResize, &vp, nullptr)), kFail) << "code 23";
    EXPECT_EQ(bits(lib->callWith(kit::kFnSetElementValue, &setEl, nullptr)), kFail) << "code 37";
    EXPECT_EQ(bits(lib->callWith(kit::kFnSetBeatInfo, &beat, nullptr)), kFail) << "code 38";
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetParamEvents, &ev, nullptr)), kFail) << "code 46";
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetParameterDisplayName, &s, nullptr)), kFail) << "code 51";
}

TEST(Thumbnail, NoneAndAZeroSize) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    uint8_t pixels[16] = {};
    // Preset to 7 by 9 so the test sees the call write a zero size as it fails.
    kit::ThumbnailStruct th{7, 9, pixels};
    EXPECT_EQ(bits(lib->callWith(kit::kFnGetThumbnail, &th)), kFail);
    EXPECT_EQ(th.width, 0u);
    EXPECT_EQ(th.height, 0u);
}

TEST(FileExtensionsAndSeparators, None) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    // The first parameter, one in the middle and the last: each reports no file extensions and no
    // element separators.
    for (uint32_t i : {0u, 3u, 22u}) {
        EXPECT_EQ(bits(lib->call(kit::kFnGetNumFileExtensions, i)), 0u) << "parameter " << i;
        EXPECT_EQ(bits(lib->call(kit::kFnGetNumElementSeparators, i)), 0u) << "parameter " << i;
        kit::ElementStruct el{i, 0};
        EXPECT_EQ(lib->callWith(kit::kFnGetFileExtension, &el).PointerValue, nullptr);
        const kit::FFMixed sep = lib->callWith(kit::kFnGetElementSeparator, &el);
        EXPECT_TRUE(sep.PointerValue == nullptr || isFailure(sep)) << "code 48: " << bits(sep);
    }
}

TEST(ShortName, AnswersZero) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(bits(lib->call(kit::kFnGetPluginShortName)), 0u);
}

// The same families of questions on a live instance.
class InstanceCodes : public e2e::DadiriInstanceTest {};

TEST_F(InstanceCodes, InputStatus) {
    // Only input 0 exists and it is reported as in use; every other input number fails.
    EXPECT_EQ(bits(inst_.call(kit::kFnGetInputStatus, 0u)), kit::kInputInUse);
    EXPECT_EQ(bits(inst_.call(kit::kFnGetInputStatus, 1u)), kFail);
    EXPECT_EQ(bits(inst_.call(kit::kFnGetInputStatus, 2u)), kFail);
    EXPECT_EQ(bits(inst_.call(kit::kFnGetInputStatus, 0xFFFFFFFFu)), kFail);
}

TEST_F(InstanceCodes, RetiredAndUnknownCodesFail) {
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 52u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(bits(inst_.call(code, 0u)), kFail) << "code " << code;
    }
    for (uint32_t cap : {5u, 16u}) EXPECT_EQ(bits(inst_.call(kit::kFnEnablePluginCap, cap)), kFail);
}

TEST_F(InstanceCodes, ParameterValuesAreStoredUnchanged) {
    for (uint32_t i = 0; i < 23; ++i) {
        // Different fallbacks (-99 and -98) stop two missing values from comparing equal.
        EXPECT_FLOAT_EQ(inst_.param(i).value_or(-99.0f), lib_->paramDefault(i).value_or(-98.0f)) << "parameter " << i;
    }
    // No clamping: values outside the range stay as sent.
    for (float v : {0.25f, 5.0f, -1.0f, 1e10f}) {
        EXPECT_EQ(inst_.setParam("Amount", v), kit::kFFSuccess);
        // Compared exactly, since the value must come back bit for bit, including 1e10.
        EXPECT_EQ(inst_.param("Amount").value_or(-99.0f), v);
    }
    const kit::FFMixed got = inst_.call(kit::kFnGetParameter, 2u);
    // The float is returned in the low 32 bits, with the upper half zero.
    EXPECT_EQ(bits(got) >> 32, 0u) << "code 9 answers float bits zero-extended";
}

TEST_F(InstanceCodes, DisplayTextIsTheValueCutToSixteenCharacters) {
    struct Case {
        float value;
        const char* text;
    };
    // The value is printed with six decimals and cut to sixteen characters: 1e10 prints as
    // 10000000000.000000 (18 characters) and shows as 10000000000.0000, while 123456792.000000 is
    // exactly sixteen and stays whole.
    for (const Case c : {Case{0.5f, "0.500000"}, Case{-1.25f, "-1.250000"}, Case{123456792.0f, "123456792.000000"},
                         Case{1e10f, "10000000000.0000"}}) {
        // ASSERT, so a failed set stops the test before a stale display text is compared.
        ASSERT_EQ(inst_.setParam(2, c.value), kit::kFFSuccess);
        EXPECT_EQ(inst_.paramDisplay(2).value_or("<fail>"), c.text) << c.value;
    }
    EXPECT_EQ(bits(inst_.call(kit::kFnGetParameterDisplay, 23u)), kFail);
    EXPECT_EQ(bits(inst_.call(kit::kFnGetParameterDisplay, 0xFFFFFFFFu)), kFail);
}

TEST_F(InstanceCodes, OutOfRangeIndices) {
    for (uint32_t i : {23u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("index " + std::to_string(i));
        EXPECT_EQ(inst_.setParam(i, 0.5f), kit::kFFFail);
        EXPECT_EQ(bits(inst_.call(kit::kFnGetParameter, i)), kFail);
        kit::SetElementValueStruct se{i, 0, host::mixedFloat(1.0f)};
        EXPECT_EQ(bits(inst_.callWith(kit::kFnSetElementValue, &se)), kFail);
        char buffer[16];
        std::memset(buffer, 0x5A, sizeof buffer);
        kit::StringStruct s{i, buffer, sizeof buffer};
        EXPECT_EQ(bits(inst_.callWith(kit::kFnGetParameterDisplayName, &s)), kFail);
        // A failed display-name request must leave every byte of the caller's buffer untouched.
        for (char b : buffer) ASSERT_EQ(b, 0x5A);
    }
    kit::SetElementValueStruct se{0, 5, host::mixedFloat(1.0f)};
    EXPECT_EQ(bits(inst_.callWith(kit::kFnSetElementValue, &se)), kFail) << "Palette has 5 elements";
}

TEST_F(InstanceCodes, NullInputsFail) {
    // Each of these codes takes a pointer input; each must fail on null rather than read it.
    for (uint32_t code : {kit::kFnSetParameter, kit::kFnProcessOpenGL, kit::kFnSetTime, kit::kFnResize,
                          kit::kFnSetElementValue, kit::kFnSetBeatInfo, kit::kFnSetHostInfo, kit::kFnGetRange,
                          kit::kFnGetThumbnail, kit::kFnGetParamEvents, kit::kFnGetParameterGroup,
                          kit::kFnGetParameterDisplayName, kit::kFnGetElementDefault}) {
        EXPECT_EQ(bits(inst_.callWith(code, nullptr)), kFail) << "code " << code;
    }
    // The two codes that answer with a pointer answer null instead of the failure value.
    EXPECT_EQ(inst_.callWith(kit::kFnGetElementName, nullptr).PointerValue, nullptr);
    EXPECT_EQ(inst_.callWith(kit::kFnGetFileExtension, nullptr).PointerValue, nullptr);
    // The instance still works.
    EXPECT_EQ(inst_.setParam("Amount", 0.75f), kit::kFFSuccess);
    EXPECT_FLOAT_EQ(inst_.param("Amount").value_or(-1.0f), 0.75f);
}

TEST_F(InstanceCodes, HostValuesAreAccepted) {
    EXPECT_EQ(inst_.setTime(12.5), kit::kFFSuccess);
    EXPECT_EQ(inst_.setBeat(128.0f, 0.25f), kit::kFFSuccess);
    EXPECT_EQ(inst_.resize({0, 0, 32, 32}), kit::kFFSuccess);
    EXPECT_EQ(bits(inst_.call(kit::kFnConnect)), kit::kFFSuccess);
    EXPECT_EQ(bits(inst_.call(kit::kFnDisconnect)), kit::kFFSuccess);
    EXPECT_EQ(bits(inst_.call(kit::kFnSetSampleRate, 48000u)), kit::kFFSuccess);
    kit::HostInfoStruct hi{"zi host", "1.0"};
    EXPECT_EQ(bits(inst_.callWith(kit::kFnSetHostInfo, &hi)), kit::kFFSuccess);
    // Null texts inside the record must not crash.
    kit::HostInfoStruct empty{nullptr, nullptr};
    (void)inst_.callWith(kit::kFnSetHostInfo, &empty);
    // Odd host times are stored, not acted on.
    for (double t : {-5.0, 0.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(inst_.setTime(t), kit::kFFSuccess) << t;
    }
}

TEST_F(InstanceCodes, ElementValuesCanBeSet) {
    kit::SetElementValueStruct se{0, 1, host::mixedFloat(7.0f)};
    EXPECT_EQ(bits(inst_.callWith(kit::kFnSetElementValue, &se)), kit::kFFSuccess);
    // The value is read back from this instance by passing its id.
    EXPECT_FLOAT_EQ(lib_->elementValue(0, 1, inst_.id()).value_or(-1.0f), 7.0f);
    // The prototype keeps its own values.
    EXPECT_FLOAT_EQ(lib_->elementValue(0, 1).value_or(-1.0f), 1.0f);
}

TEST_F(InstanceCodes, EventsCountAndBuffer) {
    kit::ParamEventStruct events[4] = {};
    // numEvents starts at 4 so the test sees the call overwrite it with the count of pending
    // events, none on a fresh instance.
    kit::EventsStruct ev{4, events};
    EXPECT_EQ(bits(inst_.callWith(kit::kFnGetParamEvents, &ev)), kit::kFFSuccess);
    EXPECT_EQ(ev.numEvents, 0u);
}

}  // namespace
