/*
 * Holds the vertices of an attachment and turns them into skeleton-space points. An empty bone
 * list marks the unweighted form and decides in each method how the float array is read. Deform
 * values come from the slot and count only when their number matches getDeformLength.
 */
#include "skeleton/VertexAttachment.h"

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"

namespace skeleton {

void VertexAttachment::setVertices(std::vector<float> xy)
{
    m_vertexCount = xy.size() / 2;
    // An empty list is what switches the attachment back to unweighted.
    m_bones.clear();
    m_vertices = std::move(xy);
}

void VertexAttachment::setWeightedVertices(size_t vertexCount, std::vector<int> bones,
                                           std::vector<float> vertices)
{
    // The arrays are taken as they come; `bones` must hold a count and its indices for each of the
    // `vertexCount` vertices.
    m_vertexCount = vertexCount;
    m_bones = std::move(bones);
    m_vertices = std::move(vertices);
}

size_t VertexAttachment::getDeformLength() const
{
    // Two vertices with two bones each store 12 floats, which makes 8 deform values.
    return m_bones.empty() ? m_vertexCount * 2 : m_vertices.size() / 3 * 2;
}

void VertexAttachment::getSetupDeform(std::vector<float>& out) const
{
    if (m_bones.empty()) {
        out.assign(m_vertices.begin(), m_vertices.end());
    } else {
        out.assign(getDeformLength(), 0.0f);
    }
}

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out,
                                            size_t offset, size_t stride) const
{
    const std::vector<float>& deform = slot.getDeform();
    // A deform of another length is ignored and the setup positions are used.
    const bool deformed = !deform.empty() && deform.size() == getDeformLength();
    if (m_bones.empty()) {
        const Bone& bone = slot.getBone();
        // Unweighted deform values replace the positions; weighted ones are added to them.
        const float* source = deformed ? deform.data() : m_vertices.data();
        for (size_t i = 0; i < m_vertexCount; ++i) {
            const float x = source[i * 2];
            const float y = source[i * 2 + 1];
            float* target = out + offset + i * stride;
            target[0] = x * bone.getA() + y * bone.getB() + bone.getWorldX();
            target[1] = x * bone.getC() + y * bone.getD() + bone.getWorldY();
        }
        return;
    }
    const std::vector<Bone>& bones = skeleton.getBones();
    size_t b = 0;
    size_t v = 0;
    size_t f = 0; // into the deform offsets, two per vertex and bone
    for (size_t i = 0; i < m_vertexCount; ++i) {
        float wx = 0.0f;
        float wy = 0.0f;
        // b steps over the count and then the indices, while v and f run on across vertices.
        const int count = m_bones[b++];
        for (int j = 0; j < count; ++j, v += 3, f += 2) {
            const Bone& bone = bones[static_cast<size_t>(m_bones[b++])];
            const float x = m_vertices[v] + (deformed ? deform[f] : 0.0f);
            const float y = m_vertices[v + 1] + (deformed ? deform[f + 1] : 0.0f);
            const float weight = m_vertices[v + 2];
            // Weights are used as stored, without dividing by their sum.
            wx += (x * bone.getA() + y * bone.getB() + bone.getWorldX()) * weight;
            wy += (x * bone.getC() + y * bone.getD() + bone.getWorldY()) * weight;
        }
        float* target = out + offset + i * stride;
        target[0] = wx;
        target[1] = wy;
    }
}

} // namespace skeleton
