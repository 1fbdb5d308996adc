/*
 * Looks up nodes and animations by linear scan, so the first of several equal names wins.
 */
#include "engine/3d/ModelData.h"

namespace engine {

int ModelData::findNode(const std::string& name) const
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The result points into the animations vector, so changing that vector can invalidate it.
const ModelAnimation* ModelData::findAnimation(const std::string& name) const
{
    if (name.empty()) return animations.empty() ? nullptr : &animations.front();
    for (const ModelAnimation& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

} // namespace engine
