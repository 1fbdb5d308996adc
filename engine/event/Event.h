#pragma once

namespace engine {

class Node;

// The base of the events the dispatcher delivers. Events are plain objects made by whoever
// dispatches them, usually on the stack, and live for the dispatch only.
class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Type getType() const { return m_type; }
    // No later listener receives this event (the current callback finishes normally).
    void stopPropagation() { m_stopped = true; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }
    // The node of the listener being called, or null for a fixed-priority listener.
    [[nodiscard]] Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* target) { m_currentTarget = target; } // the dispatcher sets it

protected:
    explicit Event(Type type) : m_type(type) {}

private:
    Type m_type;
    bool m_stopped = false;
    Node* m_currentTarget = nullptr; // not retained; valid during the callback only
};

} // namespace engine
