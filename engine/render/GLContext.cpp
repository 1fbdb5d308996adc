#include "engine/render/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

bool hasExtension(const char* list, const char* name)
{
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + length, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

} // namespace

GLContext* GLContext::getInstance()
{
    // Kept for the life of the process: textures and programs in static caches may be
    // released at exit and must still find their context.
    static GLContext* s_instance = [] {
        auto* context = new GLContext();
        if (context->init()) return context;
        delete context;
        return static_cast<GLContext*>(nullptr);
    }();
    return s_instance;
}

bool GLContext::makeCurrent()
{
    if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE)
        return true;
    logDebug("GLContext::makeCurrent", "eglMakeCurrent failed", static_cast<int>(eglGetError()));
    return false;
}

bool GLContext::chooseDisplay()
{
    // The surfaceless platform needs no window system; older EGLs only offer the default one.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display != EGL_NO_DISPLAY && eglInitialize(m_display, nullptr, nullptr) == EGL_TRUE)
            return true;
    }
    setenv("EGL_PLATFORM", "surfaceless", 0);
    m_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (m_display != EGL_NO_DISPLAY && eglInitialize(m_display, nullptr, nullptr) == EGL_TRUE)
        return true;
    logDebug("GLContext::init", "no EGL display", static_cast<int>(eglGetError()));
    return false;
}

bool GLContext::init()
{
    // The pixel tests expect Mesa's software rasteriser; a caller may still choose otherwise.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!chooseDisplay()) return false;

    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig(m_display, configAttributes, &config, 1, &configCount) != EGL_TRUE)
        configCount = 0;
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        logDebug("GLContext::init", "no OpenGL ES API", static_cast<int>(eglGetError()));
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Without a matching config, a configless context (EGL_KHR_no_config_context) still works.
    m_context = eglCreateContext(m_display, configCount > 0 ? config : EGL_NO_CONFIG_KHR,
                                 EGL_NO_CONTEXT, contextAttributes);
    if (m_context == EGL_NO_CONTEXT) {
        logDebug("GLContext::init", "eglCreateContext failed", static_cast<int>(eglGetError()));
        return false;
    }
    return makeCurrent();
}

} // namespace engine
