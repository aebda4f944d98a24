// An offscreen GL context for our host, tools and GL tests: a hidden window with a core-profile context.
#pragma once

namespace host {

class GLContext {
public:
    GLContext() = default;
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Creates the context (default 4.1 core), makes it current and initialises GLEW for the caller.
    bool create(int major = 4, int minor = 1);
    void makeCurrent();
    void destroy();
    bool valid() const;

private:
    void* window_ = nullptr;  // platform window handle
    void* context_ = nullptr; // platform context handle where the window does not own it
};

}  // namespace host
