/*
 * Holds a triangle mesh's picture coordinates and turns them into page coordinates for its atlas
 * region. The geometry comes either from the setters or from another mesh through linkTo(), while
 * the region stays the mesh's own, so computeUVs() can map the same picture coordinates onto
 * different parts of a page.
 */
#include "skeleton/MeshAttachment.h"

#include "skeleton/AtlasRegion.h"

namespace skeleton {

MeshAttachment::MeshAttachment(std::string name, std::shared_ptr<AtlasRegion> region)
    : VertexAttachment(std::move(name), AttachmentType::Mesh), m_region(std::move(region))
{
    m_path = getName();
}

void MeshAttachment::setSize(float width, float height)
{
    m_width = width;
    m_height = height;
}

void MeshAttachment::computeUVs(float* out, size_t offset, size_t stride) const
{
    RegionUVs r;
    bool rotated = false;
    if (m_region) {
        r = m_region->getUVs();
        rotated = m_region->isRotated();
    }
    const float spanU = r.u2 - r.u;
    const float spanV = r.v2 - r.v;
    // The number of pairs written follows the stored UVs, so `out` needs room for offset + (count
    // - 1) * stride + 2 floats.
    const size_t count = m_regionUVs.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        const float s = m_regionUVs[i * 2];
        const float t = m_regionUVs[i * 2 + 1];
        float* target = out + offset + i * stride;
        if (rotated) {
            // Packed turned counter-clockwise: the picture's rows run along the page's u axis.
            target[0] = r.u + t * spanU;
            // The picture's top left, s = 0 and t = 0, lands on (r.u, r.v2), the packed bottom
            // left.
            target[1] = r.v + (1.0f - s) * spanV;
        } else {
            target[0] = r.u + s * spanU;
            target[1] = r.v + t * spanV;
        }
    }
}

// Takes a snapshot: later changes to the parent's geometry do not reach this mesh, so the parent
// must be complete first. Region, path and size are left alone. The parent is kept as a plain
// pointer and must outlive its use.
void MeshAttachment::linkTo(const MeshAttachment& parent, bool inheritDeform)
{
    m_parentMesh = &parent;
    m_inheritDeform = inheritDeform;
    if (parent.isWeighted()) {
        setWeightedVertices(parent.getVertexCount(), parent.getBones(), parent.getVertices());
    } else {
        setVertices(parent.getVertices());
    }
    m_regionUVs = parent.m_regionUVs;
    m_triangles = parent.m_triangles;
    m_hullLength = parent.m_hullLength;
}

} // namespace skeleton
