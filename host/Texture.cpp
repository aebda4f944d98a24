/*
 * Builds the GL objects a host hands to a plug-in: InputTexture uploads a Picture into an RGBA8
 * texture that may be larger than the picture, padding the surplus, and HostFramebuffer pairs a
 * colour texture with a framebuffer object. Texture creation runs inside an UploadGuard, so the
 * caller's 2D binding and unpack state return afterwards; framebuffer creation, clearing and
 * read-back likewise save and restore the bindings they touch. Each create first calls release(),
 * so a failed create leaves the object empty. One readBack template serves the member read-backs,
 * the free float read-back and the window read-back.
 */
#include "host/Texture.h"

#include "host/UploadGuard.h"

#include <GL/glew.h>

namespace host {

namespace {

// Acts on whatever is bound to GL_TEXTURE_2D, so callers bind first; clamping keeps filtering at
// the edges from sampling the opposite side, and MAX_LEVEL 0 limits the texture to its base level.
void setSampling(GLenum filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

}  // namespace

Picture Picture::filled(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Picture p;
    p.width = width;
    p.height = height;
    // Sized in size_t so large sides do not wrap in 32-bit arithmetic; a 2x3 picture gets 24
    // bytes, written four at a time.
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = r;
        p.rgba[i + 1] = g;
        p.rgba[i + 2] = b;
        p.rgba[i + 3] = a;
    }
    return p;
}

bool InputTexture::create(const Picture& picture, uint32_t allocatedWidth, uint32_t allocatedHeight,
                          const uint8_t padding[4]) {
    release();
    // Empty pictures and short buffers are refused; a longer buffer is accepted and only its first
    // width*height*4 bytes are uploaded.
    if (picture.width == 0 || picture.height == 0 ||
        picture.rgba.size() < static_cast<size_t>(picture.width) * picture.height * 4) {
        return false;
    }
    // A zero side means the picture's own; a 640x360 picture with allocatedWidth 1024 and
    // allocatedHeight 0 gets a 1024x360 texture.
    const uint32_t aw = allocatedWidth ? allocatedWidth : picture.width;
    const uint32_t ah = allocatedHeight ? allocatedHeight : picture.height;
    // The sub-image upload below would not fit in a smaller allocation.
    if (aw < picture.width || ah < picture.height) return false;

    // Restores the caller's binding and unpack state on every return, the failure path included.
    UploadGuard guard;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    setSampling(GL_LINEAR);
    // A null padding means transparent black.
    const uint8_t pad[4] = {padding ? padding[0] : uint8_t(0), padding ? padding[1] : uint8_t(0),
                            padding ? padding[2] : uint8_t(0), padding ? padding[3] : uint8_t(0)};
    std::vector<uint8_t> fill(static_cast<size_t>(aw) * ah * 4);
    for (size_t i = 0; i < fill.size(); i += 4) {
        fill[i] = pad[0];
        fill[i + 1] = pad[1];
        fill[i + 2] = pad[2];
        fill[i + 3] = pad[3];
    }
    // The whole allocation gets the padding colour first and the picture is then written over its
    // bottom-left corner, so texels beyond the picture hold padding rather than undefined
    // contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(aw), static_cast<GLsizei>(ah), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, fill.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(picture.width), static_cast<GLsizei>(picture.height),
                    GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return false;
    }
    texture_ = tex;
    // Picture size next to allocated size lets a plug-in derive maxUV; in the example above, 640 /
    // 1024 = 0.625 across and 1 up.
    record_ = kit::TextureStruct{picture.width, picture.height, aw, ah, tex};
    return true;
}

void InputTexture::release() {
    if (texture_) {
        GLuint t = texture_;
        glDeleteTextures(1, &t);
        texture_ = 0;
    }
    // Reset even when no texture existed, so record() reads all zeros after release or a failed
    // create.
    record_ = kit::TextureStruct{0, 0, 0, 0, 0};
}

bool HostFramebuffer::create(uint32_t width, uint32_t height, Format format) {
    release();
    if (width == 0 || height == 0) return false;
    // RGBA8 unless a float format is asked for; the pixel type only has to match the internal
    // format, since no data is uploaded.
    GLenum internal = GL_RGBA8;
    GLenum type = GL_UNSIGNED_BYTE;
    if (format == Format::RGBA16F) {
        internal = GL_RGBA16F;
        type = GL_HALF_FLOAT;
    } else if (format == Format::RGBA32F) {
        internal = GL_RGBA32F;
        type = GL_FLOAT;
    }

    // Binding GL_FRAMEBUFFER below replaces both the draw and the read binding, so both are saved
    // first.
    GLint prevDraw = 0, prevRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    GLuint tex = 0, fbo = 0;
    {
        // The guard's scope ends before the framebuffer work, so the caller's texture binding is
        // back before the attachment is made.
        UploadGuard guard;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        setSampling(GL_NEAREST);
        // A null pointer allocates storage without contents; clear() below gives it defined ones.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, GL_RGBA, type, nullptr);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // Completeness is tested while the new framebuffer is bound, and both old bindings come back
    // before the failure return.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
    if (!complete || glGetError() != GL_NO_ERROR) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &tex);
        return false;
    }
    fbo_ = fbo;
    texture_ = tex;
    width_ = width;
    height_ = height;
    // Needs fbo_ set first, since clear() binds fbo_.
    clear(0.0f, 0.0f, 0.0f, 0.0f);
    return true;
}

void HostFramebuffer::release() {
    if (fbo_) {
        GLuint f = fbo_;
        glDeleteFramebuffers(1, &f);
    }
    if (texture_) {
        GLuint t = texture_;
        glDeleteTextures(1, &t);
    }
    fbo_ = texture_ = width_ = height_ = 0;
}

void HostFramebuffer::bind() const { bind(0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)); }

void HostFramebuffer::bind(int32_t x, int32_t y, int32_t w, int32_t h) const {
    // Unlike clear and the read-backs, this leaves the binding in place for the plug-in's drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(x, y, w, h);
}

void HostFramebuffer::clear(float r, float g, float b, float a) const {
    // glClearBufferfv keeps the host's clear colour; scissor and colour mask are lifted for the call.
    GLint prevDraw = 0;
    // Only the draw binding is swapped, since glClearBufferfv writes to the draw framebuffer.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    const GLfloat colour[4] = {r, g, b, a};
    glClearBufferfv(GL_COLOR, 0, colour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

namespace {

// Returns width*height*4 values, bottom row first as glReadPixels delivers them. Framebuffer 0
// with the default attachment returns the zeroed vector unread; framebuffer 0 is read only when a
// buffer such as GL_BACK is named. The pack buffer is unbound so pixels land in client memory, and
// alignment 4 with row length 0 gives tight rows of four channels.
template <typename T>
std::vector<T> readBack(GLuint fbo, uint32_t width, uint32_t height, GLenum type, GLenum buffer = GL_COLOR_ATTACHMENT0) {
    std::vector<T> out(static_cast<size_t>(width) * height * 4);
    if (!fbo && buffer == GL_COLOR_ATTACHMENT0) return out;
    GLint prevRead = 0, alignment = 4, rowLength = 0, packBuffer = 0, readBuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // The read buffer belongs to the bound framebuffer, so it is saved after binding fbo and
    // restored before the old binding returns.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, type, out.data());
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
    return out;
}

}  // namespace

std::vector<uint8_t> HostFramebuffer::readRGBA8() const {
    return readBack<uint8_t>(fbo_, width_, height_, GL_UNSIGNED_BYTE);
}

std::vector<float> HostFramebuffer::readRGBA32F() const { return host::readRGBA32F(fbo_, width_, height_); }

std::vector<float> readRGBA32F(uint32_t fbo, uint32_t width, uint32_t height) {
    return readBack<float>(fbo, width, height, GL_FLOAT);
}

std::vector<uint8_t> readWindowRGBA8(uint32_t width, uint32_t height) {
    // Naming GL_BACK passes readBack's early return for framebuffer 0.
    return readBack<uint8_t>(0, width, height, GL_UNSIGNED_BYTE, GL_BACK);
}

}  // namespace host
