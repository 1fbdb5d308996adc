#pragma once

#include <functional>
#include <utility>

class RoundRecorder;

// Turns the window's SDL events into the engine's input: the left mouse button is a finger
// (id 0), Escape and Backspace are the back key, M and F1 the menu key. Positions are mapped
// from window pixels to design units through the director's view geometry, taking the
// centre of the pixel under the mouse. With a recorder, every touch and key it queues is
// also told to the recorder. The window minimised or hidden is the program going to the
// background, restored or shown again its coming back: each told once per change.
class WindowInput {
public:
    // Handles every pending SDL event; false once the window was closed.
    bool pump();
    // Not owned; null stops telling.
    void setRecorder(RoundRecorder* recorder) { m_recorder = recorder; }
    // What runs when the window goes out of sight and when it is back (the application's
    // background and foreground calls); either may be empty.
    void setLifecycle(std::function<void()> toBackground, std::function<void()> toForeground)
    {
        m_toBackground = std::move(toBackground);
        m_toForeground = std::move(toForeground);
    }
    [[nodiscard]] bool isInBackground() const { return m_inBackground; }

private:
    void onWindowEvent(int what);

    bool m_mouseDown = false;
    bool m_inBackground = false;
    std::function<void()> m_toBackground;
    std::function<void()> m_toForeground;
    RoundRecorder* m_recorder = nullptr;
};
