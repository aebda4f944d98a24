// 2D textures made under the plug-in's own unpack state, for the framework's targets and for an effect's
// own textures (made in its initialise hook). A host may leave a pixel-unpack buffer bound (the data
// pointer would then read as an offset into that buffer) or row length, skips and alignment set (the rows
// would then come from elsewhere in the data).
#pragma once

#include "kit/GL.h"

namespace kit {

// Restoring: unbinds the host's unpack buffer and, for an upload of rows, sets tight rows (alignment 4, no
// row length, no skips); puts all of it back and the 2D texture of the active unit. An allocation without
// data asks GL two questions, an upload of rows six.
class RestoringUploadState {
public:
    enum class Rows { None, Tight };
    explicit RestoringUploadState(Rows rows);
    ~RestoringUploadState();
    RestoringUploadState(const RestoringUploadState&) = delete;
    RestoringUploadState& operator=(const RestoringUploadState&) = delete;

private:
    Rows rows_;
    GLint texture_ = 0, unpack_ = 0;
    GLint alignment_ = 4, rowLength_ = 0, skipRows_ = 0, skipPixels_ = 0;
};

// A new 2D texture of `width` x `height` from tightly packed rows in `format` / `type` (null: allocated,
// contents undefined), one level, clamped to its edges, `filter` for both filters; the host's texture
// binding and unpack state are as they were afterwards. 0 when GL gives no texture; release it with
// glDeleteTextures.
GLuint createTexture2D(int width, int height, GLenum internalFormat, GLenum format, GLenum type, const void* pixels,
                       GLenum filter = GL_LINEAR);

}  // namespace kit
