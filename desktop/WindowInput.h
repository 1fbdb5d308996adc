#pragma once

class RoundRecorder;

// Turns the window's SDL events into the engine's input: the left mouse button is a finger
// (id 0), Escape and Backspace are the back key, M and F1 the menu key. Positions are mapped
// from window pixels to design units through the director's view geometry, taking the
// centre of the pixel under the mouse. With a recorder, every touch and key it queues is
// also told to the recorder.
class WindowInput {
public:
    // Handles every pending SDL event; false once the window was closed.
    bool pump();
    // Not owned; null stops telling.
    void setRecorder(RoundRecorder* recorder) { m_recorder = recorder; }

private:
    bool m_mouseDown = false;
    RoundRecorder* m_recorder = nullptr;
};
