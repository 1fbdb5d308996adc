/*
 * Builds the listener for events of one name, passing that name to the base class as the listener
 * id.
 */
#include "engine/event/EventListenerCustom.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {

// ---------------------------------------------------------------------------------------
EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const Callback& callback)
{
    // An empty name is refused before anything is allocated, so the caller must be ready for null.
    if (eventName.empty()) {
        logDebug("EventListenerCustom::create", "empty event name");
        return nullptr;
    }
    auto* listener = new (std::nothrow) EventListenerCustom(eventName);
    if (!listener) return nullptr;
    // The callback is stored as given; an empty one is accepted here.
    listener->onCustomEvent = callback;
    listener->autorelease();
    return listener;
}

// ---------------------------------------------------------------------------------------
EventListenerCustom::EventListenerCustom(const std::string& eventName)
    : EventListener(Type::Custom, eventName)
{}

} // namespace engine
