/*
 * Wraps an OpenGL ES framebuffer that draws into a texture or into a colour renderbuffer of its
 * own, with depth and stencil on request, and reads its pixels back. Both factories run an init
 * method that makes the framebuffer, attaches the buffers and ends in checkComplete(); the texture
 * kind does this through reattach(), which can be run again when the texture changes. Setup puts
 * the caller's framebuffer binding back, whereas bind() leaves its own in place for the drawing
 * and reading that follow. All of it needs a current GL context.
 */
#include "engine/render/FrameBuffer.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Accepts whole names only: a search for "GL_OES_depth" must pass over "GL_OES_depth24". Without
// an extension string the answer is false.
bool hasGLExtension(const char* name)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + length, name)) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    }
    return false;
}

// Restores the framebuffer binding of the caller when it leaves.
class BindingGuard {
public:
    // Must be constructed before the function binds its own framebuffer; the early returns are
    // then covered too.
    BindingGuard() { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previous); }
    ~BindingGuard() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous)); }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    GLint m_previous = 0;
};

// Leaves the new buffer bound to GL_RENDERBUFFER. The attach calls take it by name, and a failed
// allocation shows up in the completeness check.
GLuint makeRenderbuffer(GLenum format, int width, int height)
{
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return buffer;
}

void flipRows(uint8_t* rgba, int width, int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    // Swaps from the outside in: with 5 rows, 0 and 4, then 1 and 3, while row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgba + static_cast<size_t>(top) * rowBytes;
        uint8_t* b = rgba + static_cast<size_t>(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

} // namespace

FrameBuffer* FrameBuffer::createWithTexture(Texture2D* texture, bool depthStencil)
{
    auto* framebuffer = new (std::nothrow) FrameBuffer();
    if (framebuffer && framebuffer->initWithTexture(texture, depthStencil)) {
        framebuffer->autorelease();
        return framebuffer;
    }
    // Destroys the half-built object; the destructor skips every GL name that is still 0.
    if (framebuffer) framebuffer->release();
    return nullptr;
}

FrameBuffer* FrameBuffer::createWithRenderbuffer(int width, int height, bool depthStencil)
{
    auto* framebuffer = new (std::nothrow) FrameBuffer();
    if (framebuffer && framebuffer->initWithRenderbuffer(width, height, depthStencil)) {
        framebuffer->autorelease();
        return framebuffer;
    }
    if (framebuffer) framebuffer->release();
    return nullptr;
}

FrameBuffer::~FrameBuffer()
{
    deleteDepthStencil();
    if (m_colorBuffer != 0) glDeleteRenderbuffers(1, &m_colorBuffer);
    if (m_name != 0) glDeleteFramebuffers(1, &m_name);
    if (m_texture) m_texture->release();
}

bool FrameBuffer::initWithTexture(Texture2D* texture, bool depthStencil)
{
    if (!texture || texture->getName() == 0) {
        logDebug("FrameBuffer::initWithTexture", "no texture");
        return false;
    }
    // Held until the destructor, so the attached texture cannot be freed while this framebuffer
    // draws into it.
    assignRetained(m_texture, texture);
    m_wantsDepthStencil = depthStencil;
    glGenFramebuffers(1, &m_name);
    return reattach();
}

bool FrameBuffer::initWithRenderbuffer(int width, int height, bool depthStencil)
{
    if (width <= 0 || height <= 0) {
        logDebug("FrameBuffer::initWithRenderbuffer", "bad size", width);
        return false;
    }
    BindingGuard guard;
    // Set before attachDepthStencil(), which takes its buffer size from these fields.
    m_width = width;
    m_height = height;
    m_wantsDepthStencil = depthStencil;
    glGenFramebuffers(1, &m_name);
    glBindFramebuffer(GL_FRAMEBUFFER, m_name);
    m_colorBuffer = makeRenderbuffer(GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    if (depthStencil && !attachDepthStencil()) return false;
    return checkComplete("FrameBuffer::initWithRenderbuffer");
}

// Points the framebuffer at the texture's present GL name and size. It refuses a framebuffer made
// on a renderbuffer, which has no texture.
bool FrameBuffer::reattach()
{
    if (!m_texture || m_name == 0) return false;
    BindingGuard guard;
    glBindFramebuffer(GL_FRAMEBUFFER, m_name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           m_texture->getName(), 0);
    const bool resized =
        m_width != m_texture->getPixelsWide() || m_height != m_texture->getPixelsHigh();
    m_width = m_texture->getPixelsWide();
    m_height = m_texture->getPixelsHigh();
    // Depth and stencil must match the colour size, so a resize rebuilds them. The depth test is
    // also true after the stencil-only fallback, and then both are tried again; deleting first
    // frees the old stencil.
    if (m_wantsDepthStencil && (resized || m_depthBuffer == 0)) {
        deleteDepthStencil();
        if (!attachDepthStencil()) return false;
    }
    return checkComplete("FrameBuffer::reattach");
}

// Every path returns true, so it is the caller's checkComplete() that decides whether the result
// can be used.
bool FrameBuffer::attachDepthStencil()
{
    // Called with this framebuffer bound.
    if (hasGLExtension("GL_OES_packed_depth_stencil")) {
        m_depthBuffer = makeRenderbuffer(GL_DEPTH24_STENCIL8_OES, m_width, m_height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthBuffer);
        // One buffer serves both points. m_stencilBuffer stays 0, so the shared name is deleted
        // only once.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthBuffer);
        m_stencilBits = 8;
        return true;
    }
    m_depthBuffer = makeRenderbuffer(GL_DEPTH_COMPONENT16, m_width, m_height);
    m_stencilBuffer = makeRenderbuffer(GL_STENCIL_INDEX8, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_stencilBuffer);
    m_stencilBits = 8;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    // Some drivers refuse separate depth and stencil; clipping needs the stencil more.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &m_depthBuffer);
    // Cleared so that deleteDepthStencil() doesn't delete the name again and reattach() sees that
    // depth is absent.
    m_depthBuffer = 0;
    logDebug("FrameBuffer::attachDepthStencil", "no depth buffer beside the stencil");
    return true;
}

void FrameBuffer::deleteDepthStencil()
{
    if (m_depthBuffer != 0) glDeleteRenderbuffers(1, &m_depthBuffer);
    if (m_stencilBuffer != 0) glDeleteRenderbuffers(1, &m_stencilBuffer);
    m_depthBuffer = m_stencilBuffer = 0;
    m_stencilBits = 0;
}

// Tests whatever framebuffer is bound, so call it while this one still is. The status is logged in
// decimal: 0x8CD6, an incomplete attachment, appears as 36054.
bool FrameBuffer::checkComplete(const char* operation) const
{
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    logDebug(operation, "framebuffer incomplete", static_cast<int>(status));
    return false;
}

void FrameBuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_name);
}

// Reads from the framebuffer bound at the time, so call bind() first; x and y count from the
// bottom-left corner.
Image* FrameBuffer::readPixels(int x, int y, int width, int height, bool topDown)
{
    Image* image = Image::createWithRawData(width, height, nullptr);
    if (!image || !readPixelsInto(image, x, y, topDown)) return nullptr;
    return image;
}

bool FrameBuffer::readPixelsInto(Image* image, int x, int y, bool topDown)
{
    if (!image || image->getDataLength() == 0) {
        logDebug("FrameBuffer::readPixelsInto", "no image");
        return false;
    }
    // Packs rows without padding, as the image stores them: at an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12. The setting stays at 1 afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, image->getWidth(), image->getHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                 image->getData());
    // GL delivers the bottom row first, so a top-down picture needs its rows turned over.
    if (topDown) flipRows(image->getData(), image->getWidth(), image->getHeight());
    return true;
}

} // namespace engine
