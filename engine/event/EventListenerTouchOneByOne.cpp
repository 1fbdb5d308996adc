/*
 * Creates a single-touch listener and keeps the list of touch ids it has claimed. The claim
 * methods are private and open to the dispatcher as a friend, while others can only query the
 * list.
 */
#include "engine/event/EventListenerTouchOneByOne.h"

#include <algorithm>
#include <new>

namespace engine {

// ---------------------------------------------------------------------------------------
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (!listener) return nullptr;
    listener->autorelease();
    return listener;
}

// ---------------------------------------------------------------------------------------
EventListenerTouchOneByOne::EventListenerTouchOneByOne()
    : EventListener(Type::TouchOneByOne, kListenerId)
{}

// ---------------------------------------------------------------------------------------
bool EventListenerTouchOneByOne::hasClaimed(int touchId) const
{
    // A linear search, since the list holds just the ids of claimed touches.
    return std::find(m_claimedTouchIds.begin(), m_claimedTouchIds.end(), touchId) !=
           m_claimedTouchIds.end();
}

// ---------------------------------------------------------------------------------------
void EventListenerTouchOneByOne::claim(int touchId)
{
    // Keeps each id in the list at most once, so claiming 3 twice stores one 3.
    if (!hasClaimed(touchId)) m_claimedTouchIds.push_back(touchId);
}

// ---------------------------------------------------------------------------------------
void EventListenerTouchOneByOne::unclaim(int touchId)
{
    // An id that was not claimed leaves the list unchanged.
    m_claimedTouchIds.erase(
        std::remove(m_claimedTouchIds.begin(), m_claimedTouchIds.end(), touchId),
        m_claimedTouchIds.end());
}

} // namespace engine
