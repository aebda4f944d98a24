/*
 * Creates and frees the GL objects behind a RenderTarget. create() checks the size against
 * GL_MAX_TEXTURE_SIZE, makes a single-level texture with no data, and attaches it as colour
 * attachment 0 of a new framebuffer. It keeps the result only when that framebuffer is complete,
 * and every failing step ends in release(), so a failed record holds no names and a 0 x 0 size.
 * abandon() drops the names without a GL call, and clearToZero() clears attachment 0 through a
 * scoped binding.
 */
#include "pipeline/groundwork/RenderTarget.h"

#include "kit/Scoped.h"
#include "kit/TextureUpload.h"
#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

bool RenderTarget::create(int width, int height, GLenum internalFormat) {
    // Checked before any field is written, so a second create() on a live target leaves its names,
    // size and format as they were.
    if (framebuffer_) return false;
    width_ = width;
    height_ = height;
    format_ = internalFormat;
    // Sizes beyond the implementation's limit fail here rather than leave a GL error for the host to find.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // maxSize starts at 0, so if the query writes nothing every size is rejected. Example: with a
    // limit of 16384, 16385 x 100 fails here, and release() resets the size just stored to 0 x 0.
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        release();
        return false;
    }

    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &texture_);
    // A name of 0 means generation failed; release() deletes whichever of the two was made.
    if (!framebuffer_ || !texture_) {
        release();
        return false;
    }
    bool complete = false;
    {
        // A host's unpack buffer would turn the null data pointer into an offset into that buffer.
        kit::RestoringUploadState upload(kit::RestoringUploadState::Rows::None);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Base and max level 0 make the single level complete on its own, so GL_LINEAR
        // minification needs no mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // No data is passed, so the type only has to be a valid pairing with the format: bytes for
        // GL_RGBA8, floats for the float formats.
        const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, nullptr);

        // Both scoped bindings end with this block, before the status is acted on, so the host's
        // bindings are back on every path out.
        kit::RestoringBothFramebuffers bind(framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        release();
        return false;
    }
    countGLCreation();
    return true;
}

void RenderTarget::release() {
    width_ = 0;
    height_ = 0;
    // Each name is deleted only when set and then zeroed, so a second release() or one after
    // abandon() makes no GL call.
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (renderbuffer_) glDeleteRenderbuffers(1, &renderbuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = 0;
    renderbuffer_ = 0;
    texture_ = 0;
}

void RenderTarget::abandon() {
    width_ = 0;
    height_ = 0;
    framebuffer_ = 0;
    renderbuffer_ = 0;
    texture_ = 0;
}

void clearToZero(const RenderTarget& target) {
    static const GLfloat kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    kit::RestoringBothFramebuffers bind(target.framebuffer());
    glViewport(0, 0, target.width(), target.height());
    // glClearBufferfv does not use or change the glClearColor state.
    glClearBufferfv(GL_COLOR, 0, kZero);
}

}  // namespace pipeline
