/*
 * Drives the plugin entry point kit::dispatch by function code, with no GL context, against the
 * test effect registered under a fixed identity. The helpers pass an unsigned value or a pointer
 * in and read the result back as raw bits or as a float. The fixture registers the identity and
 * deinitialises before and after each test, so each test starts with no prototype and the
 * construction counter at zero. countingFactory counts constructions so tests can see when the
 * shell builds its prototype and when it builds nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/Dispatch.h"
#include "tests/fixtures/testfx/TestFx.h"
#include "tests/CaseName.h"

// The function codes without a GL context: the process-wide shell with the test effect registered.
namespace {

using kit::FFMixed;

// Factory calls since SetUp, which resets it after deinitialising so a prototype left by an
// earlier test is not counted.
int gConstructed = 0;

// Hands the shell a new TestFx through `out` and counts the construction.
uint32_t countingFactory(kit::Plugin** out) {
    ++gConstructed;
    *out = new testfx::TestFx();
    return kit::kFFSuccess;
}

// Reports failure with a null instance, so tests can check that every code needing a prototype
// fails with it.
uint32_t failingFactory(kit::Plugin** out) {
    *out = nullptr;
    return kit::kFFFail;
}

// As the record test reads it back, the two numbers after the type fill the record's first eight
// bytes, and the last two are the version, 1.0.
const kit::PluginIdentity kIdentity{"ZTFX", "Zi Test Fx", kit::kPluginTypeEffect, 2, 1, 1, 0, &countingFactory};

// The pointer field is cleared before the unsigned value is written, so no byte of the input is
// left unset.
FFMixed call(uint32_t code, uint32_t value, void* instance = nullptr) {
    FFMixed in;
    in.PointerValue = nullptr;
    in.UIntValue = value;
    return kit::dispatch(code, in, instance);
}

// Used for the codes that take a struct, and to pass null where a struct is expected.
FFMixed callPtr(uint32_t code, const void* p, void* instance = nullptr) {
    return kit::dispatch(code, kit::mixedPointer(p), instance);
}

// Takes the result's first eight bytes as one integer, so a failure must be exactly kFail, with
// nothing set above the low 32 bits.
uint64_t raw(FFMixed m) {
    uint64_t v = 0;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

// Float answers, such as defaults, come back as their bits in the unsigned field.
float asFloat(FFMixed m) {
    float f = 0;
    std::memcpy(&f, &m.UIntValue, sizeof f);
    return f;
}

constexpr uint64_t kFail = 0xFFFFFFFFull;

// Registration is process-wide, so a test that registers another identity leaves it in place for
// later tests; SetUp registers kIdentity again and drops any prototype.
class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        kit::registerPlugin(kIdentity);
        call(kit::kFnDeinitialise, 0);
        gConstructed = 0;
    }
    void TearDown() override { call(kit::kFnDeinitialise, 0); }
};

// The id keeps its first four bytes at offset 8 and the name its first 16 at offset 12, with no
// terminator. The extended info sits 32 bytes into the same record.
TEST_F(Dispatch, RecordHoldsTheIdentityByteForByte) {
    kit::registerPlugin({"ABCDEFG", "A name that is far too long", 0, 2, 1, 3, 4, &countingFactory});
    const auto* rec = static_cast<const unsigned char*>(call(kit::kFnGetInfo, 0).PointerValue);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(std::memcmp(rec + 8, "ABCD", 4), 0);
    EXPECT_EQ(std::memcmp(rec + 12, "A name that is f", 16), 0);
    EXPECT_EQ(call(kit::kFnGetExtendedInfo, 0).PointerValue, rec + 32);

    // The record lives at one address: the pointer read above now shows kIdentity.
    kit::registerPlugin(kIdentity);
    uint32_t u32[2];
    std::memcpy(u32, rec, 8);
    EXPECT_EQ(u32[0], 2u);
    EXPECT_EQ(u32[1], 1u);
    // A 16-byte array zero-pads the name, so the 16-byte compare also checks the padding.
    const char name[16] = "Zi Test Fx";
    EXPECT_EQ(std::memcmp(rec + 12, name, 16), 0) << "name is zero-padded";
    // Each starts at a value other than the one expected, so a field that is never written shows.
    uint32_t type = 99, major = 0, minor = 9, size = 9;
    std::memcpy(&type, rec + 28, 4);
    std::memcpy(&major, rec + 32, 4);
    std::memcpy(&minor, rec + 36, 4);
    std::memcpy(&size, rec + 56, 4);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(major, 1u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(size, 0u);
    const char* description = nullptr;
    // Starts non-null so the test sees the record's null there.
    void* block = reinterpret_cast<void*>(1);
    std::memcpy(&description, rec + 40, 8);
    std::memcpy(&block, rec + 64, 8);
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, "");
    EXPECT_EQ(block, nullptr);
}

// The first parameter question builds the prototype and the second reuses it; after deinitialise,
// InitialiseV2 builds a second one.
TEST_F(Dispatch, PrototypeIsCreatedOnceAndAgainAfterDeinitialise) {
    EXPECT_EQ(raw(call(kit::kFnGetNumParameters, 0)), 12u);  // Gain, Motion_Sens + 10 standard
    EXPECT_EQ(gConstructed, 1);
    EXPECT_EQ(raw(call(kit::kFnGetNumParameters, 0)), 12u);
    EXPECT_EQ(gConstructed, 1);
    EXPECT_EQ(raw(call(kit::kFnDeinitialise, 0)), 0u);
    EXPECT_EQ(raw(call(kit::kFnInitialiseV2, 0)), 0u);
    EXPECT_EQ(gConstructed, 2);
}

// Once the factory fails, InitialiseV2, the parameter questions and InstantiateGL with a valid 64
// by 64 viewport all fail.
TEST_F(Dispatch, FailingFactoryFailsParameterQuestions) {
    kit::registerPlugin({"ZTFX", "Zi Test Fx", 0, 2, 1, 1, 0, &failingFactory});
    EXPECT_EQ(raw(call(kit::kFnInitialiseV2, 0)), kFail);
    EXPECT_EQ(raw(call(kit::kFnGetNumParameters, 0)), kFail);
    EXPECT_EQ(call(kit::kFnGetParameterName, 0).PointerValue, nullptr);
    kit::ViewportStruct vp{0, 0, 64, 64};
    EXPECT_EQ(raw(callPtr(kit::kFnInstantiateGL, &vp)), kFail);
}

struct CodeCase {
    uint32_t code;
    uint32_t input;
    uint64_t expected;
};

// Deriving from Dispatch gives every table case the same registration and clean-up.
class PlainCodes : public Dispatch, public testing::WithParamInterface<CodeCase> {};

TEST_P(PlainCodes, AnswerAsPromised) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(raw(call(c.code, c.input)), c.expected) << "code " << c.code << " input " << c.input;
}

// Parameter indices run 0 to 11, so index 12 fails. Parameter 5 has 12 elements, parameter 0 has
// none, and index 99 fails.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainCodes,
    testing::Values(CodeCase{kit::kFnGetPluginCaps, kit::kCapSetTime, 1}, CodeCase{kit::kFnGetPluginCaps, 10, 1},
                    CodeCase{kit::kFnGetPluginCaps, 11, 1}, CodeCase{kit::kFnGetPluginCaps, 16, 0},
                    CodeCase{kit::kFnGetPluginCaps, 0, 0}, CodeCase{kit::kFnGetPluginCaps, 12345, 0},
                    CodeCase{kit::kFnEnablePluginCap, 16, kFail}, CodeCase{kit::kFnEnablePluginCap, 5, kFail},
                    CodeCase{kit::kFnGetInputStatus, 0, 1}, CodeCase{kit::kFnGetInputStatus, 1, kFail},
                    CodeCase{kit::kFnGetParameterType, 0, 10}, CodeCase{kit::kFnGetParameterType, 5, 11},
                    CodeCase{kit::kFnGetParameterType, 12, kFail}, CodeCase{kit::kFnGetParameterUsage, 0, 0},
                    CodeCase{kit::kFnGetPluginShortName, 0, 0}, CodeCase{kit::kFnGetNumFileExtensions, 0, 0},
                    CodeCase{kit::kFnGetNumElementSeparators, 0, 0}, CodeCase{kit::kFnGetNumElements, 5, 12},
                    CodeCase{kit::kFnGetNumElements, 0, 0}, CodeCase{kit::kFnGetNumElements, 99, kFail},
                    CodeCase{kit::kFnGetParamVisibility, 3, 1}, CodeCase{kit::kFnGetParameterDefault, 99, kFail},
                    // Retired 1.x codes, the unused range and anything unknown.
                    CodeCase{1, 0, kFail}, CodeCase{3, 0, kFail}, CodeCase{11, 0, kFail}, CodeCase{12, 0, kFail},
                    CodeCase{14, 0, kFail}, CodeCase{24, 0, kFail}, CodeCase{30, 0, kFail}, CodeCase{52, 0, kFail},
                    CodeCase{0xFFFFFFFFu, 0, kFail}),
    [](const testing::TestParamInfo<CodeCase>& param) {
        // Builds names such as "code1_input0", using only characters gtest accepts in test names.
        return "code" + std::to_string(param.param.code) + "_input" + std::to_string(param.param.input);
    });

// Checks metadata: an index past the last parameter gives a null name, while a range request for
// index 500 still succeeds, with 0 to 1.
TEST_F(Dispatch, NamesDefaultsRangesAndElements) {
    EXPECT_STREQ(static_cast<const char*>(call(kit::kFnGetParameterName, 0).PointerValue), "Gain");
    EXPECT_STREQ(static_cast<const char*>(call(kit::kFnGetParameterName, 2).PointerValue), "Debris")
        << "no motion parameters and no Studio_3D for this effect";
    EXPECT_EQ(call(kit::kFnGetParameterName, 12).PointerValue, nullptr);
    EXPECT_FLOAT_EQ(asFloat(call(kit::kFnGetParameterDefault, 0)), 1.0f);
    EXPECT_FLOAT_EQ(asFloat(call(kit::kFnGetParameterDefault, 8)), 1.0f) << "Scope defaults to Person";

    // Min and max start at -5, so the test can see that both are written.
    kit::RangeStruct r{0, -5, -5};
    EXPECT_EQ(raw(callPtr(kit::kFnGetRange, &r)), 0u);
    EXPECT_FLOAT_EQ(r.min, 0.0f);
    EXPECT_FLOAT_EQ(r.max, 2.0f);
    r = {500, -5, -5};
    EXPECT_EQ(raw(callPtr(kit::kFnGetRange, &r)), 0u);
    EXPECT_FLOAT_EQ(r.min, 0.0f);
    EXPECT_FLOAT_EQ(r.max, 1.0f);
    EXPECT_EQ(raw(callPtr(kit::kFnGetRange, nullptr)), kFail);

    // Element 11 of parameter 5 is the last of its 12; element 12 is one past the end.
    kit::ElementStruct e{5, 11};
    EXPECT_STREQ(static_cast<const char*>(callPtr(kit::kFnGetElementName, &e).PointerValue), "Digital");
    EXPECT_FLOAT_EQ(asFloat(callPtr(kit::kFnGetElementDefault, &e)), 11.0f);
    e = {5, 12};
    EXPECT_EQ(callPtr(kit::kFnGetElementName, &e).PointerValue, nullptr);
    EXPECT_EQ(raw(callPtr(kit::kFnGetElementDefault, &e)), kFail);
    EXPECT_EQ(callPtr(kit::kFnGetElementName, nullptr).PointerValue, nullptr);

    // Filled with 'x' so that any byte the call writes shows.
    char buf[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    kit::StringStruct group{0, buf, sizeof buf};
    EXPECT_EQ(raw(callPtr(kit::kFnGetParameterGroup, &group)), 0u);
    EXPECT_EQ(buf[0], 'x') << "empty group writes nothing";
    group.index = 40;
    EXPECT_EQ(raw(callPtr(kit::kFnGetParameterGroup, &group)), kFail);

    // Width and height start at 7, so the failed call is seen to zero them.
    kit::ThumbnailStruct thumb{7, 7, nullptr};
    EXPECT_EQ(raw(callPtr(kit::kFnGetThumbnail, &thumb)), kFail);
    EXPECT_EQ(thumb.width, 0u);
    EXPECT_EQ(thumb.height, 0u);
}

// Each listed code fails with a null instance and with an object the host never created. The
// counter staying at zero shows that none of these calls, nor the null viewport, built anything.
TEST_F(Dispatch, InstanceCodesFailWithoutALiveInstance) {
    testfx::TestFx stranger;  // not created through the host: never a valid instance id
    for (void* instance : {static_cast<void*>(nullptr), static_cast<void*>(&stranger)}) {
        for (uint32_t code : {7u, 8u, 9u, 17u, 19u, 20u, 21u, 22u, 23u, 37u, 38u, 39u, 40u, 46u, 51u}) {
            // A valid pointer argument, so each failure comes from the instance and not from a
            // null input.
            double t = 1.0;
            EXPECT_EQ(raw(callPtr(code, &t, instance)), kFail) << "code " << code;
        }
    }
    EXPECT_EQ(raw(callPtr(kit::kFnInstantiateGL, nullptr)), kFail);
    EXPECT_EQ(gConstructed, 0) << "a null viewport constructs nothing";
}

}  // namespace
