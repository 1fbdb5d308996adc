#pragma once

#include "skeleton/VertexAttachment.h"

namespace skeleton {

// A polygon for hit tests; never drawn.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::BoundingBox)
    {}
};

} // namespace skeleton
