#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/AABB.h"
#include "engine/3d/Mesh3D.h"
#include "engine/3d/ModelPose.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GL.h"
#include "engine/scene/Node.h"

namespace engine {

class Camera;
struct ModelData;
class Texture2D;

// A node showing a 3D model read from a file: its meshes (each with a visibility and a
// picture), the pose of its node tree, which Animate3D actions drive, and its bounding box.
//
// It draws with the depth test on, through its draw camera when it has one (getDrawCamera(),
// else the running scene's default camera), otherwise with the 2D projection of the target
// (the model then stands on the page like a sprite, z pointing at the viewer). The node's
// colour and opacity tint the model. Main thread only.
class Sprite3D : public Node {
public:
    // Null (one diagnostic line) when the file cannot be read.
    static Sprite3D* create(const std::string& file);

    virtual bool initWithFile(const std::string& file);

    // ---- model ----
    [[nodiscard]] const std::shared_ptr<const ModelData>& getModel() const { return m_model; }
    [[nodiscard]] size_t getMeshCount() const { return m_meshes.size(); }
    // Null past the end.
    [[nodiscard]] Mesh3D* getMeshByIndex(size_t index) const;
    [[nodiscard]] Mesh3D* getMeshByName(const std::string& name) const;
    // The picture of every mesh; false when the file cannot be loaded (nothing changes).
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    [[nodiscard]] ModelPose& getPose() { return m_pose; }
    [[nodiscard]] const ModelPose& getPose() const { return m_pose; }
    // The union of the boxes of the visible meshes, in the node's space, for the pose now.
    [[nodiscard]] AABB getAABB();
    // The box of getAABB() carried into the parent's space, seen from the front (x and y).
    [[nodiscard]] Rect getBoundingBox() const override;

    // The camera this node is drawn through; none by default.
    [[nodiscard]] virtual Camera* getDrawCamera() const { return nullptr; }
    // The draw camera, else the running scene's default camera, else null (2D projection).
    [[nodiscard]] Camera* getCameraForDrawing() const;

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite3D() = default;
    ~Sprite3D() override;

private:
    void drawMeshes(Renderer* renderer, const Mat4& transform);
    bool ensureBuffers();
    static Texture2D* getWhiteTexture();

    std::shared_ptr<const ModelData> m_model;
    std::vector<std::unique_ptr<Mesh3D>> m_meshes;
    ModelPose m_pose;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand m_command;
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
};

} // namespace engine
