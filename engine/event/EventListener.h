#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class EventDispatcher;
class Node;

// The base of every listener. A listener is registered once, with one of two priorities:
//   scene graph  bound to a node; the front-most node in drawing order is asked first, and
//                the listener is skipped while its node is off stage or paused;
//   fixed        an integer other than 0; negative values are asked before every
//                scene-graph listener, positive ones after, lower values first.
// The dispatcher retains a registered listener until it is removed.
class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    // A disabled listener stays registered but is not called.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    [[nodiscard]] Type getType() const { return m_type; }
    // The kind of event it listens to: a fixed name per type, the event name for custom ones.
    [[nodiscard]] const std::string& getListenerId() const { return m_listenerId; }

    [[nodiscard]] bool isRegistered() const { return m_registered; }
    // Paused with its node (the node is off stage, or paused by the dispatcher's calls).
    [[nodiscard]] bool isPaused() const { return m_paused; }
    // 0 for a scene-graph listener.
    [[nodiscard]] int getFixedPriority() const { return m_fixedPriority; }
    // The node of a scene-graph listener, not retained; null for a fixed one.
    [[nodiscard]] Node* getAssociatedNode() const { return m_node; }

protected:
    EventListener(Type type, const std::string& listenerId);

private:
    friend class EventDispatcher;

    Type m_type;
    std::string m_listenerId;
    bool m_enabled = true;
    bool m_paused = false;
    bool m_registered = false;
    int m_fixedPriority = 0;
    Node* m_node = nullptr;            // not retained; cleared when removed
    uint64_t m_registrationSerial = 0; // orders ties; tells a re-registered listener apart
};

} // namespace engine
