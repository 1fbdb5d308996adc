#pragma once

#include <string>
#include <unordered_map>

namespace engine {
class Texture2D;
}

namespace skeleton {

// Textures by page name, asked before the texture cache when an atlas page binds its
// texture. A picture made at run time (a render texture, a painted face) is shown in a slot
// by registering it under a page name and building an atlas whose page has that name.
//
// Main thread only: textures are engine objects, and pages bind at first draw (never while
// a worker parses). The instance lives as long as the program; at exit it releases nothing
// (GL and the engine's caches may be gone by then), so call clear to release the textures.
class SlotTextureRegistry {
public:
    static SlotTextureRegistry* getInstance();

    // Retains `texture` under `name`, replacing (releasing) what the name held. A null
    // texture or an empty name is refused with one diagnostic line.
    void addSlotAttachmentTexture(const std::string& name, engine::Texture2D* texture);
    // Releases the texture of that name; nothing happens when there is none.
    void removeSlotAttachmentTexture(const std::string& name);
    // The texture of that name; null (quietly) when there is none.
    [[nodiscard]] engine::Texture2D* getSlotAttachmentTexture(const std::string& name) const;
    // Releases every texture.
    void clearSlotAttachmentTextures();

    [[nodiscard]] size_t getTextureCount() const { return m_textures.size(); }

    SlotTextureRegistry(const SlotTextureRegistry&) = delete;
    SlotTextureRegistry& operator=(const SlotTextureRegistry&) = delete;

private:
    SlotTextureRegistry() = default;
    ~SlotTextureRegistry() = default; // releases nothing: see the class note

    std::unordered_map<std::string, engine::Texture2D*> m_textures; // retained
};

} // namespace skeleton
