// The input texture a host hands the plug-in every frame, made once per size and refilled in place, so a
// long render or a live preview allocates nothing per frame. Every call leaves the GL bindings and unpack
// state as it found them.
#pragma once

#include <cstdint>

#include "host/Texture.h"
#include "kit/FFGLTypes.h"

namespace toolkit {

class InputUpload {
public:
    InputUpload() = default;
    ~InputUpload() { release(); }
    InputUpload(const InputUpload&) = delete;
    InputUpload& operator=(const InputUpload&) = delete;

    // Uploads a premultiplied picture (rows bottom-up); the texture is remade only when the size changes.
    bool upload(const host::Picture& picture);
    void release();
    const kit::TextureStruct& record() const { return record_; }

private:
    uint32_t texture_ = 0;
    kit::TextureStruct record_{0, 0, 0, 0, 0};
};

}  // namespace toolkit
