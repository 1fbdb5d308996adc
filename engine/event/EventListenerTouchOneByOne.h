#pragma once

#include <functional>
#include <vector>

#include "engine/event/EventListener.h"

namespace engine {

class Event;
class Touch;

// Single-touch listener. onTouchBegan answers whether the listener claims the touch; the
// moves, the end and the cancel of a touch go only to the listeners that claimed it. When a
// claimer swallows touches, the touch is not offered to the listeners after it (swallowing
// may change at any time, also while registered).
class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* kListenerId = "__touch_one_by_one";

    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { m_swallowTouches = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return m_swallowTouches; }

    // Ids of the touches this listener claimed and that have not ended yet.
    [[nodiscard]] const std::vector<int>& getClaimedTouchIds() const { return m_claimedTouchIds; }
    [[nodiscard]] bool hasClaimed(int touchId) const;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne();

private:
    friend class EventDispatcher;
    void claim(int touchId);
    void unclaim(int touchId);

    bool m_swallowTouches = false;
    std::vector<int> m_claimedTouchIds;
};

} // namespace engine
