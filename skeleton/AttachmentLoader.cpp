/*
 * Supplies the fallback makers for hit polygons, points, paths and clipping polygons. Each hands
 * the caller sole ownership of a new object that has been given just its name. None of them
 * returns null or writes to the error string, so a subclass needs to override one only to
 * substitute its own object or to refuse an attachment.
 */
#include "skeleton/AttachmentLoader.h"

#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/ClippingAttachment.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/PointAttachment.h"

namespace skeleton {

std::unique_ptr<BoundingBoxAttachment>
AttachmentLoader::newBoundingBoxAttachment(const std::string& name, std::string& /*error*/)
{
    return std::make_unique<BoundingBoxAttachment>(name);
}

std::unique_ptr<PointAttachment> AttachmentLoader::newPointAttachment(const std::string& name,
                                                                      std::string& /*error*/)
{
    return std::make_unique<PointAttachment>(name);
}

std::unique_ptr<PathAttachment> AttachmentLoader::newPathAttachment(const std::string& name,
                                                                    std::string& /*error*/)
{
    return std::make_unique<PathAttachment>(name);
}

std::unique_ptr<ClippingAttachment> AttachmentLoader::newClippingAttachment(const std::string& name,
                                                                            std::string& /*error*/)
{
    return std::make_unique<ClippingAttachment>(name);
}

} // namespace skeleton
