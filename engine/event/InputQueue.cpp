/*
 * Collects touch and key input from other code and turns it into events when drained. The push
 * methods append items to a mutex-guarded list; dispatchPending takes the whole list and hands
 * each item to the deliver method for its kind. Those methods look fingers up by id in m_down,
 * update or create the Touch objects there, and dispatch one event per item. m_down has no lock,
 * so draining, getAllTouches and reset belong on one thread.
 */
#include "engine/event/InputQueue.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"

namespace engine {

// ---------------------------------------------------------------------------------------
InputQueue* InputQueue::getInstance()
{
    // A function-local static is built on the first call, and the language makes that safe even
    // when two threads arrive together.
    static InputQueue s_instance;
    return &s_instance;
}

// ---------------------------------------------------------------------------------------
void InputQueue::pushTouchesBegan(const std::vector<TouchPoint>& points)
{
    push({Kind::Began, points});
}

// ---------------------------------------------------------------------------------------
void InputQueue::pushTouchesMoved(const std::vector<TouchPoint>& points)
{
    push({Kind::Moved, points});
}

// ---------------------------------------------------------------------------------------
void InputQueue::pushTouchesEnded(const std::vector<TouchPoint>& points)
{
    push({Kind::Ended, points});
}

// ---------------------------------------------------------------------------------------
void InputQueue::pushTouchesCancelled(const std::vector<TouchPoint>& points)
{
    push({Kind::Cancelled, points});
}

// ---------------------------------------------------------------------------------------
void InputQueue::pushKeyPressed(KeyCode code)
{
    push({Kind::KeyPressed, {}, code});
}

// ---------------------------------------------------------------------------------------
void InputQueue::pushKeyReleased(KeyCode code)
{
    push({Kind::KeyReleased, {}, code});
}

// ---------------------------------------------------------------------------------------
void InputQueue::push(Item item)
{
    // Drops items that carry nothing: a touch push with no points has key None by default, and a
    // key push of None has no points. A real key passes although its point list is empty.
    if (item.points.empty() && item.key == KeyCode::None) return;
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending.push_back(std::move(item));
}

// ---------------------------------------------------------------------------------------
bool InputQueue::hasPending() const
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return !m_pending.empty();
}

// ---------------------------------------------------------------------------------------
void InputQueue::dispatchPending(EventDispatcher* dispatcher)
{
    // Take the batch first: callbacks may push more input, which waits for the next frame.
    std::vector<Item> batch;
    {
        // The lock covers only the swap. A callback that pushes input takes the same non-recursive
        // mutex, so holding it during delivery would deadlock.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        batch.swap(m_pending);
    }
    for (const Item& item : batch) {
        switch (item.kind) {
        case Kind::Began:
            deliverBegan(item.points, dispatcher);
            break;
        case Kind::Moved:
            deliverMoved(item.points, dispatcher);
            break;
        case Kind::Ended:
            deliverFinished(item.points, EventTouch::EventCode::Ended, dispatcher);
            break;
        case Kind::Cancelled:
            deliverFinished(item.points, EventTouch::EventCode::Cancelled, dispatcher);
            break;
        case Kind::KeyPressed:
            deliverKey(item.key, true, dispatcher);
            break;
        case Kind::KeyReleased:
            deliverKey(item.key, false, dispatcher);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
void InputQueue::deliverBegan(const std::vector<TouchPoint>& points, EventDispatcher* dispatcher)
{
    std::vector<Touch*> began;
    for (const TouchPoint& point : points) {
        // Also catches an id listed twice in one push, because the first occurrence is already in
        // m_down.
        if (findDown(point.id)) {
            logDebug("InputQueue::deliverBegan", "touch already down", point.id);
            continue;
        }
        Touch* touch = Touch::create(point.id, point.location);
        // On failure the finger stays untracked, so its later moves and end are ignored.
        if (!touch) continue;
        // create() set the view locations equal to the design ones; this second call gives them
        // the flipped y.
        touch->setTouchInfo(point.id, point.location, toView(point.location));
        // This reference belongs to m_down and keeps the touch beyond its autorelease;
        // deliverFinished or reset gives it back.
        touch->retain();
        m_down.push_back(touch);
        began.push_back(touch);
    }
    // Checked after the loop, so the fingers are tracked even when there is no dispatcher.
    if (began.empty() || !dispatcher) return;
    EventTouch event(EventTouch::EventCode::Began, began);
    dispatcher->dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
void InputQueue::deliverMoved(const std::vector<TouchPoint>& points, EventDispatcher* dispatcher)
{
    std::vector<Touch*> moved;
    for (const TouchPoint& point : points) {
        Touch* touch = findDown(point.id);
        if (!touch) continue; // a move of a finger we never saw go down
        // The tracked object is changed in place, so pointers obtained for the began event show
        // the new location too.
        touch->moveTo(point.location, toView(point.location));
        moved.push_back(touch);
    }
    if (moved.empty() || !dispatcher) return;
    EventTouch event(EventTouch::EventCode::Moved, moved);
    dispatcher->dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
void InputQueue::deliverFinished(const std::vector<TouchPoint>& points, EventTouch::EventCode code,
                                 EventDispatcher* dispatcher)
{
    std::vector<Touch*> finished;
    for (const TouchPoint& point : points) {
        Touch* touch = findDown(point.id);
        if (!touch) continue;
        // The final location is recorded first, so the event carries where the finger lifted, with
        // the last known place as previous.
        touch->moveTo(point.location, toView(point.location));
        // Off the list of touches still down before its event; the event keeps it alive.
        m_down.erase(std::find(m_down.begin(), m_down.end(), touch));
        // Still carries the reference m_down held. A repeated id in the same push is no longer
        // found and is skipped, so that reference is released just once.
        finished.push_back(touch);
    }
    if (finished.empty()) return;
    {
        // The event must be built before the releases below: its constructor retains each touch,
        // so no count can reach zero in between. The inner scope then ends the event, and its hold
        // on the touches, right after dispatch.
        EventTouch event(code, finished);
        for (Touch* touch : finished)
            touch->release(); // the event holds them now
        // Without a dispatcher the touches are still released and forgotten.
        if (dispatcher) dispatcher->dispatchEvent(&event);
    }
}

// ---------------------------------------------------------------------------------------
void InputQueue::deliverKey(KeyCode code, bool pressed, EventDispatcher* dispatcher)
{
    if (!dispatcher) return;
    EventKeyboard event(code, pressed);
    dispatcher->dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
std::vector<Touch*> InputQueue::getAllTouches() const
{
    // Returns a copy of the list, so a caller can loop over it while m_down changes, but must
    // retain any touch it wants to keep.
    return m_down;
}

// ---------------------------------------------------------------------------------------
void InputQueue::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.clear();
    }
    std::vector<Touch*> down;
    // m_down is emptied before the first release, so it never lists a touch whose reference is
    // already gone.
    down.swap(m_down);
    for (Touch* touch : down)
        touch->release();
}

// ---------------------------------------------------------------------------------------
Touch* InputQueue::findDown(int id) const
{
    // Began refuses ids already down, so at most one touch matches.
    for (Touch* touch : m_down)
        if (touch->getId() == id) return touch;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
Vec2 InputQueue::toView(const Vec2& location) const
{
    // Flips y about the view height: with a height of 480, y 100 becomes 380. While the height is
    // still its default 0, y 100 becomes -100, so the height must be set before input is drained.
    return Vec2(location.x, m_viewHeight - location.y);
}

} // namespace engine
