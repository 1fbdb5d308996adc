#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventKeyboard;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers touch, keyboard and custom events to registered listeners. Order for every kind:
//   1. fixed priorities below 0, lowest first;
//   2. scene-graph listeners, front-most node first: higher global z first, then the node
//      drawn later (children above z 0 over their parent, the parent over children below
//      z 0, later siblings over earlier ones with equal z);
//   3. fixed priorities above 0, lowest first.
// Ties (one node with several listeners, equal fixed priorities) go in registration order.
// Listeners may be added and removed from inside callbacks: one added during a dispatch is
// first called by the next event, one removed is not called again, and every listener (and
// its node) is kept alive while its own callback runs.
class EventDispatcher : public Ref {
public:
    static EventDispatcher* create();
    EventDispatcher() = default;
    ~EventDispatcher() override;

    // ---- registration (the dispatcher retains the listener) ----
    // Bound to `node`: active while the node is on stage and not paused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `fixedPriority` must not be 0 (0 is the place of the scene graph).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers a custom listener with fixed priority 1; returns it (owned by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForType(EventListener::Type type); // not for custom ones: use the name
    // Every listener bound to `target` (and to its descendants when recursive).
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();

    // Pausing is separate from enabling: the node's stage callbacks pause and resume.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Changes the priority of a registered fixed-priority listener (not 0; the next event
    // uses the new order). Ignored for scene-graph listeners.
    void setPriority(EventListener* listener, int fixedPriority);

    // ---- dispatch ----
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName);
    void dispatchCustomEvent(const std::string& eventName, void* userData);
    void dispatchCustomEvent(const std::string& eventName, const std::string& value);
    void dispatchCustomEvent(const std::string& eventName, const char* value); // a string value
    void dispatchCustomEvent(const std::string& eventName, std::nullptr_t); // a null pointer value
    void dispatchCustomEvent(const std::string& eventName, int value);

    // While false, touch events are dropped (transitions turn it off); keys and custom
    // events still go through.
    void setTouchDispatchEnabled(bool enabled) { m_touchDispatchEnabled = enabled; }
    [[nodiscard]] bool isTouchDispatchEnabled() const { return m_touchDispatchEnabled; }

    // ---- queries ----
    [[nodiscard]] bool hasEventListener(EventListener::Type type,
                                        const std::string& eventName = "") const;
    [[nodiscard]] std::vector<EventListener*> getListenersForTarget(const Node* target) const;
    // Depth of nested dispatches in progress (0 between events).
    [[nodiscard]] int getDispatchDepth() const { return m_dispatchDepth; }

private:
    using Key = std::pair<EventListener::Type, std::string>;
    // A listener as seen by one dispatch; the serial tells a listener removed and added
    // again during that dispatch from the one in the snapshot.
    struct Entry {
        EventListener* listener; // retained by the snapshot
        uint64_t serial;
    };

    static Key keyOf(const EventListener* listener);
    bool registerListener(EventListener* listener, Node* node, int fixedPriority);
    void unregister(EventListener* listener);
    void setPausedForTarget(Node* target, bool recursive, bool paused);
    void collectTree(Node* target, std::vector<Node*>& out) const;

    // The listeners of `key` in dispatch order, retained (release with releaseSnapshot).
    std::vector<Entry> takeSnapshot(const Key& key) const;
    // The dispatch order of `key`, worked out again only after the listeners or the tree's
    // order changed (see Node::getTreeOrderGeneration).
    const std::vector<EventListener*>&
    dispatchOrder(const Key& key, const std::vector<EventListener*>& listeners) const;
    std::vector<EventListener*>
    computeDispatchOrder(const std::vector<EventListener*>& listeners) const;
    static void releaseSnapshot(std::vector<Entry>& snapshot);
    std::vector<Node*> frontToBackOrder(const std::vector<Node*>& nodes) const;
    // Whether the entry may be called now: still the same registration, enabled, active.
    static bool isCallable(const Entry& entry);
    // Calls `fn` with the listener and its node kept alive; sets the event's current target.
    void callListener(const Entry& entry, Event* event, const std::function<void()>& fn);

    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);

    std::map<Key, std::vector<EventListener*>> m_listeners; // retained, registration order
    std::unordered_map<const Node*, std::vector<EventListener*>> m_nodeListeners; // not retained
    uint64_t m_nextSerial = 1;
    // The last order worked out for each key, with the changes it was worked out after.
    struct CachedOrder {
        uint64_t listenerGeneration = 0;
        uint64_t treeGeneration = 0;
        std::vector<EventListener*> order; // not retained: m_listeners holds them
    };
    mutable std::map<Key, CachedOrder> m_orderCache;
    uint64_t m_listenerGeneration = 1; // moves on at every registration, removal, priority
    int m_dispatchDepth = 0;
    bool m_touchDispatchEnabled = true;
};

} // namespace engine
