#pragma once

#include "skeleton/Attachment.h"

#include <vector>

namespace skeleton {

class Skeleton;
class Slot;

// An attachment made of vertices: either in the slot bone's space (unweighted), or each one
// a weighted sum of positions in several bones' spaces (weighted).
//
// Weighted storage: `bones` holds, per vertex, a count n then n bone indices; `vertices`
// holds, per vertex and bone, x, y and weight.
class VertexAttachment : public Attachment {
public:
    [[nodiscard]] size_t getVertexCount() const { return m_vertexCount; }
    [[nodiscard]] bool isWeighted() const { return !m_bones.empty(); }
    [[nodiscard]] const std::vector<int>& getBones() const { return m_bones; }
    [[nodiscard]] const std::vector<float>& getVertices() const { return m_vertices; }

    // Unweighted: (x, y) per vertex.
    void setVertices(std::vector<float> xy);
    // Weighted, in the layout above; `vertexCount` vertices.
    void setWeightedVertices(size_t vertexCount, std::vector<int> bones,
                             std::vector<float> vertices);

    // How many values a deform key holds: (x, y) per vertex when unweighted, per vertex and
    // bone when weighted (offsets added to the positions in each bone's space).
    [[nodiscard]] size_t getDeformLength() const;
    // The values deform keys are offsets from: the setup positions when unweighted, zeros
    // when weighted.
    void getSetupDeform(std::vector<float>& out) const;
    // Whether a deform key made for `keyed` applies to this attachment: itself, or the parent
    // of a linked mesh that inherits its parent's deform keys.
    [[nodiscard]] virtual bool appliesDeformOf(const VertexAttachment& keyed) const
    {
        return &keyed == this;
    }

    // Writes getVertexCount() (x, y) points in skeleton space at out[offset + i * stride],
    // taking the slot's deform when it holds one for this attachment.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out,
                              size_t offset = 0, size_t stride = 2) const;

protected:
    VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

private:
    size_t m_vertexCount = 0;
    std::vector<int> m_bones; // empty when unweighted
    std::vector<float> m_vertices;
};

} // namespace skeleton
