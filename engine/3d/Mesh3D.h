#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/3d/AABB.h"
#include "engine/render/Vertex.h"

namespace engine {

struct ModelMesh;
class ModelPose;
class Texture2D;

// One mesh of a Sprite3D: its vertices placed by the current pose (skinned on the CPU), its
// visibility, its picture and its bounding box in the sprite's space.
class Mesh3D {
public:
    explicit Mesh3D(const ModelMesh* data);
    ~Mesh3D();
    Mesh3D(const Mesh3D&) = delete;
    Mesh3D& operator=(const Mesh3D&) = delete;

    [[nodiscard]] const std::string& getName() const;
    void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    // Retained; null draws the vertex colours alone.
    void setTexture(Texture2D* texture);
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }

    // Places the vertices for `pose` (nothing when the pose did not change since), tinted by
    // `color` (premultiplied by its alpha) and lit from the front.
    void update(const ModelPose& pose, const Color4B& color);
    // The box of the placed vertices (as the last update left them; placed on first use).
    [[nodiscard]] const AABB& getAABB(const ModelPose& pose);
    [[nodiscard]] const std::vector<V3F_C4B_T2F>& getVertices() const { return m_vertices; }
    [[nodiscard]] const std::vector<uint16_t>& getIndices() const;

private:
    void place(const ModelPose& pose);

    const ModelMesh* m_data; // inside the sprite's model
    bool m_visible = true;
    Texture2D* m_texture = nullptr;
    std::vector<Vec3> m_positions; // placed, sprite space
    std::vector<Vec3> m_normals;
    std::vector<V3F_C4B_T2F> m_vertices;
    AABB m_box;
    bool m_placed = false;
    unsigned m_poseVersion = 0;
    Color4B m_color;
    bool m_colored = false;
};

} // namespace engine
