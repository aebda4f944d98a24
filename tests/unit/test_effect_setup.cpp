/*
 * Tests how framework::ZIRora's setupEffect lays out an effect's parameters and sets its switches,
 * with no GL context. ProbeFx adds its own range parameters from a ProbeConfig and turns on pre,
 * state and history as asked. It then hands the shader text, the 3D offer, the automatic debris
 * material and the mask option to setupEffect. Each test builds a fresh ProbeFx and reads back
 * parameter names, defaults, switches and generated sources. The last test builds and destroys the
 * real Dadiri effect to show that doing so needs no GL.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "effects/dadiri/Dadiri.h"
#include "framework/ZIRora.h"
#include "tests/CaseName.h"

namespace {

// The defaults give an effect with no parameters of its own, Studio_3D offered, both options at 0
// and a shader that only writes a constant colour.
struct ProbeConfig {
    std::vector<std::string> ownParams;
    bool offer3D = true;
    int autoDebris = 0;
    int maskDefaults = 0;
    std::string text = "void main() { fragColor = vec4(1.0); }\n";
    bool enablePre = false, enableState = false;
    int historyDepth = 0;
};

class ProbeFx : public framework::ZIRora {
public:
    // Own parameters are added before setupEffect runs, so in names() they come ahead of
    // everything setupEffect appends, as MotionSensRule's expected lists show.
    explicit ProbeFx(const ProbeConfig& c) {
        for (const std::string& n : c.ownParams) addParam(kit::ParamRange(n, 0.5f, {0.0f, 1.0f}));
        if (c.enablePre) EnablePre();
        if (c.enableState) EnableState();
        if (c.historyDepth > 0) EnableHistory(c.historyDepth);
        setupEffect(c.text, c.offer3D, c.autoDebris, c.maskDefaults);
    }
    // Names come out in parameter index order, which is the order every expectation below compares
    // against.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const kit::Param& p : params()) out.push_back(p.name());
        return out;
    }
};

// The fixed tail that follows the motion block and Studio_3D in every MotionSensRule case;
// test_parameters' Dadiri table ends with the same ten names.
const std::vector<std::string> kAfterMotion = {"Debris", "Collide", "Ground", "Material", "Edge_Smooth", "Inertia",
                                               "Scope", "Mask_Source", "Luma_Key", "Render_Scale"};

// The first argument is taken by value, so the copy is extended and returned and the caller's
// vector is untouched.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct MotionCase {
    const char* what;
    std::vector<std::string> own;
    bool offer3D;
    bool motionAdded;
};

class MotionSensRule : public testing::TestWithParam<MotionCase> {};

// The expected order is own parameters, then the four motion parameters if added, then Studio_3D
// if offered, then the tail. For example, {"Level"} without 3D gives Level, Motion_Mode, Motion,
// Motion_Sens, Motion_Decay, Debris and so on.
TEST_P(MotionSensRule, DecidesMotionParametersAndSwitches) {
    const MotionCase& c = GetParam();
    ProbeConfig cfg;
    cfg.ownParams = c.own;
    cfg.offer3D = c.offer3D;
    ProbeFx fx(cfg);
    std::vector<std::string> expected = c.own;
    if (c.motionAdded) expected = concat(expected, {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"});
    if (c.offer3D) expected.push_back("Studio_3D");
    expected = concat(expected, kAfterMotion);
    EXPECT_EQ(fx.names(), expected) << c.what;
    EXPECT_EQ(fx.motionFieldEnabled(), c.motionAdded) << c.what;
    EXPECT_EQ(fx.motionRevealEnabled(), c.motionAdded) << c.what;
}

// The cases show the motion block, and both motion switches, are dropped only when an own
// parameter is named exactly "Motion_Sens": a longer name or different letter case still gets
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotionSensRule,
    testing::Values(MotionCase{"own Motion_Sens: Studio_3D comes first", {"Level", "Motion_Sens"}, true, false},
                    MotionCase{"own Motion_Sens, no 3D", {"Motion_Sens"}, false, false},
                    MotionCase{"prefix only does not count", {"Motion_Sens2"}, true, true},
                    MotionCase{"letter case counts", {"motion_sens"}, true, true},
                    MotionCase{"no 3D offered shifts everything up", {"Level"}, false, true},
                    MotionCase{"no own parameters", {}, true, true}),
    testnames::ByWhat());

struct MaskCase {
    int k;
    float scope, source;
};

class MaskDefaults : public testing::TestWithParam<MaskCase> {};

// In the table, option 1 gives Scope and Mask_Source both defaulting to 1 and option 2 gives both
// 0. Any other value, 7 and -1 included, behaves like 0: Scope 1, Mask_Source 0.
TEST_P(MaskDefaults, GiveScopeAndSourceDefaults) {
    ProbeConfig cfg;
    cfg.maskDefaults = GetParam().k;
    ProbeFx fx(cfg);
    EXPECT_EQ(fx.param(fx.findParamIndex("Scope"))->defaultValue(), GetParam().scope);
    EXPECT_EQ(fx.param(fx.findParamIndex("Mask_Source"))->defaultValue(), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(Table, MaskDefaults,
                         testing::Values(MaskCase{0, 1, 0}, MaskCase{1, 1, 1}, MaskCase{2, 0, 0}, MaskCase{7, 1, 0},
                                         MaskCase{-1, 1, 0}),
                         [](const testing::TestParamInfo<MaskCase>& param) {
                             return "option_" + testnames::caseName(std::to_string(param.param.k));
                         });

// Values above 9 are stored as 9 and values below 0 as 0; values in between, such as 4, stay as
// given.
TEST(EffectSetup, AutomaticDebrisMaterialIsClamped) {
    for (auto [given, stored] : {std::pair{12, 9}, std::pair{-3, 0}, std::pair{4, 4}}) {
        ProbeConfig cfg;
        cfg.autoDebris = given;
        EXPECT_EQ(ProbeFx(cfg).autoDebrisMaterial(), stored) << given;
    }
}

// The cases show generic inertia turned off when the text contains lowercase "inertia" or calls
// bodyVelP. "Inertia" with a capital, even inside a comment, leaves it on.
TEST(EffectSetup, GenericInertiaFollowsTheText) {
    struct {
        const char* text;
        bool generic;
    } cases[] = {
        {"void main() { fragColor = vec4(1.0); }", true},
        {"// rides the inertia itself\nvoid main() { fragColor = vec4(1.0); }", false},
        {"void main() { vec2 v = bodyVelP(vec2(0.0)); fragColor = vec4(v, 0.0, 1.0); }", false},
        {"void main() { fragColor = vec4(1.0); } // Inertia in capitals is a parameter name", true},
    };
    for (const auto& c : cases) {
        ProbeConfig cfg;
        cfg.text = c.text;
        EXPECT_EQ(ProbeFx(cfg).genericInertiaEnabled(), c.generic) << c.text;
    }
}

// Pre and state sources stay empty unless enabled. When enabled, each gets its define, and a
// requested history depth of 9 reads back as 4.
TEST(EffectSetup, MemorySourcesOnlyWhenEnabled) {
    ProbeConfig none;
    ProbeFx plain(none);
    EXPECT_TRUE(plain.sources().pre.empty());
    EXPECT_TRUE(plain.sources().state.empty());

    ProbeConfig both;
    both.text = "vec4 fxPre(vec2 uv) { return vec4(uv, 0.0, 1.0); }\n"
                "vec4 fxState(vec2 uv) { return vec4(uv, 0.0, 1.0); }\n"
                "void main() { fragColor = vec4(1.0); }\n";
    both.enablePre = true;
    both.enableState = true;
    both.historyDepth = 9;
    ProbeFx memory(both);
    EXPECT_TRUE(memory.preEnabled());
    EXPECT_TRUE(memory.stateEnabled());
    EXPECT_EQ(memory.historyDepth(), 4);
    EXPECT_NE(memory.sources().pre.find("#define FX_PRE 1"), std::string::npos);
    EXPECT_NE(memory.sources().state.find("#define FX_STATE 1"), std::string::npos);
}

// Without a context GLEW's entry points are null: any GL call from construction or destruction
// of the prototype-style object would crash here.
TEST(EffectSetup, PrototypeLifeMakesNoGLCall) {
    ASSERT_EQ(glCreateProgram, nullptr);
    ASSERT_EQ(glGenFramebuffers, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Built and deleted three times over, so a GL call in either constructor or destructor
        // would crash on the null entry points asserted above; 23 is the length of the Dadiri
        // table in test_parameters.
        auto* fx = new dadiri::Dadiri();
        EXPECT_EQ(fx->paramCount(), 23u);
        delete fx;
    }
}

}  // namespace
