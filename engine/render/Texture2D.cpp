/*
 * Owns one GL texture name and the size, alpha flag and sampling settings that go with it.
 * Creation and replacement both pass through upload, which allocates storage and then applies the
 * filter and wrap settings; updateWithData only rewrites texels in existing storage. Texture binds
 * go through GLStateCache. Reading back uses a temporary framebuffer and restores the previous
 * one.
 */
#include "engine/render/Texture2D.h"

#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"

namespace engine {

namespace {

// Keeps the byte count within a signed 32-bit int: 16384 x 16384 x 4 is 2^30. The driver's own
// limit may be lower, and then glTexImage2D reports the error.
constexpr int kMaxSide = 16384;

} // namespace

Texture2D* Texture2D::createWithImage(Image* image)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture && texture->initWithImage(image)) {
        texture->autorelease();
        return texture;
    }
    if (texture) texture->release();
    return nullptr;
}

Texture2D* Texture2D::createWithData(const void* rgba, int width, int height)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture && texture->initWithData(rgba, width, height)) {
        texture->autorelease();
        return texture;
    }
    if (texture) texture->release();
    return nullptr;
}

Texture2D::~Texture2D()
{
    GLStateCache::getInstance()->deleteTexture(m_name);
}

bool Texture2D::initWithImage(Image* image)
{
    if (!image || image->getDataLength() == 0) {
        logDebug("Texture2D::initWithImage", "no image");
        return false;
    }
    if (!upload(image->getData(), image->getWidth(), image->getHeight())) return false;
    // Set only after a successful upload, so a failed one leaves the flag as it was.
    m_premultiplied = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithData(const void* rgba, int width, int height)
{
    if (!upload(rgba, width, height)) return false;
    m_premultiplied = false;
    return true;
}

bool Texture2D::upload(const void* rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        logDebug("Texture2D::upload", "bad size", width);
        return false;
    }
    // An existing name is reused, which lets replaceWithImage swap the storage under everything
    // that draws this texture.
    if (m_name == 0) glGenTextures(1, &m_name);
    if (m_name == 0) {
        logDebug("Texture2D::upload", "glGenTextures gave no name");
        return false;
    }
    // Forget errors of earlier calls, so the one read below is this upload's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLStateCache::getInstance()->bindTexture2D(0, m_name);
    // Rows are tightly packed. A row 3 texels wide has 12 bytes, and an alignment of 8 left by
    // other code would make GL step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        logDebug("Texture2D::upload", "glTexImage2D failed", static_cast<int>(error));
        return false;
    }
    // The size is stored only once GL has accepted the storage, since updateWithData checks its
    // rectangle against it.
    m_pixelsWide = width;
    m_pixelsHigh = height;
    // Needed for fresh storage: GL's default minifying filter expects mipmaps, and with only level
    // 0 present the texture would be incomplete.
    applyParameters();
    return true;
}

bool Texture2D::updateWithData(const void* rgba, int x, int y, int width, int height)
{
    // Subtracting avoids the overflow that x + width could cause. In a texture 100 wide, a
    // rectangle 30 wide may start at 70 at most.
    if (m_name == 0 || width <= 0 || height <= 0 || x < 0 || y < 0 || x > m_pixelsWide - width ||
        y > m_pixelsHigh - height) {
        logDebug("Texture2D::updateWithData", "rectangle outside the texture", x);
        return false;
    }
    std::vector<uint8_t> zeros;
    // glTexSubImage2D does not treat null as a request for zeros, so a real buffer is passed: 3 x
    // 2 texels take 24 bytes.
    if (!rgba) {
        zeros.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        rgba = zeros.data();
    }
    GLStateCache::getInstance()->bindTexture2D(0, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool Texture2D::replaceWithImage(Image* image)
{
    if (!image || image->getDataLength() == 0) {
        logDebug("Texture2D::replaceWithImage", "no image");
        return false;
    }
    // Reset before the upload because upload applies these two settings to the new storage.
    m_filter = TextureFilter::Linear;
    m_wrap = TextureWrap::ClampToEdge;
    if (!upload(image->getData(), image->getWidth(), image->getHeight())) return false;
    m_premultiplied = image->hasPremultipliedAlpha();
    return true;
}

void Texture2D::setFilter(TextureFilter filter)
{
    m_filter = filter;
    // Before the first upload the setting is only remembered, and upload applies it later.
    if (m_name != 0) applyParameters();
}

void Texture2D::setWrap(TextureWrap wrap)
{
    m_wrap = wrap;
    if (m_name != 0) applyParameters();
}

void Texture2D::applyParameters()
{
    GLint filter = GL_LINEAR;
    switch (m_filter) {
    case TextureFilter::Linear:
        filter = GL_LINEAR;
        break;
    case TextureFilter::Nearest:
        filter = GL_NEAREST;
        break;
    }
    GLint wrap = GL_CLAMP_TO_EDGE;
    switch (m_wrap) {
    case TextureWrap::ClampToEdge:
        wrap = GL_CLAMP_TO_EDGE;
        break;
    case TextureWrap::Repeat:
        // OpenGL ES 2.0 without an extension requires power-of-two sides for repeating, such as
        // 256 x 128.
        wrap = GL_REPEAT;
        break;
    }
    GLStateCache::getInstance()->bindTexture2D(0, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

Size Texture2D::getContentSizeInPixels() const
{
    return {static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)};
}

Size Texture2D::getContentSize() const
{
    return getContentSizeInPixels();
}

Image* Texture2D::readImage() const
{
    if (m_name == 0) return nullptr;
    GLint previous = 0;
    // The framebuffer bound now may be the one being rendered to, so it is remembered and bound
    // again on success and failure alike.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
    Image* image = nullptr;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        image = FrameBuffer::readPixels(0, 0, m_pixelsWide, m_pixelsHigh, false);
    } else {
        logDebug("Texture2D::readImage", "texture cannot be read", static_cast<int>(m_name));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    // GL stores no alpha convention, so the texture's flag is handed on to the image.
    if (image) image->setPremultipliedAlpha(m_premultiplied);
    return image;
}

} // namespace engine
