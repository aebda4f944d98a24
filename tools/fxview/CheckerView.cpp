/*
 * Draws a picture texture, fitted into a window rectangle, over a grey checkerboard in one GL draw
 * call. create builds the shader program and an empty vertex array and release frees them. draw
 * does nothing until create has succeeded. The fragment shader paints every pixel of the viewport
 * and decides for each one whether it lies inside the rectangle passed as uPicture.
 */
#include "tools/fxview/CheckerView.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace fxview {

namespace {

// A triangle that covers the viewport, from the vertex number alone.
const char* kVertex = R"(#version 410 core
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uPicture: the picture's rectangle in window pixels (x, y, w, h).
const char* kFragment = R"(#version 410 core
uniform vec4 uPicture;
uniform sampler2D uImage;
out vec4 colour;
void main() {
    vec2 cell = floor(gl_FragCoord.xy / 12.0);
    float check = mod(cell.x + cell.y, 2.0) < 1.0 ? 0.20 : 0.30;
    vec2 uv = (gl_FragCoord.xy - uPicture.xy) / uPicture.zw;
    vec4 picture = vec4(0.0);
    if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)))) picture = texture(uImage, uv);
    else check *= 0.55;  // dimmer outside the picture
    colour = vec4(picture.rgb + check * (1.0 - picture.a), 1.0);
}
)";

// Returns the compiled shader, or 0 after printing the driver's log (at most 1023 characters) to
// stderr and deleting the failed object.
GLuint compile(GLenum kind, const char* text) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "fxview: checkerboard shader: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool CheckerView::create() {
    release();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    if (vs && fs) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program_);
            program_ = 0;
        }
    }
    // The linked program no longer needs the shader objects, so they go whether linking worked or
    // not; on any failure program_ stays 0 from the release above.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) return false;
    pictureRect_ = glGetUniformLocation(program_, "uPicture");
    image_ = glGetUniformLocation(program_, "uImage");
    GLuint vao = 0;
    // The core profile will not draw with no vertex array bound; this one stays empty because the
    // vertex shader uses no attributes.
    glGenVertexArrays(1, &vao);
    vertexArray_ = vao;
    return true;
}

void CheckerView::release() {
    if (program_) glDeleteProgram(program_);
    if (vertexArray_) {
        const GLuint vao = vertexArray_;
        glDeleteVertexArrays(1, &vao);
    }
    program_ = vertexArray_ = 0;
}

void CheckerView::draw(uint32_t texture, uint32_t pictureWidth, uint32_t pictureHeight, int x, int y, int w, int h) {
    if (!program_ || w <= 0 || h <= 0) return;
    float pw = static_cast<float>(w), ph = static_cast<float>(h);
    if (pictureWidth && pictureHeight) {
        // Keeps the aspect: for an 800x600 area and a 1920x1080 picture, scale = min(0.417,
        // 0.556), giving 800x450. A zero picture size leaves the picture filling the whole area.
        const float scale = std::min(pw / pictureWidth, ph / pictureHeight);
        pw = pictureWidth * scale;
        ph = pictureHeight * scale;
    }
    glViewport(x, y, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    // gl_FragCoord is in window pixels, so the rectangle includes the area's offset, here 75
    // pixels up. With no texture the height is 0, no pixel counts as inside, and the whole area
    // shows the dimmed checkerboard.
    glUniform4f(pictureRect_, x + (w - pw) * 0.5f, y + (h - ph) * 0.5f, pw, texture ? ph : 0.0f);
    glUniform1i(image_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace fxview
