// The window's events as the engine and the recorder get them: the mouse as a finger on the
// pixel under it, the keys as the phone's.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "desktop/RoundRecorder.h"
#include "desktop/RoundScript.h"
#include "desktop/WindowInput.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Vec2;

// Puts a button event on SDL's own queue, where it waits for WindowInput::pump(). SDL_PushEvent
// copies the event, so the local one may go out of scope.
void pushMouseButton(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void pushKey(Uint32 type, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // What an earlier test left queued (a quit, a poll's end marker) is not this test's.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
};

// Follows one batch of events down both paths: pump() takes it from SDL's queue, the listeners
// note what the engine delivers, and the recorder's text is parsed back into commands.
TEST_F(WindowInputTest, MouseAndKeysReachTheEngineAndTheRecorder)
{
    test::TestStage stage(432, 768);
    engine::Scene* scene = stage.runScene();
    std::vector<std::string> seen;
    std::vector<Vec2> where;
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("began");
        where.push_back(t->getLocation());
        return true;
    };
    // Notes no location, so where holds just two points: the press and the release.
    touches->onTouchMoved = [&](engine::Touch*, engine::Event*) { seen.push_back("moved"); };
    touches->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("ended");
        where.push_back(t->getLocation());
    };
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [&](engine::KeyCode key, engine::Event*) {
        // "other" makes a key that got through under a wrong code visible in the list instead of
        // silently dropped.
        seen.push_back(key == engine::KeyCode::Back ? "back" : key == engine::KeyCode::Menu ? "menu" : "other");
    };
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);

    RoundRecorder recorder;
    WindowInput input;
    // Must come before pump(), since it is during the pump that the recorder is told of the input.
    input.setRecorder(&recorder);
    pushMotion(5, 5);                                            // no button held: not a touch
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 9, 9); // not the finger
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    pushMotion(150, 260);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 260);
    // F1 and M both stand for the menu key, Escape and Backspace both for back; the A key stands
    // for nothing and must leave no trace.
    pushKey(SDL_KEYDOWN, SDLK_F1);
    pushKey(SDL_KEYDOWN, SDLK_m);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYDOWN, SDLK_a);
    // One call has to empty the whole queue, and it returns true because no quit event is in it
    // yet.
    ASSERT_TRUE(input.pump());
    stage.stepFrame();

    // Ten events went in and seven come out, in the order pushed: the motion with no button held,
    // the right button and the A key are gone.
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "moved", "ended", "menu", "menu", "back", "back"}));
    // The centre of the pixel: window pixel (100, 200) is x 100.5 and y 768 - 200.5 up from
    // the bottom of the screen, less the viewport's origin, in design units.
    const engine::Director* director = engine::Director::getInstance();
    // The scale is pixels per design unit, so its inverse turns pixels into units. The x scale is
    // used for y below as well, which holds only while both directions are scaled alike.
    const float unitsPerPixel = 1.0f / director->getScaleX();
    const Vec2 origin = director->getViewportRect().origin;
    ASSERT_EQ(where.size(), 2u);
    EXPECT_NEAR(where[0].x, (100.5f - origin.x) * unitsPerPixel, 0.01f);
    // SDL counts y down from the top and the engine up from the bottom: 767.5 - 200 = 567.5, the
    // same as 768 - 200.5.
    EXPECT_NEAR(where[0].y, (767.5f - 200.0f - origin.y) * unitsPerPixel, 0.01f);

    const RoundScript script = RoundScript::parse(recorder.getText());
    std::vector<RoundScript::Kind> kinds;
    for (const auto& command : script.getCommands()) kinds.push_back(command.kind);
    using Kind = RoundScript::Kind;
    // The pointer travels 50 pixels across and 60 down while pressed, so the press stays Down,
    // Move and Up instead of becoming a Tap. There is no Wait because the test reports no frame to
    // the recorder.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Down, Kind::Move, Kind::Up, Kind::Menu, Kind::Menu, Kind::Back,
                                        Kind::Back}))
        << recorder.getText();

    // Pushed only now, because an earlier quit would have made the first pump() return false.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(input.pump()) << "closing the window ends the pump";
}

} // namespace

namespace {

void pushWindowEvent(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Minimised or hidden is the background, restored or shown the foreground, each once per
// change however many events the window sends for it.
TEST_F(WindowInputTest, WindowOutOfSightIsTheBackground)
{
    std::vector<std::string> calls;
    WindowInput input;
    input.setLifecycle([&calls] { calls.push_back("background"); },
                       [&calls] { calls.push_back("foreground"); });
    pushWindowEvent(SDL_WINDOWEVENT_SHOWN); // at the start: already in front
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    ASSERT_TRUE(input.pump());
    EXPECT_TRUE(input.isInBackground());
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    ASSERT_TRUE(input.pump());
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    EXPECT_FALSE(input.isInBackground());
}

} // namespace
