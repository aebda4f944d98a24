/*
 * Keeps one GL texture at the size of the last upload, plus its FFGL record for the plug-in.
 * upload either makes new storage or overwrites the old in place. release deletes the texture and
 * zeroes the record, so the next upload makes a new one.
 */
#include "host/toolkit/InputUpload.h"

#include <GL/glew.h>

#include "host/UploadGuard.h"

namespace toolkit {

bool InputUpload::upload(const host::Picture& picture) {
    // An empty picture, or one with fewer bytes than width x height x 4, is refused before any GL
    // call.
    if (picture.width == 0 || picture.height == 0 ||
        picture.rgba.size() < static_cast<size_t>(picture.width) * picture.height * 4) {
        return false;
    }
    host::UploadGuard guard;
    const GLsizei w = static_cast<GLsizei>(picture.width), h = static_cast<GLsizei>(picture.height);
    // A size change goes through release, so the old texture is deleted before its replacement is
    // made.
    if (texture_ == 0 || record_.Width != picture.width || record_.Height != picture.height) {
        release();
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        texture_ = tex;
        record_ = kit::TextureStruct{picture.width, picture.height, picture.width, picture.height, tex};
    } else {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    }
    return true;
}

void InputUpload::release() {
    if (texture_) {
        const GLuint t = texture_;
        glDeleteTextures(1, &t);
    }
    texture_ = 0;
    record_ = kit::TextureStruct{0, 0, 0, 0, 0};
}

}  // namespace toolkit
