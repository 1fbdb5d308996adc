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

    // Writes getVertexCount() (x, y) points in skeleton space at out[offset + i * stride].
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
