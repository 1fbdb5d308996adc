#include "engine/event/EventKeyboard.h"

namespace engine {

// ---------------------------------------------------------------------------------------
EventKeyboard::EventKeyboard(KeyCode code, bool isPressed)
    : Event(Type::Keyboard), m_code(code), m_isPressed(isPressed)
{}

} // namespace engine
