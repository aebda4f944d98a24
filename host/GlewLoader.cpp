#include "host/GlewLoader.h"

#include <GL/glew.h>

#include <cstdio>

namespace host {

bool loadGLEntryPoints() {
    // Core profiles need the experimental path for GLEW to load every entry point.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // glewInit asks for the extension string the core-profile way and may leave an error behind.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (result != GLEW_OK) {
        std::fprintf(stderr, "host: GLEW initialisation failed: %s\n",
                     reinterpret_cast<const char*>(glewGetErrorString(result)));
        return false;
    }
    return true;
}

}  // namespace host
