/*
 * Creates 2D textures under a known unpack state. RestoringUploadState records the bound 2D
 * texture and any pixel-unpack buffer and unbinds that buffer. For a row upload it also records
 * the four unpack parameters and resets them. Its destructor puts back what it changed, and
 * createTexture2D wraps the binding and specification of a single-level texture in it.
 */
#include "kit/TextureUpload.h"

namespace kit {

RestoringUploadState::RestoringUploadState(Rows rows) : rows_(rows) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_);
    if (unpack_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (rows_ == Rows::None) return;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows_);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels_);
    // A parameter is written only when it differs from the tight value, and the destructor writes
    // back only those, so a host that already uses tight rows costs no state changes.
    if (alignment_ != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (rowLength_) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (skipRows_) glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    if (skipPixels_) glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

RestoringUploadState::~RestoringUploadState() {
    if (rows_ == Rows::Tight) {
        if (alignment_ != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        if (rowLength_) glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        if (skipRows_) glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows_);
        if (skipPixels_) glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels_);
    }
    // The texture binding is always restored, because createTexture2D always binds its new
    // texture.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    if (unpack_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_));
}

GLuint createTexture2D(int width, int height, GLenum internalFormat, GLenum format, GLenum type, const void* pixels,
                       GLenum filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture) return 0;
    RestoringUploadState upload(pixels ? RestoringUploadState::Rows::Tight : RestoringUploadState::Rows::None);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Base and max level 0 make level 0 complete on its own, so sampling still works if `filter`
    // is a mipmapping filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, pixels);
    return texture;
}

}  // namespace kit
