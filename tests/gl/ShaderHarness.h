// Evaluates shader-library functions on the GPU: a test main() behind the kit prelude, the safe-math block
// and the rewritten library writes its results into an RGBA32F target that is read back.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kit/GL.h"
#include "kit/Param.h"

namespace testgl {

using Vec4 = std::array<float, 4>;

// The process-wide hidden 4.1 core context, made current; false when none can be made (no display).
bool ensureContext();

// GL tests need a context: without one they fail rather than pass unseen.
#define ZI_REQUIRE_GL() ASSERT_TRUE(::testgl::ensureContext()) << "no OpenGL 4.1 core context (is DISPLAY set?)"

// Parameter uniforms for the prelude: the Dadiri list (eight own, fifteen standard), all defaults.
std::vector<kit::Param> dadiriParamList();

// An RGBA32F texture from rows of vec4, bottom row first. Clamp to edge.
class FloatTexture {
public:
    FloatTexture(int width, int height, const std::vector<Vec4>& texels, bool linear = false);
    ~FloatTexture();
    FloatTexture(const FloatTexture&) = delete;
    FloatTexture& operator=(const FloatTexture&) = delete;
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

class ShaderHarness {
public:
    explicit ShaderHarness(std::vector<kit::Param> params = dadiriParamList());
    ~ShaderHarness();
    ShaderHarness(const ShaderHarness&) = delete;
    ShaderHarness& operator=(const ShaderHarness&) = delete;

    // Compiles prelude + `source`; false with log() holding the compiler or linker message.
    bool buildRaw(const std::string& source);
    // Compiles prelude + safe-math block + guarded rewrite of (library + testMain).
    bool buildWithLibrary(const std::string& testMain);
    const std::string& log() const { return log_; }
    GLuint program() const { return program_; }

    // Uniform setters on the built program; unknown names are ignored as GL does.
    void set(const char* name, float v);
    void set(const char* name, float x, float y);
    void set(const char* name, float x, float y, float z, float w);
    void setInt(const char* name, int v);
    // Binds `texture` on `unit` and points sampler `name` at it; kept until the harness is destroyed.
    void bindTexture(const char* name, int unit, GLuint texture);

    // Draws the screen quad into a width x height RGBA32F target and reads it back, bottom row first.
    // Sets resolution to the target size unless a test set it since the last build.
    std::vector<Vec4> run(int width, int height = 1);

private:
    std::vector<kit::Param> params_;
    std::string log_;
    GLuint program_ = 0;
    bool resolutionSet_ = false;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::vector<std::pair<int, GLuint>> bound_;
};

// One row of a table test: a GLSL expression (float, vec2, vec3 or vec4; missing components read 0) and the
// expected vec4 within an absolute tolerance.
struct Case {
    std::string expr;
    Vec4 expected;
    float tol = 1e-5f;
};

// Builds the table's main() behind the library, draws one pixel per case and compares. `prepare` runs after
// the build (set uniforms, bind textures). Failures name the expression.
void expectCases(ShaderHarness& h, const std::vector<Case>& cases, const std::string& declarations = "",
                 const std::function<void(ShaderHarness&)>& prepare = nullptr);
// Compares already drawn results with a table.
void expectResults(const std::vector<Vec4>& got, const std::vector<Case>& cases);

// A test main() that writes case i (fragment column i) as a vec4: float, vec2 and vec3 results are padded
// with zeros. Each expression may use the library and the prelude's uniforms.
std::string tableMain(const std::vector<std::string>& expressions, const std::string& declarations = "");

}  // namespace testgl
