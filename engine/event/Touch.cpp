/*
 * Creates touches and updates their state, which lives in a single copyable TouchValue. Going down
 * sets the start, previous and current locations together; each move then shifts current into
 * previous and leaves start alone.
 */
#include "engine/event/Touch.h"

#include <new>

namespace engine {

// ---------------------------------------------------------------------------------------
Touch* Touch::create(int id, const Vec2& location)
{
    auto* touch = new (std::nothrow) Touch();
    if (!touch) return nullptr;
    touch->setTouchInfo(id, location);
    touch->autorelease();
    return touch;
}

// ---------------------------------------------------------------------------------------
Touch* Touch::createWithValue(const TouchValue& value)
{
    auto* touch = new (std::nothrow) Touch();
    if (!touch) return nullptr;
    // Copies the whole state, so a moved touch keeps its own start and previous locations, which
    // create() would reset.
    touch->m_value = value;
    touch->autorelease();
    return touch;
}

// ---------------------------------------------------------------------------------------
void Touch::setTouchInfo(int id, const Vec2& location, const Vec2& locationInView)
{
    m_value.id = id;
    m_value.location = location;
    m_value.previousLocation = location;
    m_value.startLocation = location;
    m_value.locationInView = locationInView;
    m_value.previousLocationInView = locationInView;
    m_value.startLocationInView = locationInView;
}

// ---------------------------------------------------------------------------------------
void Touch::moveTo(const Vec2& location, const Vec2& locationInView)
{
    // Previous must be saved before location is overwritten, or getDelta would be zero. Going down
    // at x 10, then moving to 15 and 18, leaves start 10, previous 15 and a delta of 3.
    m_value.previousLocation = m_value.location;
    m_value.location = location;
    m_value.previousLocationInView = m_value.locationInView;
    m_value.locationInView = locationInView;
}

// ---------------------------------------------------------------------------------------
Touch* Touch::clone() const
{
    return createWithValue(m_value);
}

} // namespace engine
