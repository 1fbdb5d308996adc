#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/render/GL.h"

namespace engine {

// Where commands draw: a framebuffer, its viewport in pixels and the projection from the
// commands' world space to clip space. Optionally what to clear when drawing into it begins.
struct RenderTarget {
    GLuint framebuffer = 0;
    Rect viewport;
    Mat4 projection;

    // Any of GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT; 0 keeps the content.
    GLbitfield clearMask = 0;
    Color4F clearColor = Color4F::TRANSPARENT;
    float clearDepth = 1.0f;
    GLint clearStencil = 0;
};

} // namespace engine
