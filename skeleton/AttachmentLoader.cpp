/*
 * Supplies the default makers for the two attachments that need no picture: both build the object
 * from its name alone, hand ownership to the caller, and never return null or set `error`.
 */
#include "skeleton/AttachmentLoader.h"

#include "skeleton/BoundingBoxAttachment.h"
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

} // namespace skeleton
