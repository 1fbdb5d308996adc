#pragma once

#include <functional>
#include <vector>

#include "engine/event/EventListener.h"

namespace engine {

class Event;
class Touch;

// Multi-touch listener: each callback receives every touch of the event in that phase that
// no swallowing single-touch listener took (two fingers down together arrive as one list).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* kListenerId = "__touch_all_at_once";

    static EventListenerTouchAllAtOnce* create();

    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce();
};

} // namespace engine
