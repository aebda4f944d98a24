// The prototype instance: parameter questions without an instance, as the first call of a process and
// again after the host de-initialises the plug-in (code 2).
#include "tests/e2e/E2E.h"

namespace {

using host::bits;

void expectParameterQuestionsWork(const host::PluginLibrary& lib) {
    EXPECT_EQ(bits(lib.call(kit::kFnGetNumParameters)), 23u);
    EXPECT_EQ(lib.paramName(0).value_or("<null>"), "Palette");
    EXPECT_EQ(lib.paramName(22).value_or("<null>"), "Render_Scale");
    EXPECT_FLOAT_EQ(lib.paramDefault(2).value_or(-1.0f), 0.5f);
    EXPECT_EQ(lib.paramType(3).value_or(0), kit::kParamTypeStandard);
}

// Started by Prototype.ParameterCountAsTheFirstCall.
TEST(PrototypeChild, ParameterCountFirst) {
    ZI_CHILD_ONLY();
    host::PluginLibrary lib;
    ASSERT_TRUE(lib.load(ZI_PLUGIN_PATH)) << lib.error();
    // The very first call of the process: creates the prototype and answers from it.
    EXPECT_EQ(bits(lib.call(kit::kFnGetNumParameters)), 23u);
    // A second question is answered by the same prototype.
    EXPECT_EQ(bits(lib.call(kit::kFnGetNumParameters)), 23u);
    expectParameterQuestionsWork(lib);
}

TEST(Prototype, ParameterCountAsTheFirstCall) {
    ZI_EXPECT_CHILD_PASSES("PrototypeChild.ParameterCountFirst", {});
}

// Started by Prototype.ParameterNameAsTheFirstCall: any parameter question creates the prototype.
TEST(PrototypeChild, ParameterNameFirst) {
    ZI_CHILD_ONLY();
    host::PluginLibrary lib;
    ASSERT_TRUE(lib.load(ZI_PLUGIN_PATH)) << lib.error();
    EXPECT_EQ(lib.paramName(7).value_or("<null>"), "Scanlines");
    expectParameterQuestionsWork(lib);
}

TEST(Prototype, ParameterNameAsTheFirstCall) {
    ZI_EXPECT_CHILD_PASSES("PrototypeChild.ParameterNameFirst", {});
}

TEST(Prototype, QuestionsWorkAgainAfterDeinitialise) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    expectParameterQuestionsWork(*lib);
    EXPECT_EQ(bits(lib->call(kit::kFnDeinitialise)), kit::kFFSuccess);
    // The next parameter question creates a new prototype.
    expectParameterQuestionsWork(*lib);
    EXPECT_EQ(bits(lib->call(kit::kFnDeinitialise)), kit::kFFSuccess);
    // Code 2 with no prototype left, then the first question is a default value.
    EXPECT_EQ(bits(lib->call(kit::kFnDeinitialise)), kit::kFFSuccess);
    EXPECT_FLOAT_EQ(lib->paramDefault(7).value_or(-1.0f), 0.4f);
    expectParameterQuestionsWork(*lib);
}

TEST(Prototype, InitialiseCreatesItAndIsRepeatable) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(bits(lib->call(kit::kFnDeinitialise)), kit::kFFSuccess);
    EXPECT_EQ(bits(lib->call(kit::kFnInitialiseV2)), kit::kFFSuccess);
    EXPECT_EQ(bits(lib->call(kit::kFnInitialiseV2)), kit::kFFSuccess);
    expectParameterQuestionsWork(*lib);
}

using PrototypeGL = e2e::GLTest;

// De-initialising the prototype leaves live instances alone.
TEST_F(PrototypeGL, InstancesOutliveTheDeinitialisedPrototype) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    host::Instance inst = lib->instantiate({0, 0, 64, 48});
    ASSERT_TRUE(inst.valid());
    EXPECT_EQ(bits(lib->call(kit::kFnDeinitialise)), kit::kFFSuccess);
    EXPECT_EQ(inst.setParam("Amount", 0.25f), kit::kFFSuccess);
    EXPECT_FLOAT_EQ(inst.param("Amount").value_or(-1.0f), 0.25f);
    expectParameterQuestionsWork(*lib);
    EXPECT_EQ(inst.deinstantiate(), kit::kFFSuccess);
}

}  // namespace
