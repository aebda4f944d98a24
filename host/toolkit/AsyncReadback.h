// Reading the host framebuffer back without waiting for it: each read goes into a pixel-pack buffer and is
// collected one frame later, so the copy overlaps the next frame's work. Calls leave the framebuffer and
// pack-buffer bindings and the pack state as they found them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/Texture.h"

namespace toolkit {

class AsyncReadback {
public:
    static constexpr size_t kSlots = 2;

    AsyncReadback() = default;
    ~AsyncReadback() { release(); }
    AsyncReadback(const AsyncReadback&) = delete;
    AsyncReadback& operator=(const AsyncReadback&) = delete;

    bool create(uint32_t width, uint32_t height);
    void release();

    // Starts reading the colour attachment of framebuffer `fbo`; false when every slot is still pending.
    bool start(uint32_t fbo);
    // Waits for the oldest started read and copies it out (RGBA8, bottom row first); false when none is pending.
    bool collect(host::Picture* picture);
    size_t pending() const { return pending_; }

private:
    std::array<uint32_t, kSlots> buffers_{};
    size_t next_ = 0;     // slot the next start() uses
    size_t pending_ = 0;  // reads started and not collected
    uint32_t width_ = 0, height_ = 0;
};

}  // namespace toolkit
