/*
 * Passes the quad array on as a plain run of vertices and builds the indices that join the corners
 * into triangles. The index table grows to the largest count seen and is then reused.
 */
#include "engine/render/QuadCommand.h"

#include "engine/base/Log.h"

namespace engine {

namespace {

// Indices are 16-bit: one command holds at most this many quads.
constexpr size_t kMaxQuads = 65536 / 4;

} // namespace

void QuadCommand::init(float globalZOrder, Texture2D* texture, ProgramState* programState,
                       const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount,
                       const Mat4& transform, uint32_t flags)
{
    if (quadCount > kMaxQuads) {
        logDebug("QuadCommand::init", "too many quads", static_cast<int>(quadCount));
        quadCount = kMaxQuads;
    }
    // With the count at zero the renderer finds nothing to draw and skips the command.
    if (!quads) quadCount = 0;
    // Corners tl, bl, tr, br: triangles (tl, bl, tr) and (br, tr, bl).
    const size_t needed = quadCount * 6;
    // A quad's six indices depend on its number alone, so those built earlier stay valid and only
    // the added ones are filled in. Quad 2 has base 8 and gets 8, 9, 10, 11, 10, 9.
    if (m_indices.size() < needed) {
        const size_t first = m_indices.size() / 6;
        m_indices.resize(needed);
        for (size_t q = first; q < quadCount; ++q) {
            const auto base = static_cast<uint16_t>(q * 4);
            uint16_t* out = m_indices.data() + q * 6;
            out[0] = base;
            out[1] = static_cast<uint16_t>(base + 1);
            out[2] = static_cast<uint16_t>(base + 2);
            out[3] = static_cast<uint16_t>(base + 3);
            out[4] = static_cast<uint16_t>(base + 2);
            out[5] = static_cast<uint16_t>(base + 1);
        }
    }
    Triangles triangles;
    triangles.vertices = quads ? &quads->tl : nullptr;
    triangles.vertexCount = quadCount * 4;
    triangles.indices = m_indices.data();
    triangles.indexCount = needed;
    TrianglesCommand::init(globalZOrder, texture, programState, blend, triangles, transform, flags);
}

} // namespace engine
