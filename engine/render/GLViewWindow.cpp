/*
 * Opens an SDL window with an OpenGL ES 2.0 context and presents frames through it. Setup runs in
 * a fixed order: video subsystem, context attributes, window, context, then making it current.
 * Each step records what it obtained, so the destructor can undo a setup that stopped halfway.
 */
#include "engine/render/GLViewWindow.h"

#include <SDL.h>

#include <new>

#include "engine/base/Log.h"

namespace engine {

GLViewWindow* GLViewWindow::create(const std::string& title, int width, int height)
{
    auto* view = new (std::nothrow) GLViewWindow();
    if (view && view->init(title, width, height)) {
        view->autorelease();
        return view;
    }
    if (view) view->release();
    return nullptr;
}

GLViewWindow::~GLViewWindow()
{
    // Taken down in reverse order of creation: the context goes before its window, and both before
    // the video subsystem.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GLViewWindow::init(const std::string& title, int width, int height)
{
    if (width <= 0 || height <= 0) {
        logDebug("GLViewWindow::init", "bad size", width);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logDebug("GLViewWindow::init", std::string("no video: ") + SDL_GetError());
        return false;
    }
    // Set only after success, so a failed start isn't matched by a quit; SDL counts subsystem
    // starts.
    m_videoStarted = true;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        logDebug("GLViewWindow::init", std::string("no window: ") + SDL_GetError());
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        logDebug("GLViewWindow::init", std::string("no GLES 2 context: ") + SDL_GetError());
        return false;
    }
    // An interval of 1 makes swaps wait for the display's refresh. A refusal is ignored, and the
    // view works without it.
    SDL_GL_SetSwapInterval(1);
    return makeCurrent();
}

Size GLViewWindow::getFrameSize() const
{
    int width = 0;
    int height = 0;
    // The drawable is measured in pixels and can be larger than the window on a high-density
    // display: at a scale of 2, a window 800 wide reports 1600.
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

bool GLViewWindow::setFrameSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        logDebug("GLViewWindow::setFrameSize", "bad size", width);
        return false;
    }
    // SDL returns no result here, so true means only that the request was made.
    SDL_SetWindowSize(m_window, width, height);
    return true;
}

bool GLViewWindow::makeCurrent()
{
    if (SDL_GL_MakeCurrent(m_window, m_context) == 0) return true;
    logDebug("GLViewWindow::makeCurrent", SDL_GetError());
    return false;
}

void GLViewWindow::swapBuffers()
{
    SDL_GL_SwapWindow(m_window);
}

} // namespace engine
