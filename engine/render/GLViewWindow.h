#pragma once

#include <string>

#include "engine/render/GLView.h"

struct SDL_Window;

namespace engine {

// A desktop window through SDL2 with its own OpenGL ES 2.0 context (RGBA 8/8/8/8, depth 24,
// stencil 8, double-buffered). The window's framebuffer is GL's default one (0). The runner
// polls SDL's events; the view only draws and presents. Use it instead of the headless view,
// never beside it: one GL context per process.
class GLViewWindow : public GLView {
public:
    // Null (one diagnostic line with SDL's reason) when there is no display or no GLES 2.
    static GLViewWindow* create(const std::string& title, int width, int height);

    [[nodiscard]] Size getFrameSize() const override; // the drawable, in pixels
    bool setFrameSize(int width, int height) override;
    bool makeCurrent() override;
    [[nodiscard]] GLuint getDefaultFramebuffer() const override { return 0; }
    void swapBuffers() override;

    [[nodiscard]] SDL_Window* getWindow() const { return m_window; }

protected:
    GLViewWindow() = default;
    ~GLViewWindow() override;
    [[nodiscard]] bool init(const std::string& title, int width, int height);

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;   // SDL_GLContext
    bool m_videoStarted = false; // this view holds a reference on SDL's video subsystem
};

} // namespace engine
