// Playing round scripts on the engine: where touches land, how time passes, what a round
// does with questions, shots and an ending program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/RoundPlayer.h"
#include "desktop/RoundScript.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Vec2;

// Plays script text on a real stage and compares what the script asked for with what the engine
// received. play() parses the text and runs a RoundPlayer, which reaches the stage only through
// hooks(): stepping a frame, saving a picture, queueing an answer and reporting a line. Touches
// come back through a scene listener as SeenTouch records, whose frame numbers let the tests check
// timing as well as place. start() has to come first, since it creates the stage and the scene the
// rest uses.
struct SeenTouch {
    char phase;        // 'b'egan, 'm'oved, 'e'nded
    Vec2 location;
    uint64_t frame;
};

// There is no SetUp because the screen size differs between tests. Saved paths, reports and queued
// answers pile up over several play() calls in one test, while the shot paths and the written flag
// are replaced by each call.
class RoundPlayerTest : public ::testing::Test {
protected:
    void start(int width, int height)
    {
        m_stage = std::make_unique<test::TestStage>(width, height);
        m_scene = m_stage->runScene();
    }
    void TearDown() override { m_stage.reset(); }

    // Records every touch the scene gets, with the frame it came in.
    std::vector<SeenTouch>* listenForTouches(engine::Scene* scene)
    {
        // The returned pointer is to the member vector itself, so it stays valid as touches are
        // added, but a second call empties the same recording.
        m_seen.clear();
        auto* listener = engine::EventListenerTouchOneByOne::create();
        auto note = [this](char phase, engine::Touch* t) {
            m_seen.push_back({phase, t->getLocation(), engine::Director::getInstance()->getFrameCount()});
        };
        // Returning true claims the touch; otherwise its moves and its end would not reach this
        // listener.
        listener->onTouchBegan = [note](engine::Touch* t, engine::Event*) { note('b', t); return true; };
        listener->onTouchMoved = [note](engine::Touch* t, engine::Event*) { note('m', t); };
        listener->onTouchEnded = [note](engine::Touch* t, engine::Event*) { note('e', t); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        return &m_seen;
    }

    RoundPlayer::Hooks hooks()
    {
        RoundPlayer::Hooks h;
        // The return value is the time the frame took, in seconds, by which the player measures
        // its waits. A negative value means that the program is over.
        h.stepFrame = [this] {
            m_stage->stepFrame();
            return RoundPlayer::kFrameSec;
        };
        h.saveFrame = [this](const std::string& path) {
            m_saved.push_back(path);
            // A shot with "fails" in its path plays the part of a write error; nothing is written
            // to disk in either case.
            return path.find("fails") == std::string::npos;
        };
        h.queueAnswer = [this](bool yes) { m_dialogs.queueAnswer(yes); };
        h.report = [this](const std::string& line) { m_reports.push_back(line); };
        return h;
    }
    bool play(const std::string& text)
    {
        const RoundScript script = RoundScript::parse(text);
        // A script with a parse problem fails the test but is still played. ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(script.getProblems().empty()) << text;
        RoundPlayer player(hooks(), m_stage->getDataFolder() + "out");
        const bool finished = player.play(script);
        // Copied out because the player ends with this call.
        m_shotPaths = player.getShotPaths();
        m_allShotsWritten = player.haveAllShotsBeenWritten();
        return finished;
    }
    bool reported(const std::string& text) const
    {
        for (const std::string& line : m_reports)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<test::TestStage> m_stage;
    // Not owned here. After a scene change it may only be compared, not used.
    engine::Scene* m_scene = nullptr;
    MessageBoxDialogs m_dialogs;
    std::vector<std::string> m_saved;
    std::vector<std::string> m_reports;
    std::vector<std::string> m_shotPaths;
    bool m_allShotsWritten = true;
    std::vector<SeenTouch> m_seen;
};

// A tap at a design point hits the node standing there and not its neighbour a few units
// away, whatever the screen's size and the part of the design area it crops.
TEST_F(RoundPlayerTest, TapLandsOnTheNodeAtItsDesignPosition)
{
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"headless 540x960", 540, 960},
        {"tablet 1536x2048 (top and bottom cropped)", 1536, 2048},
        {"tall 720x1600 (sides cropped)", 720, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.width, c.height);
        // Two 8 x 8 squares side by side, centred at (600, 300) and (608, 300).
        std::vector<std::string> hits;
        // The squares span x 596 to 604 and 604 to 612. The taps at 601.5 and 607 are 2.5 and 3
        // units from the shared edge, so a mapping error of about three units would hit the wrong
        // square.
        for (const float x : {600.0f, 608.0f}) {
            engine::Node* square = engine::Node::create();
            square->setContentSize({8.0f, 8.0f});
            square->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            square->setPosition({x, 300.0f});
            m_scene->addChild(square);
            auto* listener = engine::EventListenerTouchOneByOne::create();
            // A touch taken by a square goes no further, so anything the scene's own listener sees
            // is a tap that missed.
            listener->setSwallowTouches(true);
            const std::string name = std::to_string(static_cast<int>(x));
            listener->onTouchBegan = [square, name, &hits](engine::Touch* t, engine::Event*) {
                if (!square->getBoundingBox().containsPoint(t->getLocation())) return false;
                hits.push_back(name);
                return true;
            };
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, square);
        }
        std::vector<SeenTouch>* seen = listenForTouches(m_scene);

        ASSERT_TRUE(play("tap 601.5 298.5\ntap 607 302\n"));
        EXPECT_EQ(hits, (std::vector<std::string>{"600", "608"}));
        EXPECT_TRUE(seen->empty()) << "each tap should have been taken by a square";
        // Needed before the next start(): assigning a new stage there would build it while the old
        // one still exists.
        m_stage.reset();
    }
}

TEST_F(RoundPlayerTest, TapIsDownThenUpOnTheNextFrameAtTheSamePoint)
{
    start(540, 960);
    std::vector<SeenTouch>* seen = listenForTouches(m_scene);
    ASSERT_TRUE(play("tap 200 400\n"));
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0].phase, 'b');
    EXPECT_EQ((*seen)[1].phase, 'e');
    // Down and up in the same frame, or with a frame between them, would both fail.
    EXPECT_EQ((*seen)[1].frame, (*seen)[0].frame + 1);
    EXPECT_EQ((*seen)[0].location, (*seen)[1].location);
    // The centre of the pixel under (200, 400): within half a pixel (0.71 units here).
    EXPECT_NEAR((*seen)[0].location.x, 200.0f, 0.72f);
    EXPECT_NEAR((*seen)[0].location.y, 400.0f, 0.72f);
}

// The tablet shows design y from about 170 to 1194 only: a tap below is not on the screen,
// so it is reported and skipped, and the round goes on.
TEST_F(RoundPlayerTest, PointOffTheScreenIsReportedAndSkipped)
{
    start(1536, 2048);
    std::vector<SeenTouch>* seen = listenForTouches(m_scene);
    // The drag starts on the screen but ends above it, and it is dropped whole: not even its touch
    // down reaches the scene. That leaves the two events of the last tap.
    ASSERT_TRUE(play("tap 384 100\ndrag 384 600 384 1300 0.1\ntap 384 600\n"));
    EXPECT_TRUE(reported("line 1: (384, 100) is off the screen")) << (m_reports.empty() ? "" : m_reports[0]);
    EXPECT_TRUE(reported("line 2: (384, 1300) is off the screen"));
    ASSERT_EQ(seen->size(), 2u) << "only the last tap reaches the scene";
    EXPECT_NEAR((*seen)[0].location.y, 600.0f, 0.5f);

    // A lift off the screen still lifts the finger, on the screen's edge; a move there is dropped.
    m_reports.clear();
    ASSERT_TRUE(play("down 384 600\nmove 384 50\nup 384 50\ntap 384 700\n"));
    EXPECT_TRUE(reported("line 2: (384, 50) is off the screen; skipped"));
    EXPECT_TRUE(reported("line 3: (384, 50) is off the screen; the finger lifts at its edge"));
    // The recording still holds the first two touches. Index 2 is the new touch down, 3 the lift
    // at the edge, and 4 and 5 are the tap; the dropped move adds nothing.
    ASSERT_EQ(seen->size(), 6u) << "the tap after it must be a new touch";
    EXPECT_EQ((*seen)[3].phase, 'e');
    const float bottomEdge = engine::Director::getInstance()->getVisibleOrigin().y;
    EXPECT_NEAR((*seen)[3].location.y, bottomEdge, 0.5f);
    EXPECT_EQ((*seen)[4].phase, 'b');
}

// After "within <name>" plain numbers are points in the space of the shown node of that name,
// wherever it stands and however it is scaled; edge distances stay on the visible area, a
// hidden node of the same name is passed over, and "within" alone goes back to design units.
// While no such node is shown the line says so and the point is in design units.
TEST_F(RoundPlayerTest, WithinANodeTouchesLandInThatNodesSpace)
{
    start(1536, 2048);
    engine::Node* hidden = engine::Node::create();
    hidden->setName("face");
    hidden->setVisible(false);
    m_scene->addChild(hidden);
    engine::Node* holder = engine::Node::create();
    holder->setPosition({10.0f, 20.0f});
    m_scene->addChild(holder);
    engine::Node* face = engine::Node::create();
    face->setName("face");
    face->setPosition({100.0f, 400.0f});
    face->setScale(2.0f);
    holder->addChild(face);
    std::vector<SeenTouch>* seen = listenForTouches(m_scene);

    ASSERT_TRUE(play("within face\ntap 50 100\ndrag 50 100 L30 B40 0.05\nwithin\ntap 384 600\n"));
    ASSERT_GE(seen->size(), 4u);
    EXPECT_NEAR(seen->front().location.x, 210.0f, 0.5f);
    EXPECT_NEAR(seen->front().location.y, 620.0f, 0.5f);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    const SeenTouch& dragEnd = (*seen)[seen->size() - 3];
    EXPECT_EQ(dragEnd.phase, 'e');
    EXPECT_NEAR(dragEnd.location.x, visible.getMinX() + 30.0f, 0.5f);
    EXPECT_NEAR(dragEnd.location.y, visible.getMinY() + 40.0f, 0.5f);
    EXPECT_NEAR(seen->back().location.x, 384.0f, 0.5f);
    EXPECT_NEAR(seen->back().location.y, 600.0f, 0.5f);
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();

    face->setVisible(false);
    seen->clear();
    ASSERT_TRUE(play("within face\ntap 384 600\n"));
    EXPECT_TRUE(reported("line 2: no node named face is shown"));
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_NEAR(seen->front().location.y, 600.0f, 0.5f);
}

TEST_F(RoundPlayerTest, DragMovesAlongTheLineFrameByFrameAndEndsOnItsEnd)
{
    start(540, 960);
    std::vector<SeenTouch>* seen = listenForTouches(m_scene);
    ASSERT_TRUE(play("drag 100 100 400 700 0.1\n"));
    ASSERT_EQ(seen->size(), 8u);   // down, six moves (0.1 s), up
    EXPECT_EQ(seen->front().phase, 'b');
    EXPECT_EQ(seen->back().phase, 'e');
    // Skips the first and last records, which are the down and the up. Move i lies at i/6 of the
    // way, so i = 3 is expected at (250, 400).
    for (size_t i = 1; i + 1 < seen->size(); ++i) {
        SCOPED_TRACE(i);
        const SeenTouch& move = (*seen)[i];
        EXPECT_EQ(move.phase, 'm');
        EXPECT_EQ(move.frame, (*seen)[i - 1].frame + 1);
        const Vec2 expected = Vec2(100.0f, 100.0f).lerp(Vec2(400.0f, 700.0f), static_cast<float>(i) / 6.0f);
        EXPECT_NEAR(move.location.x, expected.x, 0.72f);
        EXPECT_NEAR(move.location.y, expected.y, 0.72f);
    }
    EXPECT_NEAR(seen->back().location.x, 400.0f, 0.72f);
    EXPECT_NEAR(seen->back().location.y, 700.0f, 0.72f);
}

// Raw touch events wait for the next frame and arrive together in it, as the window's do.
TEST_F(RoundPlayerTest, RawEventsArriveWithTheNextFrame)
{
    start(540, 960);
    std::vector<SeenTouch>* seen = listenForTouches(m_scene);
    // The first pair arrives in the first of the wait's three frames, say frame f. The second pair
    // is queued after f + 2 and so arrives in f + 3, a frame the player runs at the end of the
    // round for this purpose.
    ASSERT_TRUE(play("down 100 100\nmove 110 100\nwait 0.05\nmove 120 100\nup 130 100\n"));
    ASSERT_EQ(seen->size(), 4u);
    EXPECT_EQ((*seen)[0].frame, (*seen)[1].frame);
    EXPECT_EQ((*seen)[2].frame, (*seen)[1].frame + 3) << "the second pair after the wait's three frames";
    EXPECT_EQ((*seen)[3].frame, (*seen)[2].frame) << "the round's end delivers what is still queued";
    EXPECT_EQ((*seen)[3].phase, 'e');
}

TEST_F(RoundPlayerTest, WaitRunsWholeFramesOfTheClock)
{
    start(540, 960);
    struct Case {
        const char* script;
        int64_t ms;
    };
    // A wait that is not a whole number of frames runs on to the end of the frame: 0.01 s takes
    // one frame of 16.7 ms, hence 17. The 0.5 s wait is exactly 30 frames.
    const Case cases[] = {{"wait 0\n", 0}, {"wait 0.5\n", 500}, {"wait 0.01\n", 17}, {"wait 2\nwait 0.25\n", 2250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const int64_t before = engine::Clock::nowMilliseconds();
        ASSERT_TRUE(play(c.script));
        EXPECT_NEAR(static_cast<double>(engine::Clock::nowMilliseconds() - before), static_cast<double>(c.ms), 1.0);
    }
}

TEST_F(RoundPlayerTest, WaitSceneEndsWhenTheSceneChangesOrWhenTimeIsUp)
{
    start(540, 960);
    // The change comes one second into a wait of five, so the time measured below tells a wait
    // that noticed it from one that ran out.
    m_scene->scheduleOnce([](float) { engine::Director::getInstance()->replaceScene(engine::Scene::create()); }, 1.0f,
                          "next");
    int64_t before = engine::Clock::nowMilliseconds();
    ASSERT_TRUE(play("waitscene 5\n"));
    const int64_t waited = engine::Clock::nowMilliseconds() - before;
    EXPECT_GE(waited, 1000);
    EXPECT_LE(waited, 1100) << "it should stop once the new scene runs";
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), m_scene);
    EXPECT_TRUE(m_reports.empty());

    before = engine::Clock::nowMilliseconds();
    ASSERT_TRUE(play("waitscene 2\n"));
    // May be off by one frame, since the wait can only end on a frame boundary.
    EXPECT_NEAR(static_cast<double>(engine::Clock::nowMilliseconds() - before), 2000.0, 17.0);
    EXPECT_TRUE(reported("line 1: the scene did not change within 2"));
}

// The script's answers go to the questions in order; a question beyond them is answered "N".
TEST_F(RoundPlayerTest, ScriptedAnswersGoToTheNextQuestions)
{
    start(540, 960);
    KTUtils::resetBridge();
    JavaSideStandIn javaSide;
    javaSide.install();
    m_dialogs.install(javaSide);
    std::vector<std::string> answers;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [&answers](engine::Touch*, engine::Event*) {
        KTUtils::showMessageYesNo("Reset?", "Are you sure?", 106,
                                  [&answers](int, const char* text) { answers.push_back(text); });
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_scene);

    ASSERT_TRUE(play("answer N\nanswer Y\nanswer N\ntap 300 300\nwait 0.1\ntap 300 300\nwait 0.1\n"
                     "tap 300 300\nwait 0.1\ntap 300 300\nwait 0.1\n"));
    EXPECT_EQ(answers, (std::vector<std::string>{"N", "Y", "N", "N"}));
    EXPECT_EQ(m_dialogs.getQueuedAnswerCount(), 0u);
    javaSide.setDialogAnswerer(nullptr);
    KTUtils::resetBridge();
}

TEST_F(RoundPlayerTest, KeysReachTheKeyboardListeners)
{
    start(540, 960);
    std::vector<engine::KeyCode> released;
    auto* keys = engine::EventListenerKeyboard::create();
    // Only releases are recorded, so a key that was pressed and never let go would fail.
    keys->onKeyReleased = [&released](engine::KeyCode key, engine::Event*) { released.push_back(key); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, m_scene);
    ASSERT_TRUE(play("back\nmenu\n"));
    EXPECT_EQ(released, (std::vector<engine::KeyCode>{engine::KeyCode::Back, engine::KeyCode::Menu}));
}

TEST_F(RoundPlayerTest, ShotsAreListedOnceAndAFailedOneIsReported)
{
    start(540, 960);
    ASSERT_TRUE(play("shot start\nshot fails\nshot start\nshot end\n"));
    const std::string out = m_stage->getDataFolder() + "out/";
    // All four shots are attempted, but the list holds each path once, in the order first taken,
    // and leaves out the failed one. One failure keeps the flag false although later shots
    // succeed.
    EXPECT_EQ(m_saved.size(), 4u);
    EXPECT_EQ(m_shotPaths, (std::vector<std::string>{out + "start.png", out + "end.png"}));
    EXPECT_FALSE(m_allShotsWritten);
    EXPECT_TRUE(reported("could not write " + out + "fails.png"));
}

// Once the program is over (the window closed, the director ended) nothing more is played.
TEST_F(RoundPlayerTest, EndOfTheProgramStopsTheRound)
{
    start(540, 960);
    int frames = 0;
    RoundPlayer::Hooks h = hooks();
    // Ten frames run and the eleventh call reports the end, long before the 60 frames of "wait 1".
    // A count above 11 would mean that the player asked again after being told to stop.
    h.stepFrame = [&frames, this] {
        if (++frames > 10) return -1.0f;
        m_stage->stepFrame();
        return RoundPlayer::kFrameSec;
    };
    RoundPlayer player(h, m_stage->getDataFolder() + "out");
    EXPECT_FALSE(player.play(RoundScript::parse("wait 1\nshot late\ntap 1 1\n")));
    EXPECT_TRUE(m_saved.empty());
    EXPECT_EQ(frames, 11) << "no frame is asked for after the end";

    // Ending during the last command is the round's own end.
    frames = 0;
    RoundPlayer second(h, m_stage->getDataFolder() + "out");
    // Here the end also comes during the wait, but no command is left after it, so the round
    // counts as finished.
    EXPECT_TRUE(second.play(RoundScript::parse("shot first\nwait 1\n")));
    EXPECT_EQ(m_saved.size(), 1u);
}

// "page" changes to a registered page through the loading page; a number without a page is
// reported and the round goes on.
TEST_F(RoundPlayerTest, PageGoesThroughTheLoadingPageToARegisteredPage)
{
    start(96, 170);
    KTUtils::resetBridge();
    JavaSideStandIn javaSide;
    javaSide.install();
    engine::Scene* built = nullptr;
    {
        // The builder stands in for the real page only inside this block. It notes the scene it
        // makes, so the test can tell that this very scene is running and not the loading page.
        PLoader::ScopedOverride page(GameNumber::MagicRoom, [&built](void*) {
            built = engine::Scene::create();
            return built;
        }, nullptr);
        // The wait gives the loading page time to finish and hand over; the page command itself
        // does not wait for the new page.
        ASSERT_TRUE(play("page 98\npage 7\nwait 4\n"));
        EXPECT_TRUE(reported("line 1: no page 98 is registered"));
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), built);
    }
    // The director and the loading state are shared by the whole process, so they are put back
    // here; otherwise a later test would start with this test's page as the last one.
    engine::Director::getInstance()->reset();
    Loading::s_isLoading = false;
    Loading::s_lastGameNumber = toInt(GameNumber::Home);
    KTUtils::resetBridge();
}

} // namespace

namespace {

// A distance from the top counts from below the banner's strip while the hook reports one:
// the tap lands where the page base puts its corner controls.
TEST_F(RoundPlayerTest, TopDistanceCountsBelowTheBannerStrip)
{
    start(540, 960);
    std::vector<SeenTouch>* seen = listenForTouches(m_scene);
    float inset = 0.0f;
    RoundPlayer::Hooks h = hooks();
    h.topInset = [&inset] { return inset; };
    RoundPlayer player(h, m_stage->getDataFolder() + "out");
    ASSERT_TRUE(player.play(RoundScript::parse("tap L60 T60\n")));
    inset = 94.0f;
    ASSERT_TRUE(player.play(RoundScript::parse("tap L60 T60\n")));
    ASSERT_EQ(seen->size(), 4u);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    EXPECT_NEAR((*seen)[0].location.x, visible.getMinX() + 60.0f, 1.0f);
    EXPECT_NEAR((*seen)[0].location.y, visible.getMaxY() - 60.0f, 1.0f);
    EXPECT_NEAR((*seen)[2].location.y, visible.getMaxY() - 60.0f - 94.0f, 1.0f);
}

} // namespace
