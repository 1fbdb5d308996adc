#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a drawn tree. Its content size is the design (window) size at creation, its
// anchor (0.5, 0.5) is the pivot of scale and rotation but is ignored for the position, so
// a scene at (0, 0) covers the design area.
class Scene : public Node {
public:
    static Scene* create();

    bool init() override;

protected:
    Scene() = default;
    ~Scene() override = default;
};

} // namespace engine
