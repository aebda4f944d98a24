/*
 * Runs one library call between two GLState captures and adds to the shared Figures a note for any
 * GL error the call left pending and for any state difference, numbering calls by the running
 * count.
 */
#include "host/toolkit/CallChecker.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "host/GLState.h"

namespace toolkit {

kit::FFMixed CallChecker::call(uint32_t code, kit::FFMixed input, void* instance) {
    // Drains errors pending before the call so that only the call's own are counted.
    while (glGetError() != GL_NO_ERROR) {
    }
    const host::GLState before = host::GLState::capture();
    const kit::FFMixed result = library_.call(code, input, instance);
    ++figures_.calls;
    const uint64_t n = figures_.calls;
    // The note names only the first error; the rest are drained so that none carries into the next
    // call.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        ++figures_.glErrors;
        char text[96];
        std::snprintf(text, sizeof text, "call %llu (code %u): GL error 0x%04x left pending",
                      static_cast<unsigned long long>(n), code, error);
        figures_.note(text);
        while (error != GL_NO_ERROR) error = glGetError();
    }
    const host::GLState after = host::GLState::capture();
    if (before != after) {
        ++figures_.stateChanges;
        figures_.note("call " + std::to_string(n) + " (code " + std::to_string(code) +
                      ") changed the host's GL state:\n" +
                      before.difference(after));
    }
    return result;
}

}  // namespace toolkit
