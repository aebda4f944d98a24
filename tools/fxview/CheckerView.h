// Shows a premultiplied picture (a texture, row 0 at the bottom) in a rectangle of the window, fitted with
// its aspect kept, over a grey checkerboard so that transparent parts show. fxview's own drawing: it sets
// the GL state it needs and leaves the program, vertex array and texture unbound.
#pragma once

#include <cstdint>

namespace fxview {

class CheckerView {
public:
    CheckerView() = default;
    ~CheckerView() { release(); }
    CheckerView(const CheckerView&) = delete;
    CheckerView& operator=(const CheckerView&) = delete;

    bool create();
    void release();
    // Draws into the bound framebuffer: the area (x, y, w, h) in pixels from the bottom left is filled with
    // the checkerboard and the picture of pictureWidth x pictureHeight is fitted in its middle.
    void draw(uint32_t texture, uint32_t pictureWidth, uint32_t pictureHeight, int x, int y, int w, int h);

private:
    uint32_t program_ = 0;
    uint32_t vertexArray_ = 0;
    int32_t pictureRect_ = -1;
    int32_t image_ = -1;
};

}  // namespace fxview
