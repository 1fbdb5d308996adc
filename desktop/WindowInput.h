#pragma once

namespace engine {
class GLView;
}

// Turns the window's SDL events into the engine's input: the left mouse button is a finger
// (id 0), Escape and Backspace are the back key, M is the menu key. Positions are mapped
// from window pixels to design units through the director's view geometry.
class WindowInput {
public:
    // Handles every pending SDL event; false once the window was closed.
    bool pump();

private:
    bool m_mouseDown = false;
};
