/*
 * Creates a multi-touch listener filed under its own fixed id, with all four phase callbacks left
 * empty for the caller to fill in.
 */
#include "engine/event/EventListenerTouchAllAtOnce.h"

#include <new>

namespace engine {

// ---------------------------------------------------------------------------------------
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (!listener) return nullptr;
    // Autoreleased, so a caller that keeps the listener must retain it.
    listener->autorelease();
    return listener;
}

// ---------------------------------------------------------------------------------------
EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce()
    : EventListener(Type::TouchAllAtOnce, kListenerId)
{}

} // namespace engine
