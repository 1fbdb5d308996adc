#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class Image;

// The drawing surface: a frame of a size in pixels with RGBA 8/8/8/8, depth 24 and stencil 8,
// and the GL context that draws it. The headless view draws into a framebuffer object; a
// window view into the window. Main thread only.
class GLView : public Ref {
public:
    [[nodiscard]] virtual Size getFrameSize() const = 0; // pixels
    // The headless view makes new storage of the size; a window view resizes the window.
    virtual bool setFrameSize(int width, int height) = 0;
    virtual bool makeCurrent() = 0;
    // The framebuffer that is "the screen" (0 for a window).
    [[nodiscard]] virtual GLuint getDefaultFramebuffer() const = 0;
    void bindDefaultFramebuffer() const;
    // Shows the frame drawn so far (nothing to show when headless).
    virtual void swapBuffers() = 0;

    // The frame's pixels, top row first: the screenshot of the last drawing.
    [[nodiscard]] Image* readFramePixels() const;
    // A rectangle of the frame in pixels (origin bottom left, as GL counts), top row first.
    [[nodiscard]] Image* readPixels(const Rect& pixels) const;

protected:
    GLView() = default;
};

} // namespace engine
