// The safe-math block on the GPU: the guarded functions at their domain edges. Arguments go through the
// uniform z (always 0) so that the values are computed at run time, not folded by the compiler.
#include <gtest/gtest.h>

#include "tests/gl/ShaderHarness.h"

namespace {

using testgl::Case;

// Expected value for the atan cases: fxAtan(z, z - 1.0) is the angle of (-1, 0), which is π, and
// fxAtan(z + 1.0, z) is π/2.
constexpr float kPi = 3.14159265f;

// Each Case gives a GLSL expression, its expected result padded with zeros to four components, and
// sometimes a tolerance. The expected values show the guards: a negative base or square-root
// argument gives 0, log of 0 or of -5 gives -69.0776 = ln(1e-30), log2 of 0 gives -99.6578 =
// log2(1e-30), and 0 to the power -1 gives 1e30, while 0 to the power -2 still overflows to
// infinity.
TEST(SafeMath, Values) {
    ZI_REQUIRE_GL();
    testgl::ShaderHarness h;
    // Equal smoothstep edges act as a step, 0 below the edge and 1 at it. Reversed edges run
    // downwards: for (1, 0, 0.25), t = (0.25 - 1) / (0 - 1) = 0.75 and 0.75² · (3 - 1.5) =
    // 0.84375. A zero vec3 normalizes to (0, 0, 1), while zero vec2 and vec4 give zeros.
    const std::vector<Case> cases = {
        {"fxPow(z - 2.0, 2.0)", {0, 0, 0, 0}, 1e-6f},
        {"fxPow(z, z)", {1, 0, 0, 0}},
        {"fxPow(z, z - 1.0)", {1e30f, 0, 0, 0}, 1e26f},
        {"float(isinf(fxPow(z, z - 2.0)))", {1, 0, 0, 0}},  // overflow is not guarded
        {"fxPow(vec2(z - 2.0, 4.0), vec2(2.0, 0.5))", {0, 2, 0, 0}, 1e-5f},
        {"fxPow(vec3(z - 1.0, 2.0, 9.0), vec3(3.0, 3.0, 0.5))", {0, 8, 3, 0}, 1e-4f},
        {"fxPow(vec4(z - 1.0, 2.0, 3.0, z), vec4(2.0, 2.0, 2.0, 0.0))", {0, 4, 9, 1}, 1e-4f},
        {"fxSqrt(z - 4.0)", {0, 0, 0, 0}},
        {"fxSqrt(vec2(z - 4.0, 4.0))", {0, 2, 0, 0}},
        {"fxSqrt(vec3(z - 4.0, 4.0, 9.0))", {0, 2, 3, 0}},
        {"fxSqrt(vec4(z - 4.0, 4.0, 9.0, 16.0))", {0, 2, 3, 4}},
        {"fxLog(z)", {-69.0776f, 0, 0, 0}, 1e-3f},
        {"fxLog2(z)", {-99.6578f, 0, 0, 0}, 1e-3f},
        {"fxLog(vec3(z, 1.0, z - 5.0))", {-69.0776f, 0, -69.0776f, 0}, 1e-3f},
        {"fxLog2(vec3(z, 1.0, 8.0))", {-99.6578f, 0, 3, 0}, 1e-3f},
        {"fxAtan(z, z)", {0, 0, 0, 0}},
        {"fxAtan(z + 1e-21, z - 1e-21)", {0, 0, 0, 0}},
        {"fxAtan(z, z - 1.0)", {kPi, 0, 0, 0}, 1e-5f},
        {"fxAtan(z + 1.0, z)", {kPi / 2, 0, 0, 0}, 1e-5f},
        {"fxAtan(z + 1.0)", {kPi / 4, 0, 0, 0}, 1e-5f},
        {"fxNormalize(vec3(z))", {0, 0, 1, 0}},
        {"fxNormalize(vec2(z))", {0, 0, 0, 0}},
        {"fxNormalize(vec4(z))", {0, 0, 0, 0}},
        {"fxNormalize(vec2(z + 3.0, 4.0))", {0.6f, 0.8f, 0, 0}},
        {"fxNormalize(vec3(z, 3.0, 4.0))", {0, 0.6f, 0.8f, 0}},
        {"fxNormalize(vec4(z, 0.0, 0.0, 2.0))", {0, 0, 0, 1}},
        {"fxSmoothstep(0.5, 0.5, z + 0.4)", {0, 0, 0, 0}},
        {"fxSmoothstep(0.5, 0.5, z + 0.5)", {1, 0, 0, 0}},
        {"fxSmoothstep(1.0, 0.0, z + 0.25)", {0.84375f, 0, 0, 0}},
        {"fxSmoothstep(0.0, 1.0, z + 2.0)", {1, 0, 0, 0}},
        {"fxSmoothstep(0.0, 1.0, z - 1.0)", {0, 0, 0, 0}},
        {"fxSmoothstep(0.0, 1.0, vec2(z + 0.25, 0.5))", {0.15625f, 0.5f, 0, 0}},
        {"fxSmoothstep(0.0, 1.0, vec3(z - 1.0, 0.25, 2.0))", {0, 0.15625f, 1, 0}},
        {"fxSmoothstep(0.0, 1.0, vec4(z - 1.0, 0.25, 0.5, 2.0))", {0, 0.15625f, 0.5f, 1}},
        {"fxSmoothstep(vec2(0.0, 0.5), vec2(1.0, 0.5), vec2(z + 0.5, 0.4))", {0.5f, 0, 0, 0}},
        {"fxSmoothstep(vec3(0.0, 0.5, 1.0), vec3(1.0, 0.5, 0.0), vec3(z + 0.5, 0.5, 0.25))", {0.5f, 1, 0.84375f, 0}},
        {"fxSmoothstep(vec4(0.0), vec4(1.0, 2.0, 4.0, 0.0), vec4(z + 1.0))", {1, 0.5f, 0.15625f, 1}},
    };
    // The setter gives z the value 0, so an argument such as z - 4.0 becomes -4 only when the
    // shader runs.
    testgl::expectCases(h, cases, "uniform float z;\n", [](testgl::ShaderHarness& s) { s.set("z", 0.0f); });
}

// The rewrite turns plain built-in calls in library and test code into the guarded forms.
TEST(SafeMath, RewrittenBuiltinsAreGuarded) {
    ZI_REQUIRE_GL();
    testgl::ShaderHarness h;
    // These are the same edge cases written with the plain built-in names; inversesqrt(4) = 0.5
    // checks that an ordinary argument still gives the ordinary result.
    const std::vector<Case> cases = {
        {"pow(z - 2.0, 2.0)", {0, 0, 0, 0}, 1e-6f},
        {"sqrt(z - 4.0)", {0, 0, 0, 0}},
        {"normalize(vec3(z))", {0, 0, 1, 0}},
        {"atan(z, z)", {0, 0, 0, 0}},
        {"log2(z)", {-99.6578f, 0, 0, 0}, 1e-3f},
        {"smoothstep(0.5, 0.5, z + 0.5)", {1, 0, 0, 0}},
        {"inversesqrt(z + 4.0)", {0.5f, 0, 0, 0}},
    };
    testgl::expectCases(h, cases, "uniform float z;\n", [](testgl::ShaderHarness& s) { s.set("z", 0.0f); });
}

}  // namespace
