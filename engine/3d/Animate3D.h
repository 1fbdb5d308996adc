#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

class Animation3D;

// Plays a 3D animation on a Sprite3D: from `fromTime` for `duration` seconds of the
// animation (a duration of 0 or less plays to its end). Other targets are left alone.
class Animate3D : public ActionInterval {
public:
    // Null without an animation or with a start outside it.
    static Animate3D* create(Animation3D* animation, float fromTime = 0.0f, float duration = -1.0f);

    void update(float t) override;
    [[nodiscard]] Animation3D* getAnimation() const { return m_animation; }
    [[nodiscard]] float getFromTime() const { return m_fromTime; }

protected:
    Animate3D() = default;
    ~Animate3D() override;

private:
    Animation3D* m_animation = nullptr; // retained
    float m_fromTime = 0.0f;
};

} // namespace engine
