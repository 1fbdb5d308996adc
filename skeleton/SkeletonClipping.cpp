/*
 * Limits triangles to a polygon by cutting the geometry itself. clipStart() turns the polygon into
 * convex pieces, and until clipEnd() each clipTriangles() call cuts its triangles against those
 * pieces and replaces the contents of the output buffers, so the caller must use them before the
 * next call. The polygon is held as world vertices, so incoming positions must be in that same
 * space.
 */
#include "skeleton/SkeletonClipping.h"

#include "skeleton/ClippingAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"
#include "skeleton/Triangulator.h"

#include <cmath>
#include <limits>

namespace skeleton {

namespace {

// Which side of the directed edge a -> b the point is: positive on the left (inside a
// counter-clockwise polygon).
float side(float ax, float ay, float bx, float by, float px, float py)
{
    // This is twice the signed area of the triangle a, b, p, and 0 on the line itself. With a at
    // (0, 0) and b at (2, 0), the point (1, 1) gives 2 and (1, -1) gives -2.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

} // namespace

void SkeletonClipping::clipStart(const Skeleton& skeleton, const Slot& slot,
                                 const ClippingAttachment& clip)
{
    if (m_active) return;
    const size_t count = clip.getVertexCount();
    m_pieces.clear();
    // Set before the corner count is checked: a polygon with fewer than three corners still counts
    // as active but has no pieces, so clipTriangles() outputs nothing until clipping ends.
    m_active = true;
    m_endSlotIndex = clip.getEndSlotIndex();
    if (count < 3) return; // nothing can show through a degenerate polygon
    std::vector<float> polygon(count * 2);
    clip.computeWorldVertices(skeleton, slot, polygon.data());
    if (triangulator::signedArea(polygon) < 0.0f) {
        // Reverse into counter-clockwise order.
        for (size_t i = 0, j = count - 1; i < j; ++i, --j) {
            std::swap(polygon[i * 2], polygon[j * 2]);
            std::swap(polygon[i * 2 + 1], polygon[j * 2 + 1]);
        }
    }
    m_pieces = triangulator::decompose(polygon);
}

void SkeletonClipping::clipEnd(const Slot& slot)
{
    if (m_active && slot.getData().index == m_endSlotIndex) clipEnd();
}

void SkeletonClipping::clipEnd()
{
    m_active = false;
    m_endSlotIndex = -1;
    m_pieces.clear();
}

// Cuts by one polygon edge at a time, each pass working on what the last one left, which is right
// only for a convex polygon. `triangle` must not point into `out`, which is overwritten first.
void SkeletonClipping::clipTriangle(const float* triangle, const std::vector<float>& convex,
                                    std::vector<float>& out)
{
    out.assign(triangle, triangle + 6);
    std::vector<float> input;
    const size_t edges = convex.size() / 2;
    for (size_t e = 0; e < edges && !out.empty(); ++e) {
        const float ax = convex[e * 2];
        const float ay = convex[e * 2 + 1];
        const float bx = convex[((e + 1) % edges) * 2];
        const float by = convex[((e + 1) % edges) * 2 + 1];
        input.swap(out);
        out.clear();
        const size_t n = input.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const float px = input[i * 2];
            const float py = input[i * 2 + 1];
            const float qx = input[((i + 1) % n) * 2];
            const float qy = input[((i + 1) % n) * 2 + 1];
            const float sp = side(ax, ay, bx, by, px, py);
            const float sq = side(ax, ay, bx, by, qx, qy);
            if (sp >= 0.0f) {
                out.push_back(px);
                out.push_back(py);
            }
            // A corner exactly on the line is kept by the test above, so the strict comparisons
            // here avoid adding it twice. With sp 2 and sq -6, t is 2 / 8, a quarter of the way
            // from p to q.
            if ((sp > 0.0f && sq < 0.0f) || (sp < 0.0f && sq > 0.0f)) {
                // The edge p -> q crosses the clipping line: keep the crossing point.
                const float t = sp / (sp - sq);
                out.push_back(px + (qx - px) * t);
                out.push_back(py + (qy - py) * t);
            }
        }
    }
    if (out.size() < 6) out.clear();
}

void SkeletonClipping::clipTriangles(const float* positions, const float* uvs,
                                     const uint16_t* indices, size_t indexCount)
{
    m_positions.clear();
    m_uvs.clear();
    m_indices.clear();
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        const size_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const float triangle[6] = {positions[i0 * 2], positions[i0 * 2 + 1],
                                   positions[i1 * 2], positions[i1 * 2 + 1],
                                   positions[i2 * 2], positions[i2 * 2 + 1]};
        // Barycentric coordinates against the original triangle carry the texture across.
        const float x0 = triangle[0], y0 = triangle[1];
        const float e1x = triangle[2] - x0, e1y = triangle[3] - y0;
        const float e2x = triangle[4] - x0, e2y = triangle[5] - y0;
        // The weights below are divided by this, and they refer to the original corners, not the
        // reordered ones, so they match i0, i1 and i2. Corners (0, 0), (4, 0) and (0, 4) give 16;
        // the point (1, 1) then gets b1 and b2 of 0.25 and b0 of 0.5.
        const float det = e1x * e2y - e2x * e1y;
        if (std::fabs(det) < std::numeric_limits<float>::min()) continue; // no area to draw
        // A clockwise triangle clips the same once its corners are taken the other way round.
        float ordered[6];
        std::copy(triangle, triangle + 6, ordered);
        if (det < 0.0f) {
            std::swap(ordered[2], ordered[4]);
            std::swap(ordered[3], ordered[5]);
        }
        for (const std::vector<float>& piece : m_pieces) {
            clipTriangle(ordered, piece, m_scratch);
            const size_t corners = m_scratch.size() / 2;
            if (corners < 3) continue;
            // Indices are 16-bit, so a piece that would take the vertex count past 65535 ends the
            // whole call. What was output before it stays usable; the remaining triangles are
            // dropped.
            if (m_positions.size() / 2 + corners > std::numeric_limits<uint16_t>::max()) return;
            const auto first = static_cast<uint16_t>(m_positions.size() / 2);
            for (size_t c = 0; c < corners; ++c) {
                const float px = m_scratch[c * 2] - x0;
                const float py = m_scratch[c * 2 + 1] - y0;
                const float b1 = (px * e2y - e2x * py) / det;
                const float b2 = (e1x * py - px * e1y) / det;
                const float b0 = 1.0f - b1 - b2;
                m_positions.push_back(m_scratch[c * 2]);
                m_positions.push_back(m_scratch[c * 2 + 1]);
                m_uvs.push_back(b0 * uvs[i0 * 2] + b1 * uvs[i1 * 2] + b2 * uvs[i2 * 2]);
                m_uvs.push_back(b0 * uvs[i0 * 2 + 1] + b1 * uvs[i1 * 2 + 1] + b2 * uvs[i2 * 2 + 1]);
            }
            // What is left is convex, so a fan from its first corner covers it: four corners give
            // (0, 1, 2) and (0, 2, 3), each shifted by `first`.
            for (size_t c = 1; c + 1 < corners; ++c) {
                m_indices.push_back(first);
                m_indices.push_back(static_cast<uint16_t>(first + c));
                m_indices.push_back(static_cast<uint16_t>(first + c + 1));
            }
        }
    }
}

} // namespace skeleton
