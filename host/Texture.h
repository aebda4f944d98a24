// The host side of a frame: input textures made from pixel buffers, and the host's own framebuffer
// that the plug-in draws into. GL objects are made and released with the context current.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/FFGLTypes.h"

namespace host {

// Pixels are RGBA8, premultiplied, rows from the bottom up as GL stores them (row 0 is the bottom row).
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    static Picture filled(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    uint8_t* at(uint32_t x, uint32_t y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// An input texture as a host hands it over: the picture in the bottom-left corner of a texture that may be
// allocated larger (then the plug-in sees maxUV = picture / allocated size below 1).
class InputTexture {
public:
    InputTexture() = default;
    ~InputTexture() { release(); }
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // allocatedWidth/Height of 0 mean the picture's size. The area outside the picture is filled with
    // `padding` (RGBA8) so a plug-in that reads beyond maxUV shows it.
    bool create(const Picture& picture, uint32_t allocatedWidth = 0, uint32_t allocatedHeight = 0,
                const uint8_t padding[4] = nullptr);
    void release();

    uint32_t name() const { return texture_; }
    // The FFGL description: picture size, allocated (hardware) size, GL name.
    const kit::TextureStruct& record() const { return record_; }

private:
    uint32_t texture_ = 0;
    kit::TextureStruct record_{0, 0, 0, 0, 0};
};

// The host's framebuffer: a colour texture attached to a framebuffer object.
class HostFramebuffer {
public:
    enum class Format { RGBA8, RGBA16F, RGBA32F };

    HostFramebuffer() = default;
    ~HostFramebuffer() { release(); }
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    bool create(uint32_t width, uint32_t height, Format format = Format::RGBA8);
    void release();

    // Binds it for drawing and reading and sets the viewport, as a host does before code 17.
    void bind() const;
    void bind(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Fills the whole attachment (ignores and keeps scissor, colour mask and the bindings).
    void clear(float r, float g, float b, float a) const;

    // Read-back of the whole attachment, bottom row first; leaves bindings and pack state as found.
    std::vector<uint8_t> readRGBA8() const;
    std::vector<float> readRGBA32F() const;

    uint32_t fbo() const { return fbo_; }
    uint32_t texture() const { return texture_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    uint32_t fbo_ = 0;
    uint32_t texture_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

// Read-back of any framebuffer's first colour attachment as floats, bottom row first; leaves bindings and
// pack state as found.
std::vector<float> readRGBA32F(uint32_t fbo, uint32_t width, uint32_t height);
// The back buffer of the window the context draws to (framebuffer 0), RGBA8, bottom row first; the
// bindings and the pack state are left as they were.
std::vector<uint8_t> readWindowRGBA8(uint32_t width, uint32_t height);

}  // namespace host
