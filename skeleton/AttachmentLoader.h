#pragma once

#include <memory>
#include <string>

namespace skeleton {

class BoundingBoxAttachment;
class ClippingAttachment;
class MeshAttachment;
class PathAttachment;
class PointAttachment;
class RegionAttachment;

// Makes the attachments a skeleton file asks for. The JSON reader fills in the geometry the
// file gives and calls updateOffset() on regions afterwards. Each maker returns null and sets
// `error` when it cannot make the attachment. Must be safe to call from a worker thread.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;

    // `path` names the picture (the attachment's name unless the file gives a "path").
    virtual std::unique_ptr<RegionAttachment>
    newRegionAttachment(const std::string& name, const std::string& path, std::string& error) = 0;
    virtual std::unique_ptr<MeshAttachment>
    newMeshAttachment(const std::string& name, const std::string& path, std::string& error) = 0;
    // These need no picture; the defaults just make them.
    virtual std::unique_ptr<BoundingBoxAttachment> newBoundingBoxAttachment(const std::string& name,
                                                                            std::string& error);
    virtual std::unique_ptr<PointAttachment> newPointAttachment(const std::string& name,
                                                                std::string& error);
    virtual std::unique_ptr<PathAttachment> newPathAttachment(const std::string& name,
                                                              std::string& error);
    virtual std::unique_ptr<ClippingAttachment> newClippingAttachment(const std::string& name,
                                                                      std::string& error);
};

} // namespace skeleton
