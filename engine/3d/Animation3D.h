#pragma once

#include <memory>
#include <string>

#include "engine/3d/ModelData.h"
#include "engine/base/Ref.h"

namespace engine {

class ModelPose;

// One skeletal animation of a model file: keys of translation, rotation and scale per node,
// interpolated linearly (rotations spherically) and held at the first and last key.
class Animation3D : public Ref {
public:
    // The animation `name` ("" for the first) of `file`; null (one diagnostic line) when the
    // file cannot be read or has no such animation.
    static Animation3D* create(const std::string& file, const std::string& name = "");
    // The same from a model already read (shared).
    static Animation3D* create(const std::shared_ptr<const ModelData>& model,
                               const std::string& name);

    [[nodiscard]] float getDuration() const { return m_animation->duration; }
    [[nodiscard]] const std::string& getName() const { return m_animation->name; }
    // Sets the local transforms of every node the animation moves (by name) to their values
    // at `seconds`; nodes it does not move keep theirs.
    void apply(float seconds, ModelPose& pose) const;

protected:
    Animation3D() = default;
    ~Animation3D() override = default;

private:
    std::shared_ptr<const ModelData> m_model;
    const ModelAnimation* m_animation = nullptr; // inside m_model
};

} // namespace engine
