#pragma once

#include <string>
#include <variant>

#include "engine/event/Event.h"

namespace engine {

// A named event with one user value: none, a string, an int or an opaque pointer.
// Each accessor answers a neutral value (null, "", 0) when the event holds another kind.
class EventCustom : public Event {
public:
    enum class ValueKind { None, String, Int, Pointer };

    explicit EventCustom(const std::string& eventName);

    [[nodiscard]] const std::string& getEventName() const { return m_eventName; }
    [[nodiscard]] ValueKind getValueKind() const;

    // The opaque pointer; not owned by the event.
    void setUserData(void* data) { m_value = data; }
    [[nodiscard]] void* getUserData() const;
    void setStringValue(const std::string& value) { m_value = value; }
    [[nodiscard]] const std::string& getStringValue() const;
    void setIntValue(int value) { m_value = value; }
    [[nodiscard]] int getIntValue() const;
    void clearValue() { m_value = std::monostate(); }

private:
    std::string m_eventName;
    std::variant<std::monostate, std::string, int, void*> m_value;
};

} // namespace engine
