/*
 * Maps names to textures and holds one reference for each entry, so every path that overwrites or
 * drops an entry also releases its texture. The lookup returns the stored pointer without
 * retaining it, so a caller that keeps it longer than the entry needs its own reference.
 */
#include "skeleton/SlotTextureRegistry.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace skeleton {

SlotTextureRegistry* SlotTextureRegistry::getInstance()
{
    static SlotTextureRegistry s_instance;
    return &s_instance;
}

void SlotTextureRegistry::addSlotAttachmentTexture(const std::string& name,
                                                   engine::Texture2D* texture)
{
    if (name.empty() || !texture) {
        engine::logDebug("SlotTextureRegistry::addSlotAttachmentTexture",
                         "no texture or no name " + name);
        return;
    }
    texture->retain(); // first: the name may already hold this texture
    auto found = m_textures.find(name);
    if (found != m_textures.end()) {
        // When the same texture is added again under its name, this release cancels the retain
        // above and the count is unchanged.
        found->second->release();
        found->second = texture;
        return;
    }
    m_textures.emplace(name, texture);
}

void SlotTextureRegistry::removeSlotAttachmentTexture(const std::string& name)
{
    auto found = m_textures.find(name);
    if (found == m_textures.end()) return;
    engine::Texture2D* texture = found->second;
    // Erased before the release, so code run by the texture's destruction no longer finds the
    // name.
    m_textures.erase(found);
    texture->release();
}

engine::Texture2D* SlotTextureRegistry::getSlotAttachmentTexture(const std::string& name) const
{
    auto found = m_textures.find(name);
    return found == m_textures.end() ? nullptr : found->second;
}

void SlotTextureRegistry::clearSlotAttachmentTextures()
{
    // Swapped out first, so a texture's destructor never sees a half-cleared map.
    std::unordered_map<std::string, engine::Texture2D*> textures;
    textures.swap(m_textures);
    for (auto& entry : textures)
        entry.second->release();
}

} // namespace skeleton
