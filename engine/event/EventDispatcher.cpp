/*
 * Keeps registered listeners in one list per key and delivers touch, keyboard and custom events to
 * them in priority order. Registration puts a retained listener into the list of its key and, when
 * it is bound to a node, into that node's list; removal undoes both and releases it. A dispatch
 * copies the current order into a snapshot of retained entries and tests an entry just before
 * calling it, so callbacks may add, remove or pause listeners while it runs. The order comes from
 * a cache that is worked out again once the listener or tree generation has moved. Touches go
 * first to the one-by-one listeners, whose claims from the began stage decide who hears the later
 * stages, and those not swallowed go on to the all-at-once listeners.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchAllAtOnce.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Children in the order a visit draws them: by local z, then by order of arrival.
std::vector<Node*> childrenInDrawingOrder(const Node* node)
{
    // Sorts a copy, so asking for the order leaves the node's own child list as it was.
    std::vector<Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        if (a->getLocalZOrder() != b->getLocalZOrder())
            return a->getLocalZOrder() < b->getLocalZOrder();
        return a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    return children;
}

// Numbers every node under `node` in drawing order (children below z 0, the node, the rest).
void numberInDrawingOrder(const Node* node, size_t& counter,
                          std::unordered_map<const Node*, size_t>& order)
{
    // Children with z -1, 0 and 2 under a node give: child -1 gets 0, the node 1, child 0 gets 2,
    // child 2 gets 3. A higher number therefore means drawn later, that is, further in front.
    const std::vector<Node*> children = childrenInDrawingOrder(node);
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawingOrder(children[i], counter, order);
    // The counter is shared by the whole recursion and is not reset between trees, so numbers are
    // unique across a call of frontToBackOrder.
    order[node] = counter++;
    for (; i < children.size(); ++i)
        numberInDrawingOrder(children[i], counter, order);
}

// A node without a parent is its own top, so a detached node forms a tree of its own.
const Node* topOf(const Node* node)
{
    while (node->getParent())
        node = node->getParent();
    return node;
}

} // namespace

// ---------------------------------------------------------------------------------------
EventDispatcher* EventDispatcher::create()
{
    // The nothrow form yields null instead of throwing when memory runs out, which the next line
    // turns into a null result.
    auto* dispatcher = new (std::nothrow) EventDispatcher();
    if (!dispatcher) return nullptr;
    dispatcher->autorelease();
    return dispatcher;
}

// ---------------------------------------------------------------------------------------
EventDispatcher::~EventDispatcher()
{
    // Gives back the reference that registerListener took on each listener and clears its
    // registered mark, so a listener held elsewhere can be registered again.
    removeAllEventListeners();
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    // A null node must be refused here, because registerListener takes a null node to mean a
    // fixed-priority listener and would file this one with priority 0.
    if (!node) {
        logDebug("EventDispatcher::addEventListenerWithSceneGraphPriority", "null node");
        return;
    }
    registerListener(listener, node, 0);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // Node-bound listeners are stored with priority 0, so fixed ones need a sign: negative runs
    // before the scene graph's listeners, positive after them.
    if (fixedPriority == 0) {
        logDebug("EventDispatcher::addEventListenerWithFixedPriority",
                 "priority 0 is the scene graph's");
        return;
    }
    registerListener(listener, nullptr, fixedPriority);
}

// ---------------------------------------------------------------------------------------
EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    // Priority 1 places the listener after the negative priorities; among others of priority 1 for
    // the same name it keeps its turn by registration. The registration holds a reference, so the
    // listener lives until it is removed.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// ---------------------------------------------------------------------------------------
EventDispatcher::Key EventDispatcher::keyOf(const EventListener* listener)
{
    // Custom listeners are filed by type and event name, so a dispatch looks at the listeners of
    // that name alone. Other types share one list per type under an empty name, which is also the
    // key the touch and keyboard dispatches look up.
    if (listener->getType() == EventListener::Type::Custom)
        return {listener->getType(), listener->getListenerId()};
    return {listener->getType(), std::string()};
}

// ---------------------------------------------------------------------------------------
bool EventDispatcher::registerListener(EventListener* listener, Node* node, int fixedPriority)
{
    if (!listener) {
        logDebug("EventDispatcher::registerListener", "null listener");
        return false;
    }
    // The mark lives in the listener itself, so a listener can be in one dispatcher at a time, and
    // a second add leaves the first registration unchanged.
    if (listener->m_registered) {
        logDebug("EventDispatcher::registerListener",
                 "listener already registered " + listener->getListenerId());
        return false;
    }
    // This reference belongs to the registration and is returned at the end of unregister.
    listener->retain();
    listener->m_registered = true;
    listener->m_node = node;
    listener->m_fixedPriority = fixedPriority;
    // A new serial for each registration lets isCallable tell a listener that was removed and
    // added again from the one a running dispatch has in its snapshot.
    listener->m_registrationSerial = m_nextSerial++;
    // A node that is not on stage yet gets its listeners resumed when it enters.
    listener->m_paused = node && !node->isRunning();
    // Claims from an earlier registration must not let the listener receive moves or ends of
    // touches it has not begun here.
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->m_claimedTouchIds.clear();

    m_listeners[keyOf(listener)].push_back(listener);
    if (node) m_nodeListeners[node].push_back(listener);
    // Makes every cached order stale, whatever its key. The next snapshot of a key works its order
    // out again.
    ++m_listenerGeneration;
    return true;
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::unregister(EventListener* listener)
{
    if (!listener->m_registered) return;
    // The key is computed from the listener's type and id, so it has to be the same now as at
    // registration for the list to be found.
    auto found = m_listeners.find(keyOf(listener));
    if (found == m_listeners.end()) return;
    std::vector<EventListener*>& listeners = found->second;
    auto at = std::find(listeners.begin(), listeners.end(), listener);
    if (at == listeners.end()) return; // registered with another dispatcher
    listeners.erase(at);
    if (listeners.empty()) {
        // The cached order goes first: it is looked up by the key stored in the map entry that the
        // next line destroys.
        m_orderCache.erase(found->first);
        m_listeners.erase(found);
    }
    // Without this a cached order of the same key could still hold the pointer of the removed
    // listener.
    ++m_listenerGeneration;

    // Must come before the fields are reset below, since m_node is the key into the per-node
    // lists.
    if (Node* node = listener->m_node) {
        auto byNode = m_nodeListeners.find(node);
        if (byNode != m_nodeListeners.end()) {
            std::vector<EventListener*>& ofNode = byNode->second;
            ofNode.erase(std::remove(ofNode.begin(), ofNode.end(), listener), ofNode.end());
            // Empty lists are dropped, so no entry stays behind under the address of a node that
            // has gone and whose address may be used again.
            if (ofNode.empty()) m_nodeListeners.erase(byNode);
        }
    }

    // From here on isCallable rejects the listener, so a dispatch that already has it in its
    // snapshot passes over it. The other fields return to their unregistered values for a later
    // registration.
    listener->m_registered = false;
    listener->m_node = nullptr;
    listener->m_fixedPriority = 0;
    listener->m_paused = false;
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->m_claimedTouchIds.clear();
    // Last: releasing may destroy the listener, and with it whatever its callbacks hold.
    listener->release();
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener) return;
    unregister(listener);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::removeCustomEventListeners(const std::string& eventName)
{
    auto found = m_listeners.find({EventListener::Type::Custom, eventName});
    if (found == m_listeners.end()) return;
    // Works on a copy, because unregister erases from this very vector and, with the last
    // listener, removes the map entry that holds it.
    const std::vector<EventListener*> listeners = found->second;
    for (EventListener* listener : listeners)
        unregister(listener);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::removeEventListenersForType(EventListener::Type type)
{
    // Collected first and unregistered afterwards: unregister may erase map entries, which would
    // break the loop over m_listeners.
    std::vector<EventListener*> listeners;
    for (const auto& [key, ofKey] : m_listeners)
        if (key.first == type) listeners.insert(listeners.end(), ofKey.begin(), ofKey.end());
    for (EventListener* listener : listeners)
        unregister(listener);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (!target) return;
    // The node's destructor calls this (not recursive): touch nothing of the node but its address.
    std::vector<Node*> nodes{target};
    if (recursive) {
        // collectTree adds the target itself, so the starting entry is cleared to avoid listing it
        // twice.
        nodes.clear();
        collectTree(target, nodes);
    }
    // Gathers the pointers of all the nodes before removing any, as unregister shrinks the
    // per-node lists and erases those that become empty.
    std::vector<EventListener*> listeners;
    for (Node* node : nodes) {
        auto found = m_nodeListeners.find(node);
        if (found != m_nodeListeners.end())
            listeners.insert(listeners.end(), found->second.begin(), found->second.end());
    }
    for (EventListener* listener : listeners)
        unregister(listener);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::removeAllEventListeners()
{
    // Same two steps as in the other removals: copy the pointers out of the map, then unregister,
    // which changes the map.
    std::vector<EventListener*> listeners;
    for (const auto& entry : m_listeners)
        listeners.insert(listeners.end(), entry.second.begin(), entry.second.end());
    for (EventListener* listener : listeners)
        unregister(listener);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, recursive, true);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, recursive, false);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::setPausedForTarget(Node* target, bool recursive, bool paused)
{
    // Pausing changes no order, so the generation stays as it is. isCallable reads the flag just
    // before a call, so a pause made inside a callback already holds for the later listeners of
    // the same event.
    if (!target) return;
    std::vector<Node*> nodes;
    if (recursive)
        collectTree(target, nodes);
    else
        nodes.push_back(target);
    // Sets the flag on listeners registered now. One added to the node later takes its state from
    // whether the node is running at that moment.
    for (Node* node : nodes) {
        auto found = m_nodeListeners.find(node);
        if (found == m_nodeListeners.end()) continue;
        for (EventListener* listener : found->second)
            listener->m_paused = paused;
    }
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::collectTree(Node* target, std::vector<Node*>& out) const
{
    // The target comes before its descendants. The order does not matter to the callers, which
    // treat the result as a set.
    out.push_back(target);
    for (Node* child : target->getChildren())
        collectTree(child, out);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    // The registration and its serial are kept, unlike with a removal and a new add, so a dispatch
    // under way still calls the listener, at its old place. Going from -1 to 1 moves it from
    // before the scene graph's listeners to after them.
    if (!listener || !listener->m_registered) return;
    if (listener->m_node) {
        logDebug("EventDispatcher::setPriority", "a scene-graph listener keeps its node's place");
        return;
    }
    if (fixedPriority == 0) {
        logDebug("EventDispatcher::setPriority", "priority 0 is the scene graph's");
        return;
    }
    // The order is worked out again after this, so the next event sees the new place.
    listener->m_fixedPriority = fixedPriority;
    // Marks the cached orders as stale. The list in m_listeners is untouched and stays in
    // registration order, which settles ties between equal priorities.
    ++m_listenerGeneration;
}

// ---------------------------------------------------------------------------------------
bool EventDispatcher::hasEventListener(EventListener::Type type, const std::string& eventName) const
{
    // For types other than Custom the name is ignored, to match keyOf.
    const std::string name = type == EventListener::Type::Custom ? eventName : std::string();
    // Finding the key is enough, since unregister erases a list that becomes empty. Paused and
    // disabled listeners count too.
    return m_listeners.find({type, name}) != m_listeners.end();
}

// ---------------------------------------------------------------------------------------
std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* target) const
{
    // Hands out a copy in registration order. The pointers in it are not retained for the caller.
    auto found = m_nodeListeners.find(target);
    if (found == m_nodeListeners.end()) return {};
    return found->second;
}

// ---------------------------------------------------------------------------------------
std::vector<Node*> EventDispatcher::frontToBackOrder(const std::vector<Node*>& nodes) const
{
    // Number every node of the trees that hold these nodes in drawing order; trees follow
    // one another in the order their first listener was registered.
    std::vector<const Node*> tops;
    // Collects each tree's top once, so a tree with several listening nodes is numbered a single
    // time.
    for (const Node* node : nodes) {
        const Node* top = topOf(node);
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
    }
    std::unordered_map<const Node*, size_t> order;
    size_t counter = 0;
    for (const Node* top : tops)
        numberInDrawingOrder(top, counter, order);

    std::vector<Node*> sorted = nodes;
    // Global z decides first, then the drawing number, both from high to low. With A (global z 0,
    // number 5), B (0, number 2) and C (1, number 1) the result is C, A, B: what is drawn last
    // hears the event first.
    std::stable_sort(sorted.begin(), sorted.end(), [&order](const Node* a, const Node* b) {
        if (a->getGlobalZOrder() != b->getGlobalZOrder())
            return a->getGlobalZOrder() > b->getGlobalZOrder();
        return order[a] > order[b];
    });
    return sorted;
}

// ---------------------------------------------------------------------------------------
std::vector<EventDispatcher::Entry> EventDispatcher::takeSnapshot(const Key& key) const
{
    // With no listeners the answer is empty and dispatchOrder is not reached, so events nobody
    // listens to add no entry to the cache.
    auto found = m_listeners.find(key);
    if (found == m_listeners.end()) return {};
    const std::vector<EventListener*>& order = dispatchOrder(key, found->second);
    std::vector<Entry> snapshot;
    snapshot.reserve(order.size());
    for (EventListener* listener : order) {
        // Retained until releaseSnapshot, so an entry's pointer stays valid even when a callback
        // removes that listener.
        listener->retain();
        snapshot.push_back({listener, listener->m_registrationSerial});
    }
    return snapshot;
}

// Answers a reference into the cache, which a recalculation or the removal of the key's last
// listener invalidates. takeSnapshot copies it at once, before any callback can run.
const std::vector<EventListener*>&
EventDispatcher::dispatchOrder(const Key& key, const std::vector<EventListener*>& listeners) const
{
    CachedOrder& cached = m_orderCache[key];
    const uint64_t tree = Node::getTreeOrderGeneration();
    // Two counters are compared because the order depends on both: which listeners exist with
    // which priorities, and how the nodes are arranged. While neither has moved, repeated events
    // such as touch moves reuse the stored order.
    if (cached.listenerGeneration != m_listenerGeneration || cached.treeGeneration != tree) {
        cached.order = computeDispatchOrder(listeners);
        cached.listenerGeneration = m_listenerGeneration;
        cached.treeGeneration = tree;
    }
    return cached.order;
}

// Builds three groups one after another: negative priorities, node listeners from front to back,
// positive priorities. Registered as 3, -5, a node listener, -10, the result is -10, -5, the node
// listener, 3.
std::vector<EventListener*> EventDispatcher::computeDispatchOrder(
    const std::vector<EventListener*>& listeners) const // registration order
{
    std::vector<EventListener*> below;
    std::vector<EventListener*> above;
    std::vector<Node*> nodes;
    std::unordered_map<const Node*, std::vector<EventListener*>> ofNode;
    for (EventListener* listener : listeners) {
        if (Node* node = listener->m_node) {
            auto& list = ofNode[node];
            // An empty list means the node is met for the first time, so `nodes` holds it once
            // even when it has several listeners, and its listeners are not inserted twice below.
            if (list.empty()) nodes.push_back(node);
            list.push_back(listener);
        } else if (listener->m_fixedPriority < 0) {
            below.push_back(listener);
        } else {
            above.push_back(listener);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->m_fixedPriority < b->m_fixedPriority;
    };
    // A stable sort keeps registration order among equal priorities, as `listeners` arrives in
    // that order.
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);

    std::vector<EventListener*> order;
    order.reserve(listeners.size());
    order.insert(order.end(), below.begin(), below.end());
    // Skips the walk over the trees when no node has a listener of this kind. Listeners of one
    // node stay together, in the order they were registered.
    if (!nodes.empty())
        for (Node* node : frontToBackOrder(nodes))
            order.insert(order.end(), ofNode[node].begin(), ofNode[node].end());
    order.insert(order.end(), above.begin(), above.end());
    return order;
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::releaseSnapshot(std::vector<Entry>& snapshot)
{
    // May be the last reference to a listener that was removed during the dispatch, in which case
    // it is destroyed here, after its callbacks have returned.
    for (Entry& entry : snapshot)
        entry.listener->release();
    snapshot.clear();
}

// ---------------------------------------------------------------------------------------
bool EventDispatcher::isCallable(const Entry& entry)
{
    const EventListener* listener = entry.listener;
    // A listener removed and added again within a callback is registered, but under a new serial,
    // so it waits for the next event.
    if (!listener->m_registered || listener->m_registrationSerial != entry.serial) return false;
    if (!listener->m_enabled || listener->m_paused) return false;
    // Fixed-priority listeners have no node and pass. For the others the node must be on stage at
    // this moment, even when the listener was resumed by hand.
    return !listener->m_node || listener->m_node->isRunning();
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::callListener(const Entry& entry, Event* event,
                                   const std::function<void()>& fn)
{
    // The node may remove (and so destroy) itself from its own callback: keep it until the
    // callback returns. The snapshot keeps the listener.
    Node* node = entry.listener->m_node;
    if (node) node->retain();
    // Kept and put back afterwards, so a callback that passes the same event on to other listeners
    // finds its own target again when that inner dispatch returns.
    Node* previousTarget = event->getCurrentTarget();
    event->setCurrentTarget(node);
    fn();
    event->setCurrentTarget(previousTarget);
    if (node) node->release();
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchEvent(Event* event)
{
    if (!event) return;
    // A callback may drop the last reference to the dispatcher (a reset of the director).
    retain();
    ++m_dispatchDepth;
    // The type tag alone selects the cast, so an event's class must match the type it was
    // constructed with.
    switch (event->getType()) {
    case Event::Type::Touch:
        // Switching touches off drops the whole touch event, while keyboard and custom events are
        // still delivered.
        if (m_touchDispatchEnabled) dispatchTouchEvent(static_cast<EventTouch*>(event));
        break;
    case Event::Type::Keyboard:
        dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
        break;
    case Event::Type::Custom:
        dispatchCustom(static_cast<EventCustom*>(event));
        break;
    }
    --m_dispatchDepth;
    // Must stay the last statement: this may destroy the dispatcher, after which no member can be
    // touched.
    release();
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustomEvent(const std::string& eventName)
{
    // The event lives on the stack, which suffices because dispatchEvent returns after the
    // listeners have been called. A listener must not keep the pointer.
    EventCustom event(eventName);
    dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, const std::string& value)
{
    EventCustom event(eventName);
    event.setStringValue(value);
    dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, const char* value)
{
    // A null pointer is turned into an empty string, since std::string cannot be built from null.
    // The event then still holds a string rather than no value.
    dispatchCustomEvent(eventName, std::string(value ? value : ""));
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, std::nullptr_t)
{
    // A bare nullptr converts equally well to void* and to const char*, so this overload settles
    // the choice: the event holds a null opaque pointer.
    dispatchCustomEvent(eventName, static_cast<void*>(nullptr));
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, int value)
{
    EventCustom event(eventName);
    event.setIntValue(value);
    dispatchEvent(&event);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    // Both snapshots are taken before any callback runs, so a listener added while this event is
    // delivered first hears the next one.
    std::vector<Entry> single = takeSnapshot({EventListener::Type::TouchOneByOne, std::string()});
    std::vector<Entry> multi = takeSnapshot({EventListener::Type::TouchAllAtOnce, std::string()});
    const EventTouch::EventCode code = event->getEventCode();
    const bool finishes =
        code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled;

    // Callbacks are copied before they run: one may replace itself while it runs.
    // Single-touch listeners, touch by touch; what a swallowing claimer takes is gone for
    // everyone after it, multi-touch listeners included.
    std::vector<Touch*> unswallowed;
    // A stopped event ends the loop, and the touches not yet reached go to nobody.
    for (Touch* touch : event->getTouches()) {
        if (event->isStopped()) break;
        const int id = touch->getId();
        if (code == EventTouch::EventCode::Began) {
            // A claim left from a finger whose end never arrived must not catch this one.
            for (Entry& entry : single)
                static_cast<EventListenerTouchOneByOne*>(entry.listener)->unclaim(id);
        }
        bool swallowed = false;
        for (Entry& entry : single) {
            if (event->isStopped()) break;
            // Tested for each entry right before its turn, since an earlier callback, or an
            // earlier touch of this event, may have removed, disabled or paused the listener.
            if (!isCallable(entry)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.listener);
            bool claims = false;
            switch (code) {
            case EventTouch::EventCode::Began:
                // Without onTouchBegan `claims` stays false, so such a listener gets no moved,
                // ended or cancelled callbacks either.
                if (auto began = listener->onTouchBegan)
                    callListener(entry, event, [&] { claims = began(touch, event); });
                // A listener removed by its own callback claims nothing, but its answer still
                // swallows: the touch that closed a dialog does not fall through to what lies
                // below.
                if (claims && listener->m_registered &&
                    listener->m_registrationSerial == entry.serial)
                    listener->claim(id);
                break;
            case EventTouch::EventCode::Moved:
                // Skips to the next listener: one that did not claim the touch at its start
                // neither hears of it nor swallows it.
                if (!listener->hasClaimed(id)) continue;
                // Set even without a moved callback, so a swallowing claimer keeps the touch from
                // later listeners through all its stages.
                claims = true;
                if (auto moved = listener->onTouchMoved)
                    callListener(entry, event, [&] { moved(touch, event); });
                break;
            case EventTouch::EventCode::Ended:
                if (!listener->hasClaimed(id)) continue;
                claims = true;
                // The claim is dropped before the callback, so a touch event dispatched from
                // inside it no longer finds this finger claimed here.
                listener->unclaim(id);
                if (auto ended = listener->onTouchEnded)
                    callListener(entry, event, [&] { ended(touch, event); });
                break;
            case EventTouch::EventCode::Cancelled:
                if (!listener->hasClaimed(id)) continue;
                claims = true;
                // As for an ended touch, the claim goes first and the callback runs from the local
                // copy.
                listener->unclaim(id);
                if (auto cancelled = listener->onTouchCancelled)
                    callListener(entry, event, [&] { cancelled(touch, event); });
                break;
            }
            // Say A lies in front of B and both listen to touch 7. When A claims it and swallows,
            // B is not asked at the start and so holds no claim on its later moves. When A claims
            // without swallowing, B is asked as well and both may hold it.
            if (claims && listener->m_swallowTouches) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) unswallowed.push_back(touch);
    }
    if (finishes) {
        // The fingers are gone: no claim of them survives, delivered or not (a paused
        // claimer, a dispatch stopped half way).
        for (Touch* touch : event->getTouches())
            for (Entry& entry : single)
                static_cast<EventListenerTouchOneByOne*>(entry.listener)->unclaim(touch->getId());
    }

    // Multi-touch listeners get the remaining touches as one list.
    for (Entry& entry : multi) {
        // The test is repeated before each listener, as any of them may stop the event. When every
        // touch was swallowed, none of them is called.
        if (unswallowed.empty() || event->isStopped()) break;
        if (!isCallable(entry)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(entry.listener);
        // Filled by the stage below. A listener with no function for that stage leaves it empty
        // and is passed over, because calling an empty std::function throws.
        EventListenerTouchAllAtOnce::Callback callback;
        switch (code) {
        case EventTouch::EventCode::Began:
            callback = listener->onTouchesBegan;
            break;
        case EventTouch::EventCode::Moved:
            callback = listener->onTouchesMoved;
            break;
        case EventTouch::EventCode::Ended:
            callback = listener->onTouchesEnded;
            break;
        case EventTouch::EventCode::Cancelled:
            callback = listener->onTouchesCancelled;
            break;
        }
        if (!callback) continue;
        callListener(entry, event, [&] { callback(unswallowed, event); });
    }

    // The entries are used up to this point, so the references are given back last.
    releaseSnapshot(single);
    releaseSnapshot(multi);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event)
{
    std::vector<Entry> listeners = takeSnapshot({EventListener::Type::Keyboard, std::string()});
    for (Entry& entry : listeners) {
        if (event->isStopped()) break;
        // A key event goes to listeners in snapshot order until one stops it. There are no claims
        // here, so a release may reach a listener that did not get the press.
        if (!isCallable(entry)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(entry.listener);
        // A copy: the callback may replace itself while it runs.
        const auto callback = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (!callback) continue;
        callListener(entry, event, [&] { callback(event->getKeyCode(), event); });
    }
    releaseSnapshot(listeners);
}

// ---------------------------------------------------------------------------------------
void EventDispatcher::dispatchCustom(EventCustom* event)
{
    // The lookup includes the event's name, so listeners of other names are not visited, and a
    // name without listeners gives an empty snapshot and no calls.
    std::vector<Entry> listeners =
        takeSnapshot({EventListener::Type::Custom, event->getEventName()});
    for (Entry& entry : listeners) {
        if (event->isStopped()) break;
        if (!isCallable(entry)) continue;
        auto* listener = static_cast<EventListenerCustom*>(entry.listener);
        // Runs from a copy, so a callback that assigns a new function to its listener does not
        // destroy the one being executed. The new function serves from the next event on.
        const EventListenerCustom::Callback callback = listener->onCustomEvent;
        if (!callback) continue;
        callListener(entry, event, [&] { callback(event); });
    }
    releaseSnapshot(listeners);
}

} // namespace engine
