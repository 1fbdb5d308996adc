#pragma once

namespace engine {

// The process's headless OpenGL ES 2.0 context: EGL on Mesa's surfaceless platform (the
// default display when that platform is missing), no window surface. Made once, on first
// use, and kept for the life of the process; drawing goes into framebuffer objects.
// Main thread only.
class GLContext {
public:
    // The context, created and made current on the first call; null when EGL gives none
    // (one diagnostic line says why).
    static GLContext* getInstance();

    // Makes the context current on the calling thread.
    bool makeCurrent();

private:
    GLContext() = default;
    bool init();
    bool chooseDisplay();

    void* m_display = nullptr; // EGLDisplay
    void* m_context = nullptr; // EGLContext
};

} // namespace engine
