/*
 * Counts the live GL objects of the current context, kind by kind, by asking the matching glIs*
 * call about every name from 1 up to an end found per kind. Each end is the next name GL would
 * hand out plus 256, or minNames when that is larger. take() fills all ten counts, and operator==
 * compares them. describe() and difference() walk the same fixed list of kinds through
 * forEachKind, so both report the kinds in one order.
 */
#include "host/GLCensus.h"

#include <GL/glew.h>

#include <algorithm>

namespace host {

namespace {

// Upper end of the probe range for one kind: the next fresh name plus a margin, at least minNames.
// The fresh name is generated and deleted again; it never became an object.
template <typename Gen, typename Del>
GLuint probeEnd(uint32_t minNames, Gen gen, Del del) {
    // Generating and deleting at once reads the name counter without leaving an object behind. For
    // example, fresh 5000 gives an end of 5256, and fresh 10 gives minNames, 4096.
    GLuint fresh = 0;
    gen(1, &fresh);
    del(1, &fresh);
    return std::max<GLuint>(minNames, fresh + 256);
}

// Starts at 1 because 0 never names an object, and counts only an exact GL_TRUE; the work is one
// GL call per name, so the end bounds its cost.
template <typename Is>
int countLive(GLuint end, Is is) {
    int n = 0;
    for (GLuint name = 1; name <= end; ++name) {
        if (is(name) == GL_TRUE) ++n;
    }
    return n;
}

}  // namespace

// Every kind gets its own end, because each kind hands out its names from its own counter.
GLCensus GLCensus::take(uint32_t minNames) {
    GLCensus c;
    c.textures = countLive(probeEnd(minNames, glGenTextures, glDeleteTextures), glIsTexture);
    c.framebuffers = countLive(probeEnd(minNames, glGenFramebuffers, glDeleteFramebuffers), glIsFramebuffer);
    c.renderbuffers = countLive(probeEnd(minNames, glGenRenderbuffers, glDeleteRenderbuffers), glIsRenderbuffer);
    c.buffers = countLive(probeEnd(minNames, glGenBuffers, glDeleteBuffers), glIsBuffer);
    c.vertexArrays = countLive(probeEnd(minNames, glGenVertexArrays, glDeleteVertexArrays), glIsVertexArray);
    c.samplers = countLive(probeEnd(minNames, glGenSamplers, glDeleteSamplers), glIsSampler);
    c.queries = countLive(probeEnd(minNames, glGenQueries, glDeleteQueries), glIsQuery);
    c.transformFeedbacks =
        countLive(probeEnd(minNames, glGenTransformFeedbacks, glDeleteTransformFeedbacks), glIsTransformFeedback);

    // Programs and shaders share one name space; a fresh program name bounds both.
    const GLuint freshProgram = glCreateProgram();
    // Deleted before the counting starts, so the probe name itself is not counted as a live
    // program.
    glDeleteProgram(freshProgram);
    // For example, freshProgram 7 gives max(4096, 263) = 4096 for both the program and the shader
    // scan.
    const GLuint shaderEnd = std::max<GLuint>(minNames, freshProgram + 256);
    c.programs = countLive(shaderEnd, glIsProgram);
    c.shaders = countLive(shaderEnd, glIsShader);
    return c;
}

// Two censuses are equal only when all ten counts match.
bool GLCensus::operator==(const GLCensus& o) const {
    return textures == o.textures && framebuffers == o.framebuffers && renderbuffers == o.renderbuffers &&
           buffers == o.buffers && vertexArrays == o.vertexArrays && programs == o.programs && shaders == o.shaders &&
           samplers == o.samplers && queries == o.queries && transformFeedbacks == o.transformFeedbacks;
}

namespace {

// Calls f with each kind's label and its count in a and in b, always in this order.
template <typename F>
void forEachKind(const GLCensus& a, const GLCensus& b, F f) {
    f("textures", a.textures, b.textures);
    f("framebuffers", a.framebuffers, b.framebuffers);
    f("renderbuffers", a.renderbuffers, b.renderbuffers);
    f("buffers", a.buffers, b.buffers);
    f("vertex arrays", a.vertexArrays, b.vertexArrays);
    f("programs", a.programs, b.programs);
    f("shaders", a.shaders, b.shaders);
    f("samplers", a.samplers, b.samplers);
    f("queries", a.queries, b.queries);
    f("transform feedbacks", a.transformFeedbacks, b.transformFeedbacks);
}

}  // namespace

std::string GLCensus::describe() const {
    std::string out;
    // Passes the same census twice and ignores the second count, which gives, for example,
    // "textures 3, framebuffers 1, ...".
    forEachKind(*this, *this, [&](const char* name, int n, int) {
        out += (out.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(n);
    });
    return out;
}

std::string GLCensus::difference(const GLCensus& after) const {
    std::string out;
    // Only kinds whose counts differ add a line, so equal censuses give an empty string.
    forEachKind(*this, after, [&](const char* name, int a, int b) {
        if (a != b) out += std::string(name) + ": " + std::to_string(a) + " -> " + std::to_string(b) + "\n";
    });
    return out;
}

}  // namespace host
