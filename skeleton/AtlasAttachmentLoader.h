#pragma once

#include "skeleton/AttachmentLoader.h"

namespace skeleton {

class Atlas;

// Finds each attachment's picture in an atlas by its path. The loader shares the atlas, so
// the three (atlas, loader, data) can be disposed in any order.
class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(std::shared_ptr<const Atlas> atlas);

    std::unique_ptr<RegionAttachment> newRegionAttachment(const std::string& name,
                                                          const std::string& path,
                                                          std::string& error) override;
    std::unique_ptr<MeshAttachment> newMeshAttachment(const std::string& name,
                                                      const std::string& path,
                                                      std::string& error) override;

    [[nodiscard]] const std::shared_ptr<const Atlas>& getAtlas() const { return m_atlas; }

private:
    std::shared_ptr<const Atlas> m_atlas;
};

} // namespace skeleton
