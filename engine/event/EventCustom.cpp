/*
 * Reads the one value a custom event carries, which sits in a variant, so storing a value of
 * another kind replaces the old one. Each getter looks at the kind held before it reads, so asking
 * for the wrong kind never throws.
 */
#include "engine/event/EventCustom.h"

namespace engine {

namespace {
// Gives getStringValue an object that outlives the call: it returns a reference, and a temporary
// would dangle.
const std::string kEmptyString;
}

// ---------------------------------------------------------------------------------------
EventCustom::EventCustom(const std::string& eventName) : Event(Type::Custom), m_eventName(eventName)
{}

// ---------------------------------------------------------------------------------------
EventCustom::ValueKind EventCustom::getValueKind() const
{
    // A stored null pointer still reports Pointer; None means that no value was set or that it was
    // cleared.
    if (std::holds_alternative<std::string>(m_value)) return ValueKind::String;
    if (std::holds_alternative<int>(m_value)) return ValueKind::Int;
    if (std::holds_alternative<void*>(m_value)) return ValueKind::Pointer;
    return ValueKind::None;
}

// ---------------------------------------------------------------------------------------
void* EventCustom::getUserData() const
{
    const auto* data = std::get_if<void*>(&m_value);
    return data ? *data : nullptr;
}

// ---------------------------------------------------------------------------------------
const std::string& EventCustom::getStringValue() const
{
    const auto* value = std::get_if<std::string>(&m_value);
    return value ? *value : kEmptyString;
}

// ---------------------------------------------------------------------------------------
int EventCustom::getIntValue() const
{
    const auto* value = std::get_if<int>(&m_value);
    return value ? *value : 0;
}

} // namespace engine
