/*
 * Runs shader snippets on the GPU for the GL tests. A single hidden GL context is made lazily and
 * shared by the whole process. A harness compiles the kit's vertex shader with the effect prelude
 * plus test source, draws its own full-screen quad into a throwaway RGBA32F target and reads the
 * floats back. The table helpers build a main() that writes one expression per pixel column, so
 * one draw evaluates a whole table of cases. Calls must come in order: ensureContext first (the
 * harness constructor already needs a current context), then build, then the setters and bindings,
 * then run.
 */
#include "tests/gl/ShaderHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/ShaderAssembly.h"
#include "host/GLContext.h"
#include "kit/Effect.h"
#include "shaderlib/ShaderLibrary.h"

namespace testgl {

namespace {

// Made once on the first call. If creation fails the pointer is reset, so every later call returns
// null without trying again.
host::GLContext* context() {
    static std::unique_ptr<host::GLContext> ctx = [] {
        auto c = std::make_unique<host::GLContext>();
        if (!c->create(4, 1)) c.reset();
        return c;
    }();
    return ctx.get();
}

// On success the caller owns `shader` and must delete it. On failure only this stage is deleted
// and zeroed, and `log` gets a stage-prefixed message. The buffer is at least one character so
// data() is usable when the log is empty, and it is cut at the first NUL because the reported
// length counts the terminator.
bool compileStage(GLenum kind, const std::string& source, GLuint& shader, std::string& log) {
    shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::string msg(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(shader, len, nullptr, msg.data());
    msg.resize(msg.find('\0') == std::string::npos ? msg.size() : msg.find('\0'));
    log = (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + msg;
    glDeleteShader(shader);
    shader = 0;
    return false;
}

}  // namespace

// Makes the context current on every call, so a test that switched contexts gets this one back.
bool ensureContext() {
    host::GLContext* c = context();
    if (!c) return false;
    c->makeCurrent();
    return true;
}

std::vector<kit::Param> dadiriParamList() {
    using kit::ParamOption;
    using kit::ParamRange;
    return {
        ParamOption("Palette", {"Red Alert", "Cyber", "Toxic", "Mono", "Sunset"}, 0),
        ParamOption("Background", {"Transparent", "Solid", "Source"}, 0),
        ParamRange("Amount", 0.5f, {0.0f, 1.0f}),
        ParamRange("Rate", 1.0f, {0.0f, 4.0f}),
        ParamRange("Split", 0.5f, {0.0f, 1.0f}),
        ParamRange("Smear", 0.5f, {0.0f, 1.0f}),
        ParamRange("Data", 0.6f, {0.0f, 1.0f}),
        ParamRange("Scanlines", 0.4f, {0.0f, 1.0f}),
        ParamOption("Motion_Mode", {"No Motion", "Motion"}, 0),
        ParamRange("Motion", 1.0f, {0.0f, 1.0f}),
        ParamRange("Motion_Sens", 0.6f, {0.0f, 1.0f}),
        ParamRange("Motion_Decay", 0.92f, {0.0f, 0.99f}),
        ParamRange("Studio_3D", 0.0f, {0.0f, 1.0f}),
        ParamRange("Debris", 0.35f, {0.0f, 1.0f}),
        ParamRange("Collide", 1.0f, {0.0f, 1.0f}),
        ParamRange("Ground", 1.0f, {0.0f, 1.0f}),
        ParamOption("Material",
                    {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                     "Sparks", "Sand Dust", "Digital"},
                    0),
        ParamRange("Edge_Smooth", 0.8f, {0.0f, 1.0f}),
        ParamRange("Inertia", 1.0f, {0.0f, 2.0f}),
        ParamOption("Scope", {"Full Frame", "Person"}, 0),
        ParamOption("Mask_Source", {"Alpha (RodArara)", "Luma Key"}, 0),
        ParamRange("Luma_Key", 0.12f, {0.0f, 1.0f}),
        ParamOption("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0),
    };
}

// `texels` must hold width x height entries, uploaded as given. MAX_LEVEL 0 keeps the texture
// complete with only its base level.
FloatTexture::FloatTexture(int width, int height, const std::vector<Vec4>& texels, bool linear) {
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

FloatTexture::~FloatTexture() {
    if (id_) glDeleteTextures(1, &id_);
}

// Two triangles covering clip space from -1 to 1. Each vertex is x, y, u, v with a stride of four
// floats, and u, v run from 0 to 1.
ShaderHarness::ShaderHarness(std::vector<kit::Param> params) : params_(std::move(params)) {
    // Position at location 0, texture coordinate at location 1, as the kit's screen quad.
    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Unbinds every unit bindTexture used so later tests see none of these textures. The textures
// themselves are not deleted here.
ShaderHarness::~ShaderHarness() {
    for (const auto& b : bound_) {
        glActiveTexture(GL_TEXTURE0 + b.first);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// The old program goes before compiling, so a failed build leaves program_ at 0 and run() returns
// zeros. resolutionSet_ is cleared so run() fills in the target size again.
bool ShaderHarness::buildRaw(const std::string& source) {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    resolutionSet_ = false;
    log_.clear();
    GLuint vs = 0, fs = 0;
    if (!compileStage(GL_VERTEX_SHADER, kit::kEffectVertexShader, vs, log_)) return false;
    // compileStage deleted only the failing fragment stage, so the vertex stage must be freed
    // here.
    if (!compileStage(GL_FRAGMENT_SHADER, kit::effectFragmentPrelude(params_) + source, fs, log_)) {
        glDeleteShader(vs);
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Both shaders can go once linked: the program keeps what it needs.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string msg(static_cast<size_t>(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(prog, len, nullptr, msg.data());
        msg.resize(msg.find('\0') == std::string::npos ? msg.size() : msg.find('\0'));
        log_ = "link: " + msg;
        glDeleteProgram(prog);
        return false;
    }
    program_ = prog;
    glUseProgram(program_);
    // Defaults every draw of the effect program would have: parameters at their defaults, the picture
    // filling the input texture.
    for (const kit::Param& p : params_) set(p.name().c_str(), p.defaultValue());
    set("maxUV", 1.0f, 1.0f);
    set("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
    return true;
}

bool ShaderHarness::buildWithLibrary(const std::string& testMain) {
    // The safe-math block stays outside the rewrite, while library and test main are rewritten
    // together, so the test's own expressions get the same guarded math as the library.
    return buildRaw(shaderlib::safeMathBlock() + framework::guardedMathRewrite(shaderlib::libraryText() + testMain));
}

// Each setter makes the program current first. A name GL does not know gives location -1, and
// glUniform ignores that.
void ShaderHarness::set(const char* name, float v) {
    glUseProgram(program_);
    glUniform1f(glGetUniformLocation(program_, name), v);
}
void ShaderHarness::set(const char* name, float x, float y) {
    // Only this vec2 setter records that a test chose the resolution.
    if (std::string(name) == "resolution") resolutionSet_ = true;
    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, name), x, y);
}
void ShaderHarness::set(const char* name, float x, float y, float z, float w) {
    glUseProgram(program_);
    glUniform4f(glGetUniformLocation(program_, name), x, y, z, w);
}
void ShaderHarness::setInt(const char* name, int v) {
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, name), v);
}

// bound_ keeps every call, duplicates included. run() rebinds them in order, so the last texture
// given for a unit wins.
void ShaderHarness::bindTexture(const char* name, int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    setInt(name, unit);
    bound_.emplace_back(unit, texture);
}

// The result is zero-filled and returned undrawn when no program is built. A fresh target is made
// and destroyed on each call.
std::vector<Vec4> ShaderHarness::run(int width, int height) {
    std::vector<Vec4> out(static_cast<size_t>(width) * height, Vec4{0, 0, 0, 0});
    if (!program_) return out;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glViewport(0, 0, width, height);
    // With blending off the fragment's value lands unchanged, and negatives and values above 1
    // survive in the float target.
    glDisable(GL_BLEND);
    glUseProgram(program_);
    // For example, run(5) sets resolution to (5, 1) unless a test set it since the last build.
    if (!resolutionSet_) glUniform2f(glGetUniformLocation(program_, "resolution"), float(width), float(height));
    // Creating the target used unit 0's binding point: bind the test's textures again.
    for (const auto& b : bound_) {
        glActiveTexture(GL_TEXTURE0 + b.first);
        glBindTexture(GL_TEXTURE_2D, b.second);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    // GL_FRAMEBUFFER bound both draw and read, so this reads the target just drawn.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out.data());
    // Leaves framebuffer 0 bound, not whatever was bound before, and the viewport stays at width x
    // height.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    glUseProgram(0);
    return out;
}

// For expressions "a" and "b" this emits `if (i == 0) r = toV4(a);` then `else if (i == 1) r =
// toV4(b);`. The toV4 overloads pick the padding by the expression's type. gl_FragCoord.x is a
// pixel centre such as 2.5, which int() truncates to column 2, and columns past the last case
// write zeros.
std::string tableMain(const std::vector<std::string>& expressions, const std::string& declarations) {
    std::string s =
        "\nvec4 toV4(float v) { return vec4(v, 0.0, 0.0, 0.0); }\n"
        "vec4 toV4(vec2 v) { return vec4(v, 0.0, 0.0); }\n"
        "vec4 toV4(vec3 v) { return vec4(v, 0.0); }\n"
        "vec4 toV4(vec4 v) { return v; }\n" +
        declarations +
        "\nvoid main()\n{\n"
        "    int i = int(gl_FragCoord.x);\n"
        "    vec4 r = vec4(0.0);\n";
    for (size_t k = 0; k < expressions.size(); ++k)
        s += "    " + std::string(k ? "else " : "") + "if (i == " + std::to_string(k) + ") r = toV4(" +
             expressions[k] + ");\n";
    s += "    fragColor = r;\n}\n";
    return s;
}

// ASSERT_GE returns at once when fewer results than cases came back. A non-finite expected
// component is compared with == and no tolerance.
void expectResults(const std::vector<Vec4>& got, const std::vector<Case>& cases) {
    ASSERT_GE(got.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
        for (int c = 0; c < 4; ++c) {
            const float g = got[k][c], e = cases[k].expected[c];
            const bool ok = std::isfinite(e) ? std::fabs(g - e) <= cases[k].tol : g == e;
            EXPECT_TRUE(ok) << cases[k].expr << " component " << c << ": got " << g << ", expected " << e
                            << " (tolerance " << cases[k].tol << ")";
        }
}

// The draw is one row with one column per case. `prepare` runs after the build because building
// resets every parameter uniform to its default.
void expectCases(ShaderHarness& h, const std::vector<Case>& cases, const std::string& declarations,
                 const std::function<void(ShaderHarness&)>& prepare) {
    std::vector<std::string> exprs;
    for (const Case& c : cases) exprs.push_back(c.expr);
    ASSERT_TRUE(h.buildWithLibrary(tableMain(exprs, declarations))) << h.log();
    if (prepare) prepare(h);
    expectResults(h.run(static_cast<int>(cases.size())), cases);
}

}  // namespace testgl
