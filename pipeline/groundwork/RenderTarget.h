// A 2D texture attached to its own framebuffer: one level, linear filtering, clamp to edge.
// Construction and destruction make no GL call; create() and release() do.
#pragma once

#include "kit/GL.h"

namespace pipeline {

class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // GL_RGBA8, GL_RGBA16F or GL_RGBA32F; contents undefined until cleared or drawn. Fails, changing nothing,
    // while the record still holds a framebuffer. On failure the record is left empty. Restores the draw and
    // read framebuffers, the texture of the active unit and the pixel-unpack buffer in force.
    bool create(int width, int height, GLenum internalFormat);
    // Deletes whatever names are set; releasing an empty record does nothing.
    void release();
    // Forgets the names without a GL call: for objects of a context that is no longer current, which must
    // not be deleted in the one that is.
    void abandon();

    bool exists() const { return framebuffer_ != 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    GLenum format() const { return format_; }
    GLuint framebuffer() const { return framebuffer_; }
    GLuint texture() const { return texture_; }

private:
    int width_ = 0;
    int height_ = 0;
    GLenum format_ = GL_RGBA8;
    GLuint framebuffer_ = 0;
    GLuint renderbuffer_ = 0;  // never created here; deleted on release if set
    GLuint texture_ = 0;
};

// Fills the whole target with (0, 0, 0, 0) through a scoped framebuffer binding. Sets the viewport to the
// target's size and leaves it so; the clear colour state is untouched.
void clearToZero(const RenderTarget& target);

}  // namespace pipeline
