/*
 * Builds region and mesh attachments around atlas regions. Both factory methods look the region up
 * by path, pass it to the new attachment and record the path on it; on a miss they fill `error`
 * and return null.
 */
#include "skeleton/AtlasAttachmentLoader.h"

#include "skeleton/Atlas.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"

namespace skeleton {

AtlasAttachmentLoader::AtlasAttachmentLoader(std::shared_ptr<const Atlas> atlas)
    : m_atlas(std::move(atlas))
{}

std::unique_ptr<RegionAttachment>
AtlasAttachmentLoader::newRegionAttachment(const std::string& name, const std::string& path,
                                           std::string& error)
{
    // A null atlas is handled like an unknown path, so it ends in the same error.
    std::shared_ptr<AtlasRegion> region = m_atlas ? m_atlas->findRegion(path) : nullptr;
    if (!region) {
        error = "region \"" + path + "\" not found in the atlas (attachment \"" + name + "\")";
        return nullptr;
    }
    // `region` is empty after this move; the atlas still holds its own reference.
    auto attachment = std::make_unique<RegionAttachment>(name, std::move(region));
    attachment->setPath(path);
    return attachment;
}

std::unique_ptr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(const std::string& name,
                                                                         const std::string& path,
                                                                         std::string& error)
{
    // The lookup uses the path, not the name, so differently named meshes can show one region.
    std::shared_ptr<AtlasRegion> region = m_atlas ? m_atlas->findRegion(path) : nullptr;
    if (!region) {
        error = "region \"" + path + "\" not found in the atlas (mesh \"" + name + "\")";
        return nullptr;
    }
    auto attachment = std::make_unique<MeshAttachment>(name, std::move(region));
    attachment->setPath(path);
    return attachment;
}

} // namespace skeleton
