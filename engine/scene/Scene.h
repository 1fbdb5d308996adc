#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Camera;

// The root of a drawn tree. Its content size is the design (window) size at creation, its
// anchor (0.5, 0.5) is the pivot of scale and rotation but is ignored for the position, so
// a scene at (0, 0) covers the design area.
class Scene : public Node {
public:
    static Scene* create();

    bool init() override;

    // The camera 3D nodes of this scene are drawn and touched through when they have none
    // of their own (retained); none by default.
    void setDefaultCamera(Camera* camera);
    [[nodiscard]] Camera* getDefaultCamera() const { return m_defaultCamera; }

protected:
    Scene() = default;
    ~Scene() override;

private:
    Camera* m_defaultCamera = nullptr;
};

} // namespace engine
