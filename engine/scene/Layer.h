#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-screen container and the base of most framework classes. Like a scene: content
// size is the design (window) size, anchor (0.5, 0.5) ignored for the position. Every
// hook (init, the stage callbacks, update, visit, the colour propagation and the camera
// mask) is the node's virtual, for subclasses to override.
class Layer : public Node {
public:
    static Layer* create();

    bool init() override;

protected:
    Layer() = default;
    ~Layer() override = default;
};

} // namespace engine
