/*
 * Maps an action's progress onto a stretch of animation time and writes the resulting pose into
 * the target Sprite3D.
 */
#include "engine/3d/Animate3D.h"

#include <new>

#include "engine/3d/Animation3D.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Log.h"

namespace engine {

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration)
{
    if (!animation) return nullptr;
    const float length = animation->getDuration();
    // Written as a negation so that a NaN start is refused too.
    if (!(fromTime >= 0.0f) || fromTime > length) {
        logDebug("Animate3D::create", "start outside the animation");
        return nullptr;
    }
    // A 3 second animation started at 1 with the default duration plays for 2 seconds.
    if (!(duration > 0.0f)) duration = length - fromTime;
    auto* action = new (std::nothrow) Animate3D();
    if (!action || !action->initWithDuration(duration)) {
        // m_animation is still null here, which is why the destructor checks it.
        if (action) action->release();
        return nullptr;
    }
    action->m_animation = animation;
    animation->retain();
    action->m_fromTime = fromTime;
    action->autorelease();
    return action;
}

Animate3D::~Animate3D()
{
    if (m_animation) m_animation->release();
}

void Animate3D::update(float t)
{
    auto* sprite = dynamic_cast<Sprite3D*>(getTarget());
    if (!sprite) return;
    // With m_fromTime 1 and a duration of 2, t = 0.5 samples the animation at second 2.
    m_animation->apply(m_fromTime + t * getDuration(), sprite->getPose());
}

} // namespace engine
