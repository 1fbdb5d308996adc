#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Mat4.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Vertex.h"

namespace engine {

class ProgramState;
class Texture2D;

// Indexed triangles of one texture, program state and blend function at a global z order.
// The renderer copies the vertices (moved to world space by `transform`) when the command is
// added, so the arrays only need to live until Renderer::addCommand returns. Consecutive
// commands with the same texture, program (when the state holds no values of its own) and
// blend function are drawn in one call.
class TrianglesCommand {
public:
    struct Triangles {
        const V3F_C4B_T2F* vertices = nullptr;
        size_t vertexCount = 0;
        const uint16_t* indices = nullptr; // three per triangle, into `vertices`
        size_t indexCount = 0;
    };

    // A null program state draws with the standard world-space program.
    void init(float globalZOrder, Texture2D* texture, ProgramState* programState,
              const BlendFunc& blend, const Triangles& triangles, const Mat4& transform,
              uint32_t flags);

    [[nodiscard]] float getGlobalZOrder() const { return m_globalZOrder; }
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }
    [[nodiscard]] ProgramState* getProgramState() const { return m_programState; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_blend; }
    [[nodiscard]] const Triangles& getTriangles() const { return m_triangles; }
    [[nodiscard]] const Mat4& getTransform() const { return m_transform; }
    [[nodiscard]] uint32_t getFlags() const { return m_flags; }

protected:
    Triangles m_triangles;

private:
    float m_globalZOrder = 0.0f;
    Texture2D* m_texture = nullptr;         // not retained: the renderer retains what it keeps
    ProgramState* m_programState = nullptr; // not retained
    BlendFunc m_blend;
    Mat4 m_transform;
    uint32_t m_flags = 0;
};

} // namespace engine
