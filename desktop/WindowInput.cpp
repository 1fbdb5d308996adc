#include "desktop/WindowInput.h"

#include <SDL2/SDL.h>

#include "engine/director/Director.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/InputQueue.h"

namespace {

constexpr int kMouseFingerId = 0;

// Window pixels (y down) to design units (y up), following the viewport of the frame.
engine::Vec2 toDesign(int x, int y)
{
    return engine::Director::getInstance()->convertScreenToDesign(
        engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
}

engine::KeyCode keyFor(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: return engine::KeyCode::Back;
    case SDLK_m: return engine::KeyCode::Menu;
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
        case SDL_QUIT: return false;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            m_mouseDown = true;
            input->pushTouchesBegan({{kMouseFingerId, toDesign(event.button.x, event.button.y)}});
            break;
        case SDL_MOUSEMOTION:
            if (!m_mouseDown) break;
            input->pushTouchesMoved({{kMouseFingerId, toDesign(event.motion.x, event.motion.y)}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
            m_mouseDown = false;
            input->pushTouchesEnded({{kMouseFingerId, toDesign(event.button.x, event.button.y)}});
            break;
        case SDL_KEYDOWN:
            if (keyFor(event.key.keysym.sym) != engine::KeyCode::None && !event.key.repeat)
                input->pushKeyPressed(keyFor(event.key.keysym.sym));
            break;
        case SDL_KEYUP:
            if (keyFor(event.key.keysym.sym) != engine::KeyCode::None)
                input->pushKeyReleased(keyFor(event.key.keysym.sym));
            break;
        default: break;
        }
    }
    return true;
}
