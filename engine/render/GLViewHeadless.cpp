/*
 * Implements a view without a window by drawing into a framebuffer object with its own
 * renderbuffer. The context is made current first, because building the framebuffer needs it;
 * resizing replaces the whole object.
 */
#include "engine/render/GLViewHeadless.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLContext.h"

namespace engine {

GLViewHeadless* GLViewHeadless::create(int width, int height)
{
    auto* view = new (std::nothrow) GLViewHeadless();
    if (view && view->init(width, height)) {
        view->autorelease();
        return view;
    }
    // The destructor copes with a view whose init failed, as m_screen is then still null.
    if (view) view->release();
    return nullptr;
}

GLViewHeadless::~GLViewHeadless()
{
    if (m_screen) m_screen->release();
}

bool GLViewHeadless::init(int width, int height)
{
    if (!makeCurrent()) return false;
    return setFrameSize(width, height);
}

Size GLViewHeadless::getFrameSize() const
{
    if (!m_screen) return Size::ZERO;
    return {static_cast<float>(m_screen->getWidth()), static_cast<float>(m_screen->getHeight())};
}

bool GLViewHeadless::setFrameSize(int width, int height)
{
    if (m_screen && m_screen->getWidth() == width && m_screen->getHeight() == height) return true;
    // The new framebuffer is made before the old one is let go, so a failure leaves the old frame
    // in use. After a success getDefaultFramebuffer may return another name, so don't keep the
    // earlier one.
    FrameBuffer* screen = FrameBuffer::createWithRenderbuffer(width, height, true);
    if (!screen) {
        logDebug("GLViewHeadless::setFrameSize", "no framebuffer of width", width);
        return false;
    }
    assignRetained(m_screen, screen);
    return true;
}

bool GLViewHeadless::makeCurrent()
{
    GLContext* context = GLContext::getInstance();
    return context && context->makeCurrent();
}

GLuint GLViewHeadless::getDefaultFramebuffer() const
{
    return m_screen ? m_screen->getName() : 0;
}

void GLViewHeadless::swapBuffers()
{
    // Nothing is shown; finishing keeps a following read-back or timing honest.
    glFlush();
}

} // namespace engine
