#pragma once

#include "engine/render/GLView.h"

namespace engine {

class FrameBuffer;

// The view of headless runs and tests: the process's EGL context (GLContext) and a
// framebuffer object of the frame size standing in for the screen.
class GLViewHeadless : public GLView {
public:
    // Null when there is no GL context or the framebuffer cannot be made.
    static GLViewHeadless* create(int width, int height);

    [[nodiscard]] Size getFrameSize() const override;
    bool setFrameSize(int width, int height) override;
    bool makeCurrent() override;
    [[nodiscard]] GLuint getDefaultFramebuffer() const override;
    void swapBuffers() override;

protected:
    GLViewHeadless() = default;
    ~GLViewHeadless() override;
    [[nodiscard]] bool init(int width, int height);

private:
    FrameBuffer* m_screen = nullptr; // retained
};

} // namespace engine
