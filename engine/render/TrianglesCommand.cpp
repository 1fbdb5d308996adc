/*
 * Fills a draw command by plain assignment, replacing the values of any earlier init(); the vertex
 * and index arrays are referred to, not copied.
 */
#include "engine/render/TrianglesCommand.h"

namespace engine {

void TrianglesCommand::init(float globalZOrder, Texture2D* texture, ProgramState* programState,
                            const BlendFunc& blend, const Triangles& triangles,
                            const Mat4& transform, uint32_t flags)
{
    m_globalZOrder = globalZOrder;
    m_texture = texture;
    m_programState = programState;
    m_blend = blend;
    m_triangles = triangles;
    m_transform = transform;
    m_flags = flags;
}

} // namespace engine
