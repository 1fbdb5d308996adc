/*
 * Drains SDL's pending events and turns mouse and key events into engine touches and keys. Each
 * touch or key press goes to the InputQueue first and then, when a recorder is set, to the
 * recorder, with touches carrying the same design-space point. m_mouseDown ties press, moves and
 * release into one gesture, while window events flip m_inBackground, which decides whether a
 * lifecycle callback runs.
 */
#include "desktop/WindowInput.h"

#include <SDL2/SDL.h>

#include "desktop/RoundRecorder.h"
#include "engine/director/Director.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/InputQueue.h"

namespace {

constexpr int kMouseFingerId = 0;

// The centre of a window pixel (y down) in design units (y up), following the frame's viewport.
engine::Vec2 toDesign(int x, int y)
{
    // The half pixel moves the point from the pixel's corner to its middle: pixel (10, 20) is
    // converted as (10.5, 20.5).
    return engine::Director::getInstance()->convertScreenToDesign(
        engine::Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
}

engine::KeyCode keyFor(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: return engine::KeyCode::Back;
    case SDLK_m:
    case SDLK_F1: return engine::KeyCode::Menu;
    // None marks a key the game does not use; pump drops it on press and on release.
    default: return engine::KeyCode::None;
    }
}

} // namespace

bool WindowInput::pump()
{
    engine::InputQueue* input = engine::InputQueue::getInstance();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        // Returning here leaves any events behind the quit in SDL's queue; the caller has to treat
        // false as the end of the run.
        case SDL_QUIT: return false;
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_LEFT) break;
            m_mouseDown = true;
            const engine::Vec2 at = toDesign(event.button.x, event.button.y);
            input->pushTouchesBegan({{kMouseFingerId, at}});
            if (m_recorder) m_recorder->touchDown(at);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Without the left button held this is hovering, which a finger cannot do, so no touch
            // is made.
            if (!m_mouseDown) break;
            const engine::Vec2 at = toDesign(event.motion.x, event.motion.y);
            input->pushTouchesMoved({{kMouseFingerId, at}});
            if (m_recorder) m_recorder->touchMove(at);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            // A release counts only after a press seen here, so a button-up that arrives after
            // onWindowEvent cleared m_mouseDown ends nothing.
            if (event.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
            m_mouseDown = false;
            const engine::Vec2 at = toDesign(event.button.x, event.button.y);
            input->pushTouchesEnded({{kMouseFingerId, at}});
            if (m_recorder) m_recorder->touchUp(at);
            break;
        }
        case SDL_KEYDOWN: {
            const engine::KeyCode key = keyFor(event.key.keysym.sym);
            // SDL sends further key-downs while a key is held; dropping them gives one press per
            // hold.
            if (key == engine::KeyCode::None || event.key.repeat) break;
            input->pushKeyPressed(key);
            if (m_recorder)
                m_recorder->keyPressed(key == engine::KeyCode::Back ? RoundScript::Kind::Back : RoundScript::Kind::Menu);
            break;
        }
        case SDL_KEYUP:
            // Only the queue hears of a release; the recorder was told of the key when it went
            // down.
            if (keyFor(event.key.keysym.sym) != engine::KeyCode::None)
                input->pushKeyReleased(keyFor(event.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT: onWindowEvent(event.window.event); break;
        default: break;
        }
    }
    return true;
}

void WindowInput::onWindowEvent(int what)
{
    const bool away = what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_HIDDEN;
    const bool back = what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN ||
                      what == SDL_WINDOWEVENT_MAXIMIZED;
    // If both a minimised and a hidden event arrive, the flag lets only the first one run the
    // callback.
    if (away && !m_inBackground) {
        m_inBackground = true;
        // A finger down when the window went is lifted by nobody: forget it.
        m_mouseDown = false;
        if (m_toBackground) m_toBackground();
    } else if (back && m_inBackground) {
        m_inBackground = false;
        if (m_toForeground) m_toForeground();
    }
}
