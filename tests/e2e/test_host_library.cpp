// The host library itself: contexts, state snapshot, object census and the host-side textures. The
// plug-in tests lean on these, so each must see what it claims to see.
#include <GL/glew.h>

#include <functional>

#include "host/GLCensus.h"
#include "tests/e2e/E2E.h"

namespace {

using HostLibrary = e2e::GLTest;

// Compiles a minimal vertex and fragment shader pair and links them into a program that the caller
// owns. The snapshot test makes it current to change the program binding.
GLuint linkedProgram() {
    const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const GLuint p = glCreateProgram();
    // glDeleteShader right after attaching only marks the shader for deletion. It stays alive
    // while attached, so the link below still sees both stages.
    for (const auto& [type, src] : {std::make_pair(GL_VERTEX_SHADER, vs), std::make_pair(GL_FRAGMENT_SHADER, fs)}) {
        const GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        glAttachShader(p, sh);
        glDeleteShader(sh);
    }
    glLinkProgram(p);
    return p;
}

// The version is packed as major * 10 + minor. For example, 4.1 gives 41 and passes, 4.6 gives 46,
// and 3.3 gives 33 and fails.
TEST_F(HostLibrary, ContextIsCoreProfile41OrLater) {
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_GE(major * 10 + minor, 41);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_TRUE(context_.valid());
}

// A texture made in the first context must be invisible in the second, and the second must count
// no textures at all. Returning to the first must then show an unchanged census.
TEST_F(HostLibrary, TwoContextsShareNothing) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // A name from glGenTextures becomes a texture object only at its first bind. Without the bind,
    // glIsTexture would report false in both contexts and the test would prove nothing.
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsTexture(tex));
    const host::GLCensus inFirst = host::GLCensus::take();

    host::GLContext second;
    ASSERT_TRUE(second.create());
    EXPECT_FALSE(glIsTexture(tex)) << "a texture of the first context is visible in the second";
    const host::GLCensus inSecond = host::GLCensus::take();
    EXPECT_EQ(inSecond.textures, 0);

    // The census must match the one taken before, so creating the second context left the first
    // one's objects as they were.
    context_.makeCurrent();
    EXPECT_EQ(host::GLCensus::take(), inFirst);
    glDeleteTextures(1, &tex);
}

// The framebuffer helper is expected to add exactly one texture and one framebuffer. The vertex
// array and program each add one of their kind, and everything must be gone again after release.
TEST_F(HostLibrary, CensusCountsLiveObjects) {
    const host::GLCensus before = host::GLCensus::take();
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(8, 8));
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // As with textures, a vertex array name counts as an object only once it has been bound.
    glBindVertexArray(vao);
    glBindVertexArray(0);
    const GLuint program = glCreateProgram();
    const host::GLCensus during = host::GLCensus::take();
    EXPECT_EQ(during.textures, before.textures + 1);
    EXPECT_EQ(during.framebuffers, before.framebuffers + 1);
    EXPECT_EQ(during.vertexArrays, before.vertexArrays + 1);
    EXPECT_EQ(during.programs, before.programs + 1);
    EXPECT_NE(before, during);
    // difference() must give non-empty text whenever two censuses differ.
    EXPECT_NE(before.difference(during), "");
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vao);
    fb.release();
    // Back to the starting census after every deletion, so nothing the test made is still counted.
    EXPECT_EQ(host::GLCensus::take(), before);
}

// Creates 300 names, keeps only the last one alive, and frees the other 299. A census asked with
// 16 must still find that one texture.
TEST_F(HostLibrary, CensusSeesNamesBeyondItsMinimumRange) {
    // Push the texture names up, keep one high name alive, free the rest.
    std::vector<GLuint> names(300);
    glGenTextures(static_cast<GLsizei>(names.size()), names.data());
    const GLuint high = names.back();
    glBindTexture(GL_TEXTURE_2D, high);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The count is one less than the vector's size and starts at its front, so every name but the
    // last is deleted.
    glDeleteTextures(static_cast<GLsizei>(names.size() - 1), names.data());
    EXPECT_EQ(host::GLCensus::take(16).textures, 1) << "live name " << high;
    glDeleteTextures(1, &high);
}

// Each entry pairs a change with the text that difference() must print for the field it touches.
// The first string therefore has to match the snapshot's own field names.
TEST_F(HostLibrary, StateSnapshotSeesEveryChange) {
    using Change = std::function<void(const host::HostFramebuffer&)>;
    const std::vector<std::pair<const char*, Change>> changes = {
        {"program", [](const auto&) { glUseProgram(linkedProgram()); }},
        {"active texture unit", [](const auto&) { glActiveTexture(GL_TEXTURE3); }},
        {"2D texture on unit 7",
         [](const auto& fb) {
             glActiveTexture(GL_TEXTURE7);
             glBindTexture(GL_TEXTURE_2D, fb.texture());
             glActiveTexture(GL_TEXTURE0);
         }},
        {"array buffer",
         [](const auto&) {
             GLuint b = 0;
             glGenBuffers(1, &b);
             glBindBuffer(GL_ARRAY_BUFFER, b);
         }},
        {"vertex array",
         [](const auto&) {
             GLuint v = 0;
             glGenVertexArrays(1, &v);
             glBindVertexArray(v);
         }},
        {"draw framebuffer", [](const auto& fb) { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb.fbo()); }},
        {"read framebuffer", [](const auto& fb) { glBindFramebuffer(GL_READ_FRAMEBUFFER, fb.fbo()); }},
        {"viewport", [](const auto&) { glViewport(1, 2, 3, 4); }},
        {"blend", [](const auto&) { glEnable(GL_BLEND); }},
        {"blend func", [](const auto&) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }},
        {"blend equation", [](const auto&) { glBlendEquation(GL_MAX); }},
        {"depth test", [](const auto&) { glEnable(GL_DEPTH_TEST); }},
        {"scissor test", [](const auto&) { glEnable(GL_SCISSOR_TEST); }},
        {"scissor box", [](const auto&) { glScissor(1, 1, 2, 2); }},
        {"cull face", [](const auto&) { glEnable(GL_CULL_FACE); }},
        {"colour mask", [](const auto&) { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE); }},
        {"clear colour", [](const auto&) { glClearColor(0.5f, 0.0f, 0.0f, 0.0f); }},
        {"unpack alignment", [](const auto&) { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }},
    };
    // For each change, a new context and framebuffer are made and two captures with nothing
    // between must compare equal. After the change, the captures must differ and the difference
    // text must name the field.
    for (const auto& [field, change] : changes) {
        // A fresh context each time, so one change does not hide the next.
        host::GLContext fresh;
        ASSERT_TRUE(fresh.create());
        host::HostFramebuffer fb;
        ASSERT_TRUE(fb.create(8, 8));
        const host::GLState before = host::GLState::capture();
        EXPECT_EQ(before, host::GLState::capture()) << "capturing changes nothing";
        change(fb);
        const host::GLState after = host::GLState::capture();
        EXPECT_NE(before, after) << field;
        EXPECT_NE(before.difference(after).find(field), std::string::npos)
            << field << " not named in:\n" << before.difference(after);
    }
    // Each fresh context goes away with its loop pass, so the fixture's context is made current
    // again for the teardown.
    context_.makeCurrent();
}

// A 5 x 3 picture is placed in an 8 x 4 texture whose padding is filled red. The record carries
// the picture size as Width and Height, the texture size as the hardware fields, and the texture
// name as Handle.
TEST_F(HostLibrary, InputTextureRecordAndReadBack) {
    const host::Picture picture = e2e::testPicture(5, 3);
    const uint8_t red[4] = {255, 0, 0, 255};
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture, 8, 4, red));
    const kit::TextureStruct& r = input.record();
    EXPECT_EQ(r.Width, 5u);
    EXPECT_EQ(r.Height, 3u);
    EXPECT_EQ(r.HardwareWidth, 8u);
    EXPECT_EQ(r.HardwareHeight, 4u);
    EXPECT_EQ(r.Handle, input.name());
    EXPECT_TRUE(glIsTexture(r.Handle));

    // Copy the texture into a host framebuffer and read it back: picture bottom-left, padding around.
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(8, 4));
    GLuint readFbo = 0;
    glGenFramebuffers(1, &readFbo);
    // A temporary read framebuffer wraps the input texture so the whole 8 x 4 texture can be
    // blitted, pixel for pixel, into the host framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input.name(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb.fbo());
    glBlitFramebuffer(0, 0, 8, 4, 0, 0, 8, 4, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &readFbo);
    const std::vector<uint8_t> back = fb.readRGBA8();
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* got = e2e::pixel(back, 8, x, y);
            // Texels inside the picture match it, and all others are padding. For example, (5, 0)
            // and (0, 3) must both read red.
            const uint8_t* want = (x < 5 && y < 3) ? picture.at(x, y) : red;
            EXPECT_TRUE(std::equal(got, got + 4, want)) << "(" << x << ", " << y << ")";
        }
    }
}

// The state is set away from defaults and captured. The helpers must then leave every captured
// field as it was: alignments, scissor, colour mask and framebuffer binding.
TEST_F(HostLibrary, HelpersKeepTheStateTheyTouch) {
    // The window's back buffer, as fxview's screenshot reads it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    const host::GLState before = host::GLState::capture();
    host::InputTexture input;
    ASSERT_TRUE(input.create(e2e::testPicture(7, 5), 9, 9));
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(9, 9, host::HostFramebuffer::Format::RGBA16F));
    // The clear must land at 0.25 in red even though the colour mask blocks red and scissor is on,
    // so the helper lifts both for its clear.
    fb.clear(0.25f, 0.5f, 0.75f, 1.0f);
    const std::vector<float> px = fb.readRGBA32F();
    EXPECT_FLOAT_EQ(px[0], 0.25f) << "clear ignores the scissor and colour mask";
    EXPECT_FLOAT_EQ(px[2], 0.75f);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo());  // bound for reading: the window read-back still reads framebuffer 0
    // A 2 x 2 read gives 16 bytes. Bytes 12 to 14 belong to the fourth pixel and should hold the
    // clear colour times 255: 51, 102 and 153, within 1 for rounding.
    const std::vector<uint8_t> window = host::readWindowRGBA8(2, 2);
    ASSERT_EQ(window.size(), 16u);
    EXPECT_NEAR(window[12], 51, 1);
    EXPECT_NEAR(window[13], 102, 1);
    EXPECT_NEAR(window[14], 153, 1);
    // Framebuffer 0 was bound when the first snapshot was taken, so it is bound again before the
    // comparison.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const host::GLState after = host::GLState::capture();
    EXPECT_EQ(before, after) << before.difference(after);
}

// Loading a path that does not exist must fail, leave a non-empty error, and report the library as
// not loaded. Any call through it must then answer a failure code.
TEST(HostLibraryLoader, ReportsWhatWentWrong) {
    host::PluginLibrary lib;
    EXPECT_FALSE(lib.load("/nonexistent/ZizNothing.so"));
    EXPECT_NE(lib.error(), "");
    EXPECT_FALSE(lib.loaded());
    EXPECT_TRUE(host::isFailure(lib.call(kit::kFnGetInfo))) << "an unloaded library answers failure";
}

}  // namespace
