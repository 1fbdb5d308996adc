/*
 * Gives an atlas page its engine texture on first demand and holds one reference to it until it is
 * unbound or the page is destroyed. The page's own resolver takes precedence over a process-wide
 * one, which is read and replaced under a mutex.
 */
#include "skeleton/AtlasPage.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <mutex>

namespace skeleton {

namespace {

std::mutex s_defaultResolverLock; // guards s_defaultResolver
TextureResolver s_defaultResolver;

// Returns a copy, so the lock is free again before the resolver runs. The resolver may therefore
// replace the default itself without deadlocking.
TextureResolver defaultResolver()
{
    std::lock_guard<std::mutex> lock(s_defaultResolverLock);
    return s_defaultResolver;
}

} // namespace

AtlasPage::AtlasPage(std::string name, std::string path)
    : m_name(std::move(name)), m_path(std::move(path))
{}

AtlasPage::~AtlasPage()
{
    unbindTexture();
}

void AtlasPage::setDefaultTextureResolver(TextureResolver resolver)
{
    std::lock_guard<std::mutex> lock(s_defaultResolverLock);
    s_defaultResolver = std::move(resolver);
}

engine::Ref* AtlasPage::getTexture()
{
    if (m_texture) return m_texture;
    TextureResolver resolver = m_resolver ? m_resolver : defaultResolver();
    TextureInfo info;
    if (resolver) info = resolver(*this);
    if (!info.texture) {
        if (!m_reportedMissing) {
            engine::logDebug("skeleton::AtlasPage::getTexture", "no texture for page " + m_path);
            m_reportedMissing = true;
        }
        return nullptr;
    }
    // This reference is matched by the release in unbindTexture.
    info.texture->retain();
    m_texture = info.texture;
    // A page read without a "size:" line takes the texture's size; region UVs follow it.
    if (!hasSize() && info.width > 0 && info.height > 0) {
        setSize(static_cast<float>(info.width), static_cast<float>(info.height));
    }
    return m_texture;
}

void AtlasPage::unbindTexture()
{
    if (!m_texture) return;
    m_texture->release();
    // Clearing the pointer keeps a later unbind, or the destructor, from releasing twice.
    m_texture = nullptr;
}

void AtlasPage::setSize(float width, float height)
{
    m_width = width;
    m_height = height;
}

void AtlasPage::setFilters(AtlasFilter minFilter, AtlasFilter magFilter)
{
    m_minFilter = minFilter;
    m_magFilter = magFilter;
}

void AtlasPage::setWraps(AtlasWrap u, AtlasWrap v)
{
    m_wrapU = u;
    m_wrapV = v;
}

} // namespace skeleton
