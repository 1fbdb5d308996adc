#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skeleton {

class ClippingAttachment;
class Skeleton;
class Slot;

// Cuts triangles to the polygon of a clipping attachment while it is active. The polygon
// (made counter-clockwise) is split into convex pieces; each triangle is clipped against each
// piece (Sutherland-Hodgman), and what is left is fanned back into triangles, its texture
// coordinates interpolated across the original triangle. Drawing stays plain triangles, so
// clipped slots batch like any others.
class SkeletonClipping {
public:
    // Starts clipping with the slot's clipping attachment; ignored while one is active.
    void clipStart(const Skeleton& skeleton, const Slot& slot, const ClippingAttachment& clip);
    // Ends clipping after the clipping attachment's end slot has been drawn.
    void clipEnd(const Slot& slot);
    // Ends clipping whatever the slot.
    void clipEnd();
    [[nodiscard]] bool isClipping() const { return m_active; }

    // Clips the triangles (`indices` into `positions` and `uvs`, both (x, y) pairs) into the
    // output buffers below.
    void clipTriangles(const float* positions, const float* uvs, const uint16_t* indices,
                       size_t indexCount);
    [[nodiscard]] const std::vector<float>& getPositions() const { return m_positions; }
    [[nodiscard]] const std::vector<float>& getUVs() const { return m_uvs; }
    [[nodiscard]] const std::vector<uint16_t>& getIndices() const { return m_indices; }

    // The convex pieces of the active polygon (counter-clockwise (x, y) lists).
    [[nodiscard]] const std::vector<std::vector<float>>& getPieces() const { return m_pieces; }

    // One triangle clipped against one convex counter-clockwise polygon: the corners of what
    // is left, (x, y) pairs, empty when nothing is.
    static void clipTriangle(const float* triangle, const std::vector<float>& convex,
                             std::vector<float>& out);

private:
    bool m_active = false;
    int m_endSlotIndex = -1;
    std::vector<std::vector<float>> m_pieces;
    std::vector<float> m_positions;
    std::vector<float> m_uvs;
    std::vector<uint16_t> m_indices;
    std::vector<float> m_scratch;
};

} // namespace skeleton
