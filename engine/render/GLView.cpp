/*
 * Reads pixels back from a view's own framebuffer, whichever one is bound at the time.
 */
#include "engine/render/GLView.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"

namespace engine {

void GLView::bindDefaultFramebuffer() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, getDefaultFramebuffer());
}

Image* GLView::readFramePixels() const
{
    const Size frame = getFrameSize();
    return readPixels(Rect(0.0f, 0.0f, frame.width, frame.height));
}

Image* GLView::readPixels(const Rect& pixels) const
{
    // Rounds the edges, not the size, so rectangles that share an edge meet without a gap: 0 to
    // 10.4 and 10.4 to 20 become 0 to 10 and 10 to 20.
    const int x = static_cast<int>(std::lround(pixels.getMinX()));
    const int y = static_cast<int>(std::lround(pixels.getMinY()));
    const int width = static_cast<int>(std::lround(pixels.getMaxX())) - x;
    const int height = static_cast<int>(std::lround(pixels.getMaxY())) - y;
    if (width <= 0 || height <= 0) {
        logDebug("GLView::readPixels", "empty rectangle", width);
        return nullptr;
    }
    // The read works on the bound framebuffer, so the caller's binding is saved and put back, even
    // when no image results.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bindDefaultFramebuffer();
    Image* image = FrameBuffer::readPixels(x, y, width, height, true);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

} // namespace engine
