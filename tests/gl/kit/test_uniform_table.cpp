// A program's uniform table: every entry found by its name after linking, samplers pointed at their units
// once (program state, no program used for it), names the program lacks left at -1 and never sent, and a
// table too large refused when it is built.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kit/UniformTable.h"
#include "pipeline/groundwork/PassProgram.h"
#include "tests/gl/PipelineSupport.h"

namespace {

const char* const kFragment = R"(#version 410 core
uniform sampler2D src;
uniform sampler2D other;
uniform float gain;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(src, uv) * gain + texture(other, uv); }
)";

struct Table : kit::UniformTable {
    kit::Sampler src{*this, "src", 3};
    kit::Sampler other{*this, "other", 6};
    kit::Uniform gain{*this, "gain"};
    kit::Uniform missing{*this, "missing"};
};

GLint samplerUnit(GLuint program, const kit::Uniform& u) {
    GLint unit = -1;
    glGetUniformiv(program, u.location(), &unit);
    return unit;
}

TEST(UniformTable, EntriesFoundByNameSamplersAtTheirUnitsAndUnusedNamesNeverSent) {
    REQUIRE_PIPELINE_GL();
    pipeline::PassProgram program;
    ASSERT_TRUE(testpipe::compilePass(program, kFragment));
    Table t;
    const kit::Uniform* entries[] = {&t.src, &t.other, &t.gain, &t.missing};
    for (const kit::Uniform* u : entries)
        EXPECT_EQ(u->location(), -1) << u->name() << ": nothing before resolve()";

    glUseProgram(0);
    t.resolve(program.id());
    EXPECT_GE(t.src.location(), 0);
    EXPECT_GE(t.gain.location(), 0);
    EXPECT_FALSE(t.missing.used());
    EXPECT_EQ(samplerUnit(program.id(), t.src), 3);
    EXPECT_EQ(samplerUnit(program.id(), t.other), 6);
    GLint inUse = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(inUse, 0) << "the units are set by program name";

    glUseProgram(program.id());
    t.gain.set(0.5f);
    t.missing.set(1.0f, 2.0f);  // no program uses it: nothing sent, no error
    GLfloat gain = 0.0f;
    glGetUniformfv(program.id(), t.gain.location(), &gain);
    EXPECT_EQ(gain, 0.5f);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    t.forget();
    EXPECT_FALSE(t.src.used());
    EXPECT_FALSE(t.gain.used());
    program.release();
    t.resolve(program.id());  // a program that is not there: every entry -1
    EXPECT_FALSE(t.gain.used());
}

struct Oversized : kit::UniformTable {
    kit::Uniform u[49] = {{*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},{*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"}, {*this, "a"},
                          {*this, "a"}, {*this, "a"}, {*this, "a"}};
};

TEST(UniformTable, MoreEntriesThanItHoldsIsRefusedWhenBuilt) {
    EXPECT_THROW(Oversized(), std::length_error);
}

}  // namespace
