// Every vertex shader the plug-in draws with writes all eight clip distances, each positive: a clip plane a
// host leaves enabled removes nothing (a plane the shader does not write would clip at random on some
// GPUs; the software renderer ignores it, so the values are captured by transform feedback instead).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/Effect.h"
#include "tests/gl/PipelineSupport.h"

namespace pipeline {
extern const char* const kPassVertex;
}
namespace debris {
extern const char* const kDebrisTileQuads;
}

namespace {

constexpr int kPlanes = 8;
constexpr int kVertices = 6;  // the screen quad

// The clip distances of the quad's vertices through `vertexSource`; empty when it does not link with them
// captured (it does not write them).
std::vector<float> capturedClipDistances(const char* vertexSource) {
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &vertexSource, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    std::vector<std::string> names;
    for (int i = 0; i < kPlanes; ++i) names.push_back("gl_ClipDistance[" + std::to_string(i) + "]");
    std::vector<const char*> varyings;
    for (const std::string& n : names) varyings.push_back(n.c_str());
    glTransformFeedbackVaryings(program, kPlanes, varyings.data(), GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    std::vector<float> out;
    if (linked == GL_TRUE) {
        GLuint buffer = 0, feedback = 0;
        glGenTransformFeedbacks(1, &feedback);
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, kPlanes * kVertices * sizeof(float), nullptr, GL_STATIC_READ);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
        glUseProgram(program);
        glEnable(GL_RASTERIZER_DISCARD);
        glBeginTransformFeedback(GL_TRIANGLES);
        testpipe::quad().draw();
        glEndTransformFeedback();
        glDisable(GL_RASTERIZER_DISCARD);
        glUseProgram(0);
        out.resize(kPlanes * kVertices);
        glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * sizeof(float)),
                           out.data());
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        glDeleteBuffers(1, &buffer);
        glDeleteTransformFeedbacks(1, &feedback);
    }
    glDeleteProgram(program);
    return out;
}

bool keepsEveryPlane(const std::vector<float>& d) {
    if (d.size() != static_cast<size_t>(kPlanes * kVertices)) return false;
    for (float v : d)
        if (!(v > 0.0f)) return false;
    return true;
}

TEST(ClipDistances, EveryVertexShaderKeepsEveryPlaneOpen) {
    REQUIRE_PIPELINE_GL();
    // The check sees a shader that writes none.
    EXPECT_FALSE(keepsEveryPlane(capturedClipDistances(
        "#version 410 core\nlayout(location = 0) in vec4 p;\nvoid main() { gl_Position = p; }\n")));
    struct Shader {
        const char* what;
        const char* source;
    };
    const Shader shaders[] = {
        {"the effect programs' (kit)", kit::kEffectVertexShader},
        {"the internal passes'", pipeline::kPassVertex},
        {"the debris composite's tile quads", debris::kDebrisTileQuads},
    };
    for (const Shader& s : shaders) {
        SCOPED_TRACE(s.what);
        const std::vector<float> d = capturedClipDistances(s.source);
        ASSERT_EQ(d.size(), static_cast<size_t>(kPlanes * kVertices)) << "all eight clip distances written";
        for (size_t i = 0; i < d.size(); ++i) EXPECT_GT(d[i], 0.0f) << "vertex " << i / kPlanes << ", plane " << i % kPlanes;
        EXPECT_TRUE(keepsEveryPlane(d));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
