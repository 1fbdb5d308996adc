#pragma once

#include <vector>

#include "engine/render/TrianglesCommand.h"

namespace engine {

// Quads (four corners each, see V3F_C4B_T2F_Quad) drawn as triangles.
class QuadCommand : public TrianglesCommand {
public:
    void init(float globalZOrder, Texture2D* texture, ProgramState* programState,
              const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount,
              const Mat4& transform, uint32_t flags);

private:
    std::vector<uint16_t> m_indices; // six per quad, kept between frames
};

} // namespace engine
