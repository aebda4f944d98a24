// GLContext on GLFW: a hidden window owning a core-profile context (GLX on Linux, also under Xvfb).
// A WGL version for Windows goes beside this file.
#include "host/GLContext.h"
#include "host/GlewLoader.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>

namespace host {

namespace {

void reportGlfwError(int code, const char* description) {
    std::fprintf(stderr, "host: GLFW error 0x%x: %s\n", code, description ? description : "");
}

// GLFW is initialised once and kept for the life of the process: terminating it closes the X
// display, and re-opening it for every context only costs time.
bool glfwReady() {
    static const bool ready = [] {
        glfwSetErrorCallback(&reportGlfwError);
        return glfwInit() == GLFW_TRUE;
    }();
    return ready;
}

}  // namespace

GLContext::~GLContext() { destroy(); }

bool GLContext::create(int major, int minor) {
    destroy();
    if (!glfwReady()) return false;

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, minor);
    if (major > 3 || (major == 3 && minor >= 2)) {
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    // Nothing is drawn to the window itself: hosts render into their own framebuffers.
    GLFWwindow* window = glfwCreateWindow(64, 64, "zi host", nullptr, nullptr);
    if (!window) return false;
    window_ = window;
    glfwMakeContextCurrent(window);

    if (!loadGLEntryPoints()) {
        destroy();
        return false;
    }
    return true;
}

void GLContext::makeCurrent() {
    if (window_) glfwMakeContextCurrent(static_cast<GLFWwindow*>(window_));
}

void GLContext::destroy() {
    if (!window_) return;
    auto* window = static_cast<GLFWwindow*>(window_);
    if (glfwGetCurrentContext() == window) glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window);
    window_ = nullptr;
    context_ = nullptr;
}

bool GLContext::valid() const { return window_ != nullptr; }

}  // namespace host
