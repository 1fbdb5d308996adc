#pragma once

#include <mutex>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventTouch.h"

namespace engine {

class EventDispatcher;
class Touch;

// A finger as the platform reports it.
struct TouchPoint {
    int id = 0;
    Vec2 location; // design units, y up
};

// The platform side (desktop runner, test stage, view) pushes input here; the director
// drains it at the start of every frame. Draining turns the points into Touch objects,
// one per finger still down (kept by id, so moves update the same object), and dispatches
// touch and key events in push order.
//   began for an id already down    ignored (the finger is already tracked)
//   moved/ended/cancelled, unknown  ignored
//   ended/cancelled                 the touch leaves getAllTouches before its event
// Pushing may happen on any thread; draining and getAllTouches are for the main thread.
class InputQueue {
public:
    static InputQueue* getInstance();

    void pushTouchesBegan(const std::vector<TouchPoint>& points);
    void pushTouchesMoved(const std::vector<TouchPoint>& points);
    void pushTouchesEnded(const std::vector<TouchPoint>& points);
    void pushTouchesCancelled(const std::vector<TouchPoint>& points);
    void pushKeyPressed(KeyCode code);
    void pushKeyReleased(KeyCode code);

    // Delivers everything pushed so far, in push order. Input pushed by a callback waits
    // for the next call. A null dispatcher still updates the touches, delivering nothing.
    void dispatchPending(EventDispatcher* dispatcher);
    [[nodiscard]] bool hasPending() const;

    // The touches still down, oldest first (not retained for the caller).
    [[nodiscard]] std::vector<Touch*> getAllTouches() const;

    // Height of the view in design units; touches get their view location (y down) from it.
    void setViewHeight(float height) { m_viewHeight = height; }
    [[nodiscard]] float getViewHeight() const { return m_viewHeight; }

    // Drops pending input and the touches still down (tests).
    void reset();

private:
    InputQueue() = default;

    enum class Kind { Began, Moved, Ended, Cancelled, KeyPressed, KeyReleased };
    struct Item {
        Kind kind;
        std::vector<TouchPoint> points;
        KeyCode key = KeyCode::None;
    };

    void push(Item item);
    void deliverBegan(const std::vector<TouchPoint>& points, EventDispatcher* dispatcher);
    void deliverMoved(const std::vector<TouchPoint>& points, EventDispatcher* dispatcher);
    void deliverFinished(const std::vector<TouchPoint>& points, EventTouch::EventCode code,
                         EventDispatcher* dispatcher);
    void deliverKey(KeyCode code, bool pressed, EventDispatcher* dispatcher);
    Touch* findDown(int id) const;
    Vec2 toView(const Vec2& location) const;

    mutable std::mutex m_pendingMutex; // guards m_pending
    std::vector<Item> m_pending;
    std::vector<Touch*> m_down; // retained; oldest first
    float m_viewHeight = 0.0f;
};

} // namespace engine
