// GLContext on Windows: a hidden window with a WGL core-profile context made through
// wglCreateContextAttribsARB (needs a throw-away legacy context to find that entry point).
#include "host/GLContext.h"
#include "host/GlewLoader.h"

#include <GL/glew.h>
#include <GL/wglew.h>

#include <windows.h>

#include <cstdio>

namespace host {

namespace {

// The one window class that every window made here is created from.
constexpr wchar_t kWindowClass[] = L"ZiHostGLWindow";

using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

// The static initialiser runs the registration once per process, and its result, success or
// failure, is kept. A class that is already registered counts as ready.
bool windowClassReady() {
    static const bool ready = [] {
        WNDCLASSW wc{};
        wc.style = CS_OWNDC;  // one device context for the window's life, so GetDC always returns it
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return ready;
}

// wglGetProcAddress answers only while a context is current, so a legacy context is made current
// just for the lookup. It is then released and deleted, and only the function pointer is kept. The
// result is null when creating the legacy context, making it current or the lookup fails.
CreateContextAttribsFn loadCreateContextAttribs(HDC dc) {
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy) return nullptr;
    CreateContextAttribsFn fn = nullptr;
    if (wglMakeCurrent(dc, legacy)) {
        fn = reinterpret_cast<CreateContextAttribsFn>(
            reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    }
    // Runs even when making the context current failed, so no context stays current after the
    // lookup.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    return fn;
}

}  // namespace

GLContext::~GLContext() { destroy(); }

bool GLContext::create(int major, int minor) {
    // A second create() first drops the earlier context and window, so one object never holds two.
    destroy();
    if (!windowClassReady()) {
        std::fprintf(stderr, "host: cannot register the GL window class (error %lu)\n", GetLastError());
        return false;
    }
    // Never shown: hosts render into their own framebuffers.
    HWND window = CreateWindowExW(0, kWindowClass, L"zi host", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  0, 0, 64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        std::fprintf(stderr, "host: cannot create the GL window (error %lu)\n", GetLastError());
        return false;
    }
    window_ = window;
    // The class has its own device context (CS_OWNDC), so this one stays valid for the window's
    // life and is not released here.
    HDC dc = GetDC(window);

    // The DC needs a pixel format before any context, the legacy one included, can be made on it.
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0 || !SetPixelFormat(dc, format, &pfd)) {
        std::fprintf(stderr, "host: no usable pixel format (error %lu)\n", GetLastError());
        destroy();
        return false;
    }

    CreateContextAttribsFn createContextAttribs = loadCreateContextAttribs(dc);
    if (!createContextAttribs) {
        std::fprintf(stderr, "host: wglCreateContextAttribsARB is not available\n");
        destroy();
        return false;
    }
    // For example, 4.1 asks for a forward-compatible core profile, while 3.1 asks for a
    // compatibility profile with no flags.
    const bool core = major > 3 || (major == 3 && minor >= 2);
    // Attribute and value pairs, ended by a single 0.
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB, major,
        WGL_CONTEXT_MINOR_VERSION_ARB, minor,
        WGL_CONTEXT_PROFILE_MASK_ARB, core ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB : WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
        WGL_CONTEXT_FLAGS_ARB, core ? WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB : 0,
        0};
    HGLRC context = createContextAttribs(dc, nullptr, attributes);
    if (!context) {
        std::fprintf(stderr, "host: cannot create a GL %d.%d context (error 0x%lx)\n", major, minor, GetLastError());
        destroy();
        return false;
    }
    // Stored before the make-current call, so destroy() deletes this context if that call fails.
    context_ = context;
    if (!wglMakeCurrent(dc, context)) {
        std::fprintf(stderr, "host: cannot make the GL context current (error %lu)\n", GetLastError());
        destroy();
        return false;
    }

    if (!loadGLEntryPoints()) {
        destroy();
        return false;
    }
    return true;
}

void GLContext::makeCurrent() {
    // GetDC returns the window's own device context, the same one the context was made on.
    if (window_ && context_) wglMakeCurrent(GetDC(static_cast<HWND>(window_)), static_cast<HGLRC>(context_));
}

// Releases and deletes the context before destroying the window. Both handles are nulled, so a
// second call does nothing.
void GLContext::destroy() {
    if (context_) {
        auto* context = static_cast<HGLRC>(context_);
        if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        context_ = nullptr;
    }
    if (window_) {
        DestroyWindow(static_cast<HWND>(window_));
        window_ = nullptr;
    }
}

// Both handles are needed, because create() can fail after the window exists but before the
// context does.
bool GLContext::valid() const { return window_ != nullptr && context_ != nullptr; }

}  // namespace host
