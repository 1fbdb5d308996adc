#pragma once

#include <functional>
#include <string>

#include "engine/event/EventListener.h"

namespace engine {

class EventCustom;

// Listener of the custom events of one name; several listeners may share a name.
class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    // Null when the name is empty.
    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    [[nodiscard]] const std::string& getEventName() const { return getListenerId(); }

    Callback onCustomEvent;

protected:
    explicit EventListenerCustom(const std::string& eventName);
};

} // namespace engine
