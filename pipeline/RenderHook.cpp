// The framework's initialise, render and clean-up hooks.
#include "framework/ZIRora.h"
#include "kit/Scoped.h"

namespace framework {

bool ZIRora::init() { return true; }

bool ZIRora::render(const kit::ProcessOpenGLStruct& frame) {
    // A missing first input, or an input with any zero size, fails the frame before any GL call.
    if (frame.numInputTextures < 1 || !frame.inputTextures || !frame.inputTextures[0]) return false;
    const kit::TextureStruct& in = *frame.inputTextures[0];
    if (in.Width == 0 || in.Height == 0 || in.HardwareWidth == 0 || in.HardwareHeight == 0) return false;

    afterFields();
    kit::ScopedTexture input(0, in.Handle);
    glUniform1i(shader_.location("inputTexture"), 0);
    // maxUV is the part of a padded texture that is in use: an input 640 wide in a 1024-wide
    // hardware texture gives 0.625.
    glUniform2f(shader_.location("maxUV"), static_cast<float>(in.Width) / static_cast<float>(in.HardwareWidth),
                static_cast<float>(in.Height) / static_cast<float>(in.HardwareHeight));
    beforeDraw();
    quad_.draw();
    afterDraw();
    return true;
}

void ZIRora::clean() {}

}  // namespace framework
