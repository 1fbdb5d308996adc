#pragma once

#include "skeleton/VertexAttachment.h"

#include <memory>

namespace skeleton {

class AtlasRegion;

// A textured triangle mesh. `regionUVs` are 0..1 over the region's picture (v downwards);
// computeUVs() maps them onto the page. A linked mesh shares its parent's vertices, UVs and
// triangles but shows its own region and colour.
class MeshAttachment : public VertexAttachment {
public:
    MeshAttachment(std::string name, std::shared_ptr<AtlasRegion> region);

    [[nodiscard]] const std::shared_ptr<AtlasRegion>& getRegion() const { return m_region; }
    [[nodiscard]] const std::string& getPath() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }

    [[nodiscard]] const std::vector<float>& getRegionUVs() const { return m_regionUVs; }
    void setRegionUVs(std::vector<float> uvs) { m_regionUVs = std::move(uvs); }
    [[nodiscard]] const std::vector<unsigned short>& getTriangles() const { return m_triangles; }
    void setTriangles(std::vector<unsigned short> triangles) { m_triangles = std::move(triangles); }
    [[nodiscard]] int getHullLength() const { return m_hullLength; }
    void setHullLength(int hull) { m_hullLength = hull; }
    [[nodiscard]] float getWidth() const { return m_width; }
    [[nodiscard]] float getHeight() const { return m_height; }
    void setSize(float width, float height);

    // Writes getVertexCount() page (u, v) pairs at out[offset + i * stride].
    void computeUVs(float* out, size_t offset = 0, size_t stride = 2) const;

    // Linked meshes: copies the parent's geometry and remembers it (not owned).
    void linkTo(const MeshAttachment& parent, bool inheritDeform);
    [[nodiscard]] const MeshAttachment* getParentMesh() const { return m_parentMesh; }
    [[nodiscard]] bool getInheritDeform() const { return m_inheritDeform; }
    [[nodiscard]] bool appliesDeformOf(const VertexAttachment& keyed) const override
    {
        return &keyed == this || (m_inheritDeform && m_parentMesh == &keyed);
    }

private:
    std::shared_ptr<AtlasRegion> m_region;
    std::string m_path;
    std::vector<float> m_regionUVs;
    std::vector<unsigned short> m_triangles;
    int m_hullLength = 0;
    float m_width = 0.0f;
    float m_height = 0.0f;
    const MeshAttachment* m_parentMesh = nullptr;
    bool m_inheritDeform = true;
};

} // namespace skeleton
