#pragma once

#include "engine/event/Event.h"

namespace engine {

// Keys the platform reports. Back is the phone's hardware back key, Menu its menu key (the
// desktop runner sends Escape and Backspace as Back, M and F1 as Menu); Escape is for other
// platforms' keyboards (use isBackKey to accept both).
enum class KeyCode {
    None,
    Back,
    Menu,
    Escape,
    Enter,
    Space,
    Backspace,
    Tab,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Key0,
    Key1,
    Key2,
    Key3,
    Key4,
    Key5,
    Key6,
    Key7,
    Key8,
    Key9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// True for the keys that mean "go back": the hardware back key and Escape.
[[nodiscard]] constexpr bool isBackKey(KeyCode code)
{
    return code == KeyCode::Back || code == KeyCode::Escape;
}

// A key went down or came up.
class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode code, bool isPressed);

    [[nodiscard]] KeyCode getKeyCode() const { return m_code; }
    [[nodiscard]] bool isPressed() const { return m_isPressed; }

private:
    KeyCode m_code;
    bool m_isPressed;
};

} // namespace engine
