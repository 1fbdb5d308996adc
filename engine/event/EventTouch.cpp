/*
 * Holds the touches of one touch event and owns one reference to each. Both the constructor and
 * later changes go through setTouches, and the destructor gives the references back.
 */
#include "engine/event/EventTouch.h"

#include "engine/event/Touch.h"

namespace engine {

// ---------------------------------------------------------------------------------------
EventTouch::EventTouch() : Event(Type::Touch) {}

// ---------------------------------------------------------------------------------------
EventTouch::EventTouch(EventCode code, const std::vector<Touch*>& touches)
    : Event(Type::Touch), m_code(code)
{
    // m_touches is still empty here, so this only retains.
    setTouches(touches);
}

// ---------------------------------------------------------------------------------------
EventTouch::~EventTouch()
{
    for (Touch* touch : m_touches)
        touch->release();
}

// ---------------------------------------------------------------------------------------
void EventTouch::setTouches(const std::vector<Touch*>& touches)
{
    // Retain the new set before releasing the old one: the two may share touches.
    std::vector<Touch*> kept;
    kept.reserve(touches.size());
    for (Touch* touch : touches) {
        // Nulls are dropped here, which is why the release loops can use each pointer without a
        // check.
        if (!touch) continue;
        touch->retain();
        kept.push_back(touch);
    }
    for (Touch* touch : m_touches)
        touch->release();
    m_touches = std::move(kept);
}

} // namespace engine
