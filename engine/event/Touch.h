#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// The plain, copyable state of a touch: what a caller keeps when it needs the touch as it
// was at one moment (to end it later with the location it had then).
struct TouchValue {
    int id = 0;
    Vec2 location;         // design units, y up
    Vec2 previousLocation; // before the last move
    Vec2 startLocation;    // where the finger went down
    Vec2 locationInView;   // design units, y down from the top of the view
    Vec2 previousLocationInView;
    Vec2 startLocationInView;
};

// One finger on the screen, from touch-down to touch-up. The input queue keeps one object
// per finger still down and updates it in place, so a listener sees the same object for the
// began, every move and the end of that finger.
class Touch : public Ref {
public:
    // A touch that has just gone down at `location` (start, previous and current agree).
    static Touch* create(int id, const Vec2& location);
    // A new touch with the state of `value` (for instance a copy kept from earlier).
    static Touch* createWithValue(const TouchValue& value);

    // Starts the touch again at `location`: start, previous and current all become it.
    // The view location (y down) is given by whoever knows the view (the input queue); the
    // short form leaves the view locations equal to the design ones.
    void setTouchInfo(int id, const Vec2& location, const Vec2& locationInView);
    void setTouchInfo(int id, const Vec2& location) { setTouchInfo(id, location, location); }
    // Moves the touch: the current locations become the previous ones.
    void moveTo(const Vec2& location, const Vec2& locationInView);
    void moveTo(const Vec2& location) { moveTo(location, location); }

    [[nodiscard]] int getId() const { return m_value.id; }
    [[nodiscard]] Vec2 getLocation() const { return m_value.location; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return m_value.previousLocation; }
    [[nodiscard]] Vec2 getStartLocation() const { return m_value.startLocation; }
    // Current minus previous location.
    [[nodiscard]] Vec2 getDelta() const { return m_value.location - m_value.previousLocation; }
    [[nodiscard]] Vec2 getLocationInView() const { return m_value.locationInView; }
    [[nodiscard]] Vec2 getPreviousLocationInView() const { return m_value.previousLocationInView; }
    [[nodiscard]] Vec2 getStartLocationInView() const { return m_value.startLocationInView; }

    // A copy of the whole state; independent of later moves of this touch.
    [[nodiscard]] const TouchValue& getValue() const { return m_value; }
    // A new autoreleased touch with the same state.
    [[nodiscard]] Touch* clone() const;

protected:
    Touch() = default;

private:
    TouchValue m_value;
};

} // namespace engine
