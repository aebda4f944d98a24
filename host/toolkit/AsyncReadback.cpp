/*
 * Reads a framebuffer into a ring of kSlots pixel-pack buffers, so glReadPixels returns without
 * waiting, and copies results out later in the order they were started. start() fills slot next_
 * and advances it; collect() maps the oldest pending slot, found from next_ and pending_. create()
 * must come first and sizes each buffer to width*height*4 bytes.
 */
#include "host/toolkit/AsyncReadback.h"

#include <GL/glew.h>

#include <cstring>

namespace toolkit {

namespace {

// Saves the pack buffer, read framebuffer and pack store, sets tight packing for the read, and
// puts all of them back when it leaves scope.
struct PackGuard {
    GLint buffer = 0, readFbo = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    PackGuard() {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &buffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    }
    ~PackGuard() {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(buffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
        glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    }
};

}  // namespace

bool AsyncReadback::create(uint32_t width, uint32_t height) {
    release();
    if (width == 0 || height == 0) return false;
    width_ = width;
    height_ = height;
    PackGuard guard;
    glGenBuffers(static_cast<GLsizei>(kSlots), buffers_.data());
    for (const uint32_t b : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr, GL_STREAM_READ);
    }
    return true;
}

void AsyncReadback::release() {
    // All slots are generated together, so the first one stands for the set.
    if (buffers_[0]) glDeleteBuffers(static_cast<GLsizei>(kSlots), buffers_.data());
    buffers_.fill(0);
    next_ = pending_ = 0;
}

bool AsyncReadback::start(uint32_t fbo) {
    // Refused before create and while every slot holds an uncollected read, so no result is
    // overwritten.
    if (!buffers_[0] || pending_ == kSlots) return false;
    PackGuard guard;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
    // With a pack buffer bound, the null pointer is an offset of 0 into it and the pixels go to
    // the buffer.
    glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    next_ = (next_ + 1) % kSlots;
    ++pending_;
    return true;
}

bool AsyncReadback::collect(host::Picture* picture) {
    if (pending_ == 0) return false;
    // Oldest pending slot: next_ 0 with pending_ 2 gives (0+2-2)%2 = 0; next_ 1 with pending_ 1
    // gives 0.
    const size_t slot = (next_ + kSlots - pending_) % kSlots;
    PackGuard guard;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
    const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
    // Mapping waits until the read into this slot has finished.
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    // Counted as collected even when mapping fails, so a failed map drops that frame instead of
    // retrying it.
    --pending_;
    if (!mapped) return false;
    picture->width = width_;
    picture->height = height_;
    picture->rgba.resize(bytes);
    std::memcpy(picture->rgba.data(), mapped, bytes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    return true;
}

}  // namespace toolkit
