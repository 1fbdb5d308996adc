/*
 * Creates a keyboard listener filed under the fixed keyboard id, with both key callbacks left
 * empty for the caller to set.
 */
#include "engine/event/EventListenerKeyboard.h"

#include <new>

namespace engine {

// ---------------------------------------------------------------------------------------
EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    // The nothrow allocation reports failure as null, which is passed on.
    if (!listener) return nullptr;
    listener->autorelease();
    return listener;
}

// ---------------------------------------------------------------------------------------
EventListenerKeyboard::EventListenerKeyboard() : EventListener(Type::Keyboard, kListenerId) {}

} // namespace engine
