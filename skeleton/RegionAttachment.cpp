/*
 * Turns a placed picture into four corners and their texture coordinates. The work is split in
 * two: updateOffset() folds size, scale, rotation, position and trimmed whitespace into corner
 * offsets in the bone's space, and computeWorldVertices() only puts those offsets through the
 * bone's transform. The setters do not refresh the offsets, so they must be followed by
 * updateOffset(). Vertices and texture coordinates are written in the same corner order, so the
 * two can be interleaved in one buffer.
 */
#include "skeleton/RegionAttachment.h"

#include "skeleton/AtlasRegion.h"
#include "skeleton/Bone.h"

#include "engine/base/Geometry.h"

#include <cmath>

namespace skeleton {

RegionAttachment::RegionAttachment(std::string name, std::shared_ptr<AtlasRegion> region)
    : Attachment(std::move(name), AttachmentType::Region), m_region(std::move(region))
{
    // An original size may be negative, so the absolute value is taken for the box. Without a
    // region the default size stays.
    if (m_region) {
        m_width = std::fabs(m_region->getOriginalWidth());
        m_height = std::fabs(m_region->getOriginalHeight());
    }
    m_path = getName();
    updateOffset();
}

void RegionAttachment::updateOffset()
{
    // The region may be trimmed: it covers `regionW x regionH` of the original picture, at
    // `offset` from the original's bottom left. A negative original height flips it.
    float regionW = m_width, regionH = m_height;
    float originalW = m_width, originalH = m_height;
    float offsetX = 0.0f, offsetY = 0.0f;
    if (m_region) {
        regionW = m_region->getWidth();
        regionH = m_region->getHeight();
        originalW = m_region->getOriginalWidth();
        originalH = m_region->getOriginalHeight();
        offsetX = m_region->getOffsetX();
        offsetY = m_region->getOffsetY();
    }
    // Units per picture pixel along each axis; a picture of no size shows nothing.
    const float unitX = originalW != 0.0f ? m_width / originalW * m_scaleX : 0.0f;
    // A picture 100 pixels high shown at height 50 with scale 2 gives 50 / 100 * 2 = 1 unit per
    // pixel. The zero test avoids a division by zero.
    const float unitY = originalH != 0.0f ? m_height / originalH * m_scaleY : 0.0f;
    // The box is centred on the origin, then moved in by the trimmed margin. With width and
    // original width 100, scale 1, offset 10 and region width 60, left is -50 + 10 = -40 and right
    // is -40 + 60 = 20.
    const float left = -m_width * 0.5f * m_scaleX + offsetX * unitX;
    const float bottom = -m_height * 0.5f * m_scaleY + offsetY * unitY;
    const float right = left + regionW * unitX;
    const float top = bottom + regionH * unitY;

    const float radians = engine::degreesToRadians(m_rotation);
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < kVertexCount; ++i) {
        const float cx = corners[i * 2];
        const float cy = corners[i * 2 + 1];
        // Scale is already in the corners, rotation comes next and the position last, so the
        // position is neither scaled nor turned. At 90 degrees the corner (-40, -25) becomes (25,
        // -40) before the position is added.
        m_offsets[i * 2] = cx * cosine - cy * sine + m_x;
        m_offsets[i * 2 + 1] = cx * sine + cy * cosine + m_y;
    }
}

bool RegionAttachment::copyGeometryFrom(const Attachment& other)
{
    if (other.getType() != AttachmentType::Region) return false;
    // The type test above is what makes this cast valid.
    const auto& source = static_cast<const RegionAttachment&>(other);
    m_x = source.m_x;
    m_y = source.m_y;
    m_scaleX = source.m_scaleX;
    m_scaleY = source.m_scaleY;
    m_rotation = source.m_rotation;
    m_width = source.m_width;
    m_height = source.m_height;
    // The fields were written directly, so the corners must be rebuilt here. Region and path stay
    // this attachment's own.
    updateOffset();
    return true;
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out, size_t offset,
                                            size_t stride) const
{
    for (int i = 0; i < kVertexCount; ++i) {
        const float ox = m_offsets[i * 2];
        const float oy = m_offsets[i * 2 + 1];
        float* target = out + offset + static_cast<size_t>(i) * stride;
        // Applies the bone's 2x2 matrix and then its world position. Both the offsets and the
        // bone's world transform must be current, since neither is recomputed here.
        target[0] = ox * bone.getA() + oy * bone.getB() + bone.getWorldX();
        target[1] = ox * bone.getC() + oy * bone.getD() + bone.getWorldY();
    }
}

void RegionAttachment::computeUVs(float* out, size_t offset, size_t stride) const
{
    RegionUVs r;
    bool rotated = false;
    if (m_region) {
        r = m_region->getUVs();
        rotated = m_region->isRotated();
    }
    // Bottom left, top left, top right, bottom right of the picture. A rotated region was
    // packed turned counter-clockwise, so the picture's top left sits at the packed bottom left.
    const float plain[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    // Matches the rotated branch of MeshAttachment::computeUVs(): the picture's bottom left maps
    // to (u2, v2) and its top left to (u, v2). A change to the packing direction has to be made in
    // both places.
    const float turned[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
    const float* uvs = rotated ? turned : plain;
    for (int i = 0; i < kVertexCount; ++i) {
        float* target = out + offset + static_cast<size_t>(i) * stride;
        target[0] = uvs[i * 2];
        target[1] = uvs[i * 2 + 1];
    }
}

// The corners keep their old values until updateOffset() runs, so several setters can share one
// recomputation.
void RegionAttachment::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

void RegionAttachment::setScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

// The size is divided by the region's original size in updateOffset(), so a new size stretches the
// picture rather than cropping it.
void RegionAttachment::setSize(float width, float height)
{
    m_width = width;
    m_height = height;
}

} // namespace skeleton
