// The annotations of a one-file effect: what a correct file declares, and every line the reader refuses with
// its line number and what it expected.
#include <gtest/gtest.h>

#include <string>

#include "framework/EffectAnnotations.h"
#include "framework/EffectComposition.h"

using framework::AnnotatedParam;
using framework::EffectDescription;
using framework::readAnnotations;

namespace {

const char* const kFull = R"(// A test effect.
//@ id TKAL
//@ name "Test Kaleido"
//@ version 2.3
   //@ param Segments int 2..16 = 6
//@ param Palette option Red Alert | Cyber | Toxic = Cyber
//@ param Mirror switch = on
//@ param Spin -1..1 = 0.25
//@ STUDIO3D off
//@ debris sand dust
//@ mask frame
//@ inertia off
//@ default Inertia = 0
//@ default Scope = Person
//@ pre scale 0.25 size 64x32
//@ state iterations 2
//@ history depth 3 interval 0.2
//@ phase SpinPhase = Spin period 6.5
void main() { fragColor = vec4(0.0); }
)";

// Params keep their order of declaration. An option's default is the index of its label: Cyber is
// 1. A switch's "on" is 1.
TEST(EffectAnnotations, ReadsEveryForm) {
    const framework::AnnotationResult r = readAnnotations(kFull);
    ASSERT_TRUE(r.ok()) << r.errors[0].line << ": " << r.errors[0].message;
    const EffectDescription& d = r.description;
    EXPECT_EQ(d.id, "TKAL");
    EXPECT_EQ(d.name, "Test Kaleido");
    EXPECT_EQ(d.versionMajor, 2);
    EXPECT_EQ(d.versionMinor, 3);
    ASSERT_EQ(d.params.size(), 4u);
    EXPECT_EQ(d.params[0].kind, AnnotatedParam::Kind::Integer);
    EXPECT_EQ(d.params[0].line, 5);
    EXPECT_FLOAT_EQ(d.params[0].minimum, 2.0f);
    EXPECT_FLOAT_EQ(d.params[0].maximum, 16.0f);
    EXPECT_FLOAT_EQ(d.params[0].defaultValue, 6.0f);
    EXPECT_EQ(d.params[1].labels, (std::vector<std::string>{"Red Alert", "Cyber", "Toxic"}));
    EXPECT_FLOAT_EQ(d.params[1].defaultValue, 1.0f);
    EXPECT_EQ(d.params[2].kind, AnnotatedParam::Kind::Switch);
    EXPECT_FLOAT_EQ(d.params[2].defaultValue, 1.0f);
    EXPECT_FLOAT_EQ(d.params[3].minimum, -1.0f);
    EXPECT_FALSE(d.offer3D);
    // Sand Dust is the ninth preset in the material table, so its index is 8.
    EXPECT_EQ(d.autoDebrisMaterial, 8);
    // Frame is the third of person, luma and frame, so it is 2.
    EXPECT_EQ(d.maskDefaults, 2);
    EXPECT_EQ(d.inertia, EffectDescription::Inertia::Off);
    ASSERT_EQ(d.standardDefaults.size(), 2u);
    // Standard defaults keep the order they were written in: the second is Scope = Person, which
    // is 1.
    EXPECT_FLOAT_EQ(d.standardDefaults[1].value, 1.0f);
    EXPECT_TRUE(d.pre);
    EXPECT_FLOAT_EQ(d.preScale, 0.25f);
    EXPECT_EQ(d.preWidth, 64);
    EXPECT_EQ(d.preHeight, 32);
    EXPECT_TRUE(d.state);
    EXPECT_EQ(d.stateIterations, 2);
    EXPECT_EQ(d.historyDepth, 3);
    EXPECT_FLOAT_EQ(d.historyInterval, 0.2f);
    ASSERT_EQ(d.phases.size(), 1u);
    // The phase records the name of its speed parameter, not its value.
    EXPECT_EQ(d.phases[0].speed, "Spin");
    EXPECT_DOUBLE_EQ(d.phases[0].period, 6.5);
}

// Each bad line follows "// first" and a blank line, so the reported line must be 3: blank lines
// are counted. Each bad line gives exactly one error, and its message must contain the fragment.
TEST(EffectAnnotations, RefusesWithLineAndExpectation) {
    struct Case {
        const char* line;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {"//@ idd VPST", "unknown annotation 'idd': expected one of id, name"},
        {"//@ id VPS", "four printable characters"},
        {"//@ name A name far too long for hosts", "1 to 16 printable"},
        {"//@ version 1", "major.minor"},
        {"//@ param Levels 2..8", "expected <min>..<max> = <default>"},
        {"//@ param Levels 8..2 = 4", "expected <min>..<max>"},
        {"//@ param Levels 2..8 = 9", "the default 9 is outside 2..8"},
        {"//@ param Count int 1..4 = 2.5", "whole numbers"},
        {"//@ param Ink option Navy = Navy", "two or more labels"},
        {"//@ param Ink option Navy | Neon = Red", "'Red' is not one of its labels"},
        {"//@ param Flip switch = maybe", "'= on' or '= off'"},
        {"//@ param 3D 0..1 = 0", "expected a name"},
        {"//@ param time 0..1 = 0", "the name is the framework's"},
        {"//@ param Inertia 0..1 = 0", "a standard parameter of that name exists"},
        {"//@ studio3d yes", "studio3d on or studio3d off"},
        {"//@ debris Leaf", "one of Fragment, Solid"},
        {"//@ mask alpha", "person, luma or frame"},
        {"//@ default Inertia = 3", "a number from 0"},
        {"//@ default Scope = Somewhere", "not one of its labels"},
        {"//@ default Bogus = 1", "<standard parameter> = <value>"},
        {"//@ pre scale 2", "pre [scale 0.05..1]"},
        {"//@ state iterations 0", "state [scale"},
        {"//@ history scale 0.5", "depth 1..4"},
        {"//@ phase Spin = Nothing", "no parameter 'Nothing'"},
        {"//@ phase Spin Speed", "<uniform> = <speed parameter>"},
    };
    for (const Case& c : cases) {
        const framework::AnnotationResult r = readAnnotations(std::string("// first\n\n") + c.line + "\nvoid main() {}\n");
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_EQ(r.errors[0].line, 3) << c.line;
        EXPECT_NE(r.errors[0].message.find(c.expected), std::string::npos) << c.line << " -> " << r.errors[0].message;
    }
    // Names taken twice, and a phase of an option.
    const auto twice = readAnnotations("//@ param A 0..1 = 0\n//@ param A 0..1 = 0\n//@ param O option x | y\n//@ phase P = O\n");
    ASSERT_EQ(twice.errors.size(), 2u);
    EXPECT_NE(twice.errors[0].message.find("declared twice (first on line 1)"), std::string::npos);
    EXPECT_EQ(twice.errors[1].line, 4);
}

// What the set-up makes of the annotations: the standard defaults, the inertia switch over the words rule,
// whole numbers and switches as the shader reads them, the phase's uniform and the memory passes.
TEST(EffectAnnotations, ComposedEffectFollowsTheAnnotations) {
    const auto r = readAnnotations(kFull);
    ASSERT_TRUE(r.ok());
    const framework::ComposedEffect c = framework::composeAnnotated(r.description, kFull);
    // Gives null for a name the composed effect lacks, as Studio_3D must be after "STUDIO3D off".
    auto find = [&](const std::string& n) -> const kit::Param* {
        for (const kit::Param& p : c.params)
            if (p.name() == n) return &p;
        return nullptr;
    };
    // The Inertia default of 0 comes from the "default Inertia = 0" line.
    ASSERT_NE(find("Inertia"), nullptr);
    EXPECT_FLOAT_EQ(find("Inertia")->defaultValue(), 0.0f);
    EXPECT_FLOAT_EQ(find("Scope")->defaultValue(), 1.0f);  // over the "frame" mask default
    EXPECT_EQ(find("Studio_3D"), nullptr);
    // A switch gets the labels Off and On.
    EXPECT_EQ(find("Mirror")->labels(), (std::vector<std::string>{"Off", "On"}));
    // Turned off by "inertia off".
    EXPECT_FALSE(c.features.genericInertia);
    EXPECT_EQ(c.features.autoDebrisMaterial, 8);
    EXPECT_TRUE(c.features.pre.enabled);
    EXPECT_EQ(c.features.pre.fixedWidth, 64);
    EXPECT_EQ(c.features.state.iterations, 2);
    EXPECT_EQ(c.features.history.depth, 3);
    // The full, pre and state sources all get the same prelude. The int param is rounded and
    // clamped to 2..16, and the switch becomes 0 or 1. The phase uniform is declared before a
    // #line that restarts numbering at 100001 in source string 1, so the effect's own text
    // follows.
    for (const std::string* src : {&c.sources.full, &c.sources.pre, &c.sources.state}) {
        EXPECT_NE(src->find("#define Segments clamp(floor(Segments + 0.5), 2.0, 16.0)\n"), std::string::npos);
        EXPECT_NE(src->find("#define Mirror (Mirror > 0.5 ? 1.0 : 0.0)\n"), std::string::npos);
        EXPECT_NE(src->find("uniform float SpinPhase;\n\n#line 100001 1\n// A test effect."), std::string::npos);
    }

    // Said on, the generic inertia stays on in a text that names the body's velocity; not said, the words rule.
    const std::string words = "//@ id ABCD\n//@ name W\n// bodyVel\nvoid main() {}\n";
    // Not said: the words rule turns generic inertia off for this text, which names bodyVel.
    EXPECT_FALSE(framework::composeAnnotated(readAnnotations(words).description, words).features.genericInertia);
    const std::string on = "//@ inertia on\n" + words;
    // "inertia on" keeps it on for the same text.
    EXPECT_TRUE(framework::composeAnnotated(readAnnotations(on).description, on).features.genericInertia);
}

TEST(EffectAnnotations, CompilerLogNamesTheEffectsFile) {
    // By the line number alone: a driver may name the effect's lines with source string 0.
    const std::string log = "0:31(12): error: `clmap' undeclared\n1:100009(3): warning: x\nERROR: 2:200004: 'y' : z\n"
                            "0:100005(19): error: no function\n";
    EXPECT_EQ(framework::mapCompilerLog(log, "poster.glsl"),
              "(framework library):31(12): error: `clmap' undeclared\nposter.glsl:9(3): warning: x\n"
              "ERROR: (framework wrapper main):4: 'y' : z\nposter.glsl:5(19): error: no function\n");
}

}  // namespace
