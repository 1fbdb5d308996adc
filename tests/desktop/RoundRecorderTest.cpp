// Recording a round in the window: what is written, and that replaying it gives the game
// the same touches, keys and answers at the same frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/RoundPlayer.h"
#include "desktop/RoundRecorder.h"
#include "desktop/RoundScript.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/InputQueue.h"
#include "engine/event/Touch.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Vec2;
using Kind = RoundScript::Kind;
constexpr float kFrameSec = RoundPlayer::kFrameSec;

struct Seen {
    std::string what;    // "b", "m", "e" for touches, "back" for the key, "Y"/"N" for answers
    Vec2 location;
    uint64_t frame;      // counted from the stage's first frame
};

// A scene that notes every touch, back key and answer; each touch-up asks a yes/no question.
class Watcher {
public:
    explicit Watcher(engine::Scene* scene)
    {
        m_firstFrame = engine::Director::getInstance()->getFrameCount();
        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) { note("b", t); return true; };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { note("m", t); };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            note("e", t);
            KTUtils::showMessageYesNo("", "Again?", 7, [this](int, const char* text) {
                m_seen.push_back({text, Vec2(), frame()});
            });
        };
        auto* keys = engine::EventListenerKeyboard::create();
        // The press keeps its frame; a replayed key is released on the frame it is pressed.
        keys->onKeyPressed = [this](engine::KeyCode key, engine::Event*) {
            if (key == engine::KeyCode::Back) m_seen.push_back({"back", Vec2(), frame()});
        };
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
    }
    [[nodiscard]] const std::vector<Seen>& seen() const { return m_seen; }

private:
    uint64_t frame() const { return engine::Director::getInstance()->getFrameCount() - m_firstFrame; }
    void note(const char* what, engine::Touch* t) { m_seen.push_back({what, t->getLocation(), frame()}); }

    std::vector<Seen> m_seen;
    uint64_t m_firstFrame = 0;
};

// The window's side of a recording: input is queued for the engine and told to the recorder,
// then a frame runs and the recorder is told of it.
class FakeWindow {
public:
    FakeWindow(test::TestStage& stage, RoundRecorder& recorder) : m_stage(stage), m_recorder(recorder) {}
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_stage.stepFrame();
            m_recorder.frameRan(kFrameSec);
        }
    }
    void down(const Vec2& p)
    {
        engine::InputQueue::getInstance()->pushTouchesBegan({{0, p}});
        m_recorder.touchDown(p);
    }
    void move(const Vec2& p)
    {
        engine::InputQueue::getInstance()->pushTouchesMoved({{0, p}});
        m_recorder.touchMove(p);
    }
    void up(const Vec2& p)
    {
        engine::InputQueue::getInstance()->pushTouchesEnded({{0, p}});
        m_recorder.touchUp(p);
    }
    void back()
    {
        engine::InputQueue::getInstance()->pushKeyPressed(engine::KeyCode::Back);
        m_recorder.keyPressed(Kind::Back);
        frames(1);
        engine::InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Back);
    }

private:
    test::TestStage& m_stage;
    RoundRecorder& m_recorder;
};

// The player's session in the window: a click, a drawn stroke, a long press, the back key;
// each touch-up asks a question, answered N, Y, N in message boxes.
std::vector<Seen> recordSession(RoundRecorder& recorder)
{
    test::TestStage stage(432, 768);   // the window's size
    KTUtils::resetBridge();
    JavaSideStandIn javaSide;
    javaSide.install();
    std::vector<bool> choices = {false, true, false};
    javaSide.setDialogAnswerer([&](int, const std::string&) {
        const bool yes = choices.empty() ? true : choices.front();
        if (!choices.empty()) choices.erase(choices.begin());
        recorder.answered(yes);
        return std::string(yes ? "Y" : "N");
    });
    Watcher watcher(stage.runScene());
    FakeWindow window(stage, recorder);

    window.frames(10);
    window.down({200.3f, 300.0f});
    window.frames(5);
    window.up({201.0f, 300.5f});        // a click: the mouse barely moved
    window.frames(24);
    window.down({100.0f, 100.0f});
    for (int i = 1; i <= 10; ++i) {
        window.move({100.0f + 20.0f * i, 100.0f + 5.0f * i});
        if (i % 2 == 0) window.move({100.0f + 20.0f * i + 2.0f, 100.0f + 5.0f * i});   // two moves in one frame
        window.frames(1);
    }
    window.up({320.0f, 150.0f});
    window.frames(18);
    window.down({300.0f, 700.0f});
    window.frames(30);                  // held half a second: a press, not a tap
    window.up({300.0f, 700.0f});
    window.frames(20);
    window.back();
    window.frames(5);
    javaSide.setDialogAnswerer(nullptr);
    KTUtils::resetBridge();
    return watcher.seen();
}

std::vector<Seen> replay(const std::string& text, int width, int height)
{
    test::TestStage stage(width, height);
    KTUtils::resetBridge();
    JavaSideStandIn javaSide;
    javaSide.install();
    MessageBoxDialogs dialogs;   // headless: the script's answers, then "N"
    dialogs.install(javaSide);
    Watcher watcher(stage.runScene());
    RoundPlayer::Hooks hooks;
    hooks.stepFrame = [&stage] {
        stage.stepFrame();
        return kFrameSec;
    };
    hooks.queueAnswer = [&dialogs](bool yes) { dialogs.queueAnswer(yes); };
    RoundPlayer player(hooks, stage.getDataFolder());
    const RoundScript script = RoundScript::parse(text);
    EXPECT_TRUE(script.getProblems().empty()) << text;
    EXPECT_TRUE(player.play(script));
    stage.stepFrames(5);
    javaSide.setDialogAnswerer(nullptr);
    KTUtils::resetBridge();
    return watcher.seen();
}

TEST(RoundRecorder, ReplayGivesTheSameTouchesKeysAndAnswersAtTheSameFrames)
{
    RoundRecorder recorder;
    const std::vector<Seen> recorded = recordSession(recorder);
    const std::string text = recorder.getText();
    // The click (down, up, answer), the stroke (down, 15 moves, up, answer), the long press
    // (down, up, answer), the back key.
    ASSERT_EQ(recorded.size(), 3u + 18u + 3u + 1u) << "the session itself";

    // Replayed at the headless size, where one pixel is 1.4 design units.
    const std::vector<Seen> replayed = replay(text, 540, 960);
    ASSERT_EQ(replayed.size(), recorded.size()) << text;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const Seen& a = recorded[i];
        const Seen& b = replayed[i];
        SCOPED_TRACE("event " + std::to_string(i) + " " + a.what + "\n" + text);
        EXPECT_EQ(a.what, b.what);
        EXPECT_NEAR(a.location.x, b.location.x, 1.0f);
        EXPECT_NEAR(a.location.y, b.location.y, 1.0f);
        // The click replays as a tap, up on the frame after its down; all else keeps its frame.
        if (i == 1) {
            EXPECT_EQ(b.frame, replayed[0].frame + 1);
        } else if (i == 2) {
            EXPECT_EQ(b.what, "N");
        } else {
            EXPECT_EQ(a.frame, b.frame);
        }
    }
}

TEST(RoundRecorder, AnAnswerIsWrittenBeforeTheInputThatAskedIt)
{
    struct Case {
        const char* name;
        void (*session)(RoundRecorder&);
        std::vector<Kind> kinds;
    };
    const Case cases[] = {
        {"asked by a tap",
         [](RoundRecorder& r) {
             r.frameRan(kFrameSec);
             r.touchDown({10, 10});
             r.frameRan(kFrameSec);
             r.touchUp({10, 10});
             r.frameRan(kFrameSec);
             r.answered(false);
         },
         {Kind::Wait, Kind::Answer, Kind::Tap}},
        {"asked while a press is held",
         [](RoundRecorder& r) {
             r.touchDown({10, 10});
             r.frameRan(kFrameSec);
             r.answered(true);
             r.touchMove({50, 10});
             r.frameRan(kFrameSec);
             r.touchUp({50, 10});
         },
         {Kind::Answer, Kind::Down, Kind::Wait, Kind::Move, Kind::Wait, Kind::Up}},
        {"asked by the back key, after an earlier answer",
         [](RoundRecorder& r) {
             r.keyPressed(Kind::Back);
             r.frameRan(kFrameSec);
             r.answered(true);
             r.answered(false);
             r.frameRan(kFrameSec);
             r.keyPressed(Kind::Menu);
         },
         {Kind::Answer, Kind::Answer, Kind::Back, Kind::Wait, Kind::Menu}},
        {"asked before any input",
         [](RoundRecorder& r) {
             r.frameRan(1.0f);
             r.answered(false);
             r.frameRan(1.0f);
             r.touchDown({10, 10});
             r.touchUp({10, 10});
         },
         {Kind::Answer, Kind::Wait, Kind::Tap}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundRecorder recorder;
        c.session(recorder);
        const RoundScript script = RoundScript::parse(recorder.getText());
        EXPECT_TRUE(script.getProblems().empty());
        std::vector<Kind> kinds;
        for (const auto& command : script.getCommands()) kinds.push_back(command.kind);
        EXPECT_EQ(kinds, c.kinds) << recorder.getText();
    }
}

// Only a short press that stays put is a tap; anything else keeps its events.
TEST(RoundRecorder, OnlyAShortStillPressBecomesATap)
{
    struct Case {
        const char* name;
        int heldFrames;
        float wanderUnits;
        bool tap;
    };
    const Case cases[] = {
        {"quick and still", 6, 0.0f, true},
        {"quick, wobbling within the slop", 6, 5.0f, true},
        {"quick, moving beyond the slop", 6, 7.0f, false},
        {"held at the limit", 18, 0.0f, true},
        {"held longer", 19, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundRecorder recorder;
        recorder.touchDown({100, 100});
        recorder.touchMove({100 + c.wanderUnits, 100});
        for (int i = 0; i < c.heldFrames; ++i) recorder.frameRan(kFrameSec);
        recorder.touchUp({100, 100});
        const RoundScript script = RoundScript::parse(recorder.getText());
        ASSERT_FALSE(script.getCommands().empty());
        EXPECT_EQ(script.getCommands().front().kind == Kind::Tap, c.tap) << recorder.getText();
    }
}

TEST(RoundRecorder, APressStillHeldAtTheEndIsWrittenAsItsEvents)
{
    RoundRecorder recorder;
    recorder.touchDown({1, 2});
    recorder.frameRan(0.5f);
    recorder.touchMove({30, 2});
    const RoundScript script = RoundScript::parse(recorder.getText());
    ASSERT_EQ(script.getCommands().size(), 3u) << recorder.getText();
    EXPECT_EQ(script.getCommands()[0].kind, Kind::Down);
    EXPECT_EQ(script.getCommands()[1].kind, Kind::Wait);
    EXPECT_EQ(script.getCommands()[2].kind, Kind::Move);
    EXPECT_FALSE(recorder.save("/nonexistent-folder/round.txt"));
}

} // namespace
