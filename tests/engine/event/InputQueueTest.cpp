/*
 * Checks how the input queue turns raw pushes into touch and key events, and what it remembers
 * about each finger. Tests push began, moved, ended, cancelled and key input, drain the queue into
 * the dispatcher, then compare the callback log and the list of fingers still down. Several pushes
 * may wait for one drain; they come out as separate events in push order, each with the touch
 * values of its own moment. A finger is known by its id from its began until its end or cancel,
 * and one touch object serves it all that time.
 */
#include "engine/event/EventListenerKeyboard.h"
#include "tests/engine/event/EventTestStage.h"

namespace {

using engine::InputQueue;
using engine::Touch;
using engine::Vec2;
using eventtest::EventStage;
using eventtest::Log;

class InputQueueDelivery : public EventStage {
protected:
    // A multi-touch listener logging "<phase>:<id>,<id>..." for each call.
    engine::EventListenerTouchAllAtOnce* listenAll()
    {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        // Builds one callback for each phase. The inner closure copies the phase because the
        // parameter is gone once logAs returns.
        auto logAs = [this](const std::string& phase) {
            return [this, phase](const std::vector<Touch*>& touches, engine::Event*) {
                std::string line = phase + ":";
                // The comma goes before every id but the first, so ids 4 and 9 give "began:4,9".
                for (size_t i = 0; i < touches.size(); ++i)
                    line += (i ? "," : "") + std::to_string(touches[i]->getId());
                m_log.push_back(line);
            };
        };
        listener->onTouchesBegan = logAs("began");
        listener->onTouchesMoved = logAs("moved");
        listener->onTouchesEnded = logAs("ended");
        listener->onTouchesCancelled = logAs("cancelled");
        m_dispatcher->addEventListenerWithSceneGraphPriority(listener, m_root);
        return listener;
    }

    // Ids of the fingers that are down, in the queue's order. Being static, it can be called from
    // a callback that does not capture the fixture.
    static std::vector<int> downIds()
    {
        std::vector<int> ids;
        for (Touch* touch : InputQueue::getInstance()->getAllTouches())
            ids.push_back(touch->getId());
        return ids;
    }
};

TEST_F(InputQueueDelivery, TwoFingerGestureReachesTheMultiTouchListenerAsOneList)
{
    listenAll();
    InputQueue* queue = InputQueue::getInstance();
    // Both fingers go in one push, so the listener gets one call with two touches instead of two
    // calls.
    queue->pushTouchesBegan({{4, Vec2(100.0f, 100.0f)}, {9, Vec2(200.0f, 200.0f)}});
    queue->pushTouchesMoved({{4, Vec2(90.0f, 90.0f)}, {9, Vec2(210.0f, 210.0f)}});
    queue->pushTouchesEnded({{9, Vec2(215.0f, 215.0f)}});
    deliver();
    // Three pushes give three lines from a single drain. Only finger 9 is lifted, so 4 remains
    // down.
    EXPECT_EQ(takeLog(), (Log{"began:4,9", "moved:4,9", "ended:9"}));
    EXPECT_EQ(downIds(), std::vector<int>{4});

    // A cancel takes the finger off the list just as an end does.
    queue->pushTouchesCancelled({{4, Vec2(0.0f, 0.0f)}});
    deliver();
    EXPECT_EQ(takeLog(), (Log{"cancelled:4"}));
    EXPECT_TRUE(downIds().empty());
}

TEST_F(InputQueueDelivery, FingerSwallowedBySingleTouchListenerIsLeftOutOfTheList)
{
    listenAll();
    // The claim flag passed here has no effect, since the began callback is replaced below. The
    // swallow flag stays in force.
    auto* button = listenOnNode(addNode("button"), false, true);
    button->onTouchBegan = [this](Touch* touch, engine::Event*) {
        m_log.push_back("button:began");
        return touch->getLocation().x < 50.0f; // the button lies left of x 50
    };
    InputQueue::getInstance()->pushTouchesBegan(
        {{1, Vec2(10.0f, 10.0f)}, {2, Vec2(300.0f, 10.0f)}});
    deliver();
    // The button is asked once for each finger: it claims 1 at x 10 and refuses 2 at x 300. Both
    // answers come before the multi-touch list is delivered, so that list holds only 2.
    EXPECT_EQ(takeLog(), (Log{"button:began", "button:began", "began:2"}));
    InputQueue::getInstance()->pushTouchesMoved(
        {{1, Vec2(12.0f, 10.0f)}, {2, Vec2(310.0f, 10.0f)}});
    deliver();
    // The claim made at began also keeps finger 1 out of the moved list.
    EXPECT_EQ(takeLog(), (Log{"button:moved", "moved:2"}));
}

// The platform may repeat a began or report fingers it never saw go down.
TEST_F(InputQueueDelivery, TouchStateFollowsEachFingerById)
{
    // One push for a single finger; y is 0 throughout.
    struct Step {
        enum Kind { Down, Move, Up } kind;
        int id;
        float x;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
        Log delivered;
        std::vector<int> stillDown;
    };
    // The log shows ids only, so a repeated began counts as ignored when it adds no second
    // "began:1". In the last row fingers 8, 2 and 5 go down and 2 goes up, leaving 8 and 5: the
    // order is that of arrival, not of id.
    const std::vector<Case> cases = {
        {"a second began for a finger already down is ignored",
         {{Step::Down, 1, 10.0f}, {Step::Down, 1, 50.0f}, {Step::Move, 1, 20.0f}},
         {"began:1", "moved:1"},
         {1}},
        {"moves and ends of unknown fingers are ignored",
         {{Step::Move, 3, 10.0f},
          {Step::Up, 3, 10.0f},
          {Step::Down, 1, 10.0f},
          {Step::Up, 2, 10.0f}},
         {"began:1"},
         {1}},
        {"an id comes back as a new finger after its end",
         {{Step::Down, 1, 10.0f}, {Step::Up, 1, 10.0f}, {Step::Down, 1, 30.0f}},
         {"began:1", "ended:1", "began:1"},
         {1}},
        {"fingers stay listed oldest first",
         {{Step::Down, 8, 10.0f},
          {Step::Down, 2, 10.0f},
          {Step::Down, 5, 10.0f},
          {Step::Up, 2, 10.0f}},
         {"began:8", "began:2", "began:5", "ended:2"},
         {8, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh stage for each case also resets the queue, so fingers left down by the previous
        // case are forgotten.
        TearDown();
        SetUp();
        listenAll();
        // The whole sequence is pushed before the single drain below, so the queue has to judge
        // each step by the steps ahead of it.
        for (const Step& step : c.steps) {
            const std::vector<engine::TouchPoint> points{{step.id, Vec2(step.x, 0.0f)}};
            switch (step.kind) {
            case Step::Down:
                InputQueue::getInstance()->pushTouchesBegan(points);
                break;
            case Step::Move:
                InputQueue::getInstance()->pushTouchesMoved(points);
                break;
            case Step::Up:
                InputQueue::getInstance()->pushTouchesEnded(points);
                break;
            }
        }
        deliver();
        EXPECT_EQ(takeLog(), c.delivered);
        EXPECT_EQ(downIds(), c.stillDown);
    }
}

TEST_F(InputQueueDelivery, TouchKeepsStartPreviousAndCurrentLocations)
{
    InputQueue* queue = InputQueue::getInstance();
    // Sets the height used for the in-view check: with 1000, a touch at y 20 lies at 980 in the
    // view.
    queue->setViewHeight(1000.0f);
    // Values are stored instead of pointers because the same touch object changes as the finger
    // moves; pointers would all show the last location.
    std::vector<engine::TouchValue> seen;
    Touch* first = nullptr;
    // It has to claim the touch, or the moved and ended callbacks would not be called.
    auto* listener = listenOnNode(addNode("n"), true, true);
    listener->onTouchBegan = [&](Touch* touch, engine::Event*) {
        first = touch;
        seen.push_back(touch->getValue());
        return true;
    };
    listener->onTouchMoved = [&](Touch* touch, engine::Event*) {
        EXPECT_EQ(touch, first); // one object for the whole finger
        seen.push_back(touch->getValue());
    };
    listener->onTouchEnded = [&](Touch* touch, engine::Event*) {
        EXPECT_EQ(touch, first);
        seen.push_back(touch->getValue());
    };
    queue->pushTouchesBegan({{3, Vec2(10.0f, 20.0f)}});
    queue->pushTouchesMoved({{3, Vec2(15.0f, 30.0f)}});
    queue->pushTouchesMoved({{3, Vec2(40.0f, 70.0f)}});
    queue->pushTouchesEnded({{3, Vec2(41.0f, 72.0f)}});
    deliver();

    // Stops the test if the count is wrong, because the loop below indexes the four expected rows
    // by it.
    ASSERT_EQ(seen.size(), 4u);
    struct Expect {
        Vec2 location, previous, start;
    };
    // On a began all three locations agree. Each later row takes its previous location from the
    // row above, while the start stays at 10, 20. All four pushes are queued before any is
    // delivered, so these values also show that a later push does not overwrite an earlier event.
    const Expect expected[] = {
        {{10.0f, 20.0f}, {10.0f, 20.0f}, {10.0f, 20.0f}},
        {{15.0f, 30.0f}, {10.0f, 20.0f}, {10.0f, 20.0f}},
        {{40.0f, 70.0f}, {15.0f, 30.0f}, {10.0f, 20.0f}},
        {{41.0f, 72.0f}, {40.0f, 70.0f}, {10.0f, 20.0f}},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].id, 3);
        EXPECT_EQ(seen[i].location, expected[i].location);
        EXPECT_EQ(seen[i].previousLocation, expected[i].previous);
        EXPECT_EQ(seen[i].startLocation, expected[i].start);
        // The view runs y down from the top of a 1000-unit view.
        EXPECT_EQ(seen[i].locationInView,
                  Vec2(expected[i].location.x, 1000.0f - expected[i].location.y));
    }
}

// A copy taken mid-drag keeps the location of that moment while the finger moves on.
TEST_F(InputQueueDelivery, CopyOfATouchIsIndependentOfLaterMoves)
{
    Touch* copy = nullptr;
    auto* listener = listenOnNode(addNode("n"), true, true);
    listener->onTouchMoved = [&copy](Touch* touch, engine::Event*) {
        // Only the first move is copied; the second must leave the copy as it is.
        if (copy) return;
        copy = touch->clone();
        // Keeps the copy through the clearing of the pool further down; the release at the end
        // balances it.
        copy->retain();
    };
    down(1, Vec2(1.0f, 1.0f));
    move(1, Vec2(5.0f, 5.0f));
    move(1, Vec2(9.0f, 9.0f));
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_NE(copy, nullptr);
    // The copy was made on the move from 1 to 5. The live touch has gone on to 9 by now.
    EXPECT_EQ(copy->getLocation(), Vec2(5.0f, 5.0f));
    EXPECT_EQ(copy->getPreviousLocation(), Vec2(1.0f, 1.0f));
    EXPECT_EQ(InputQueue::getInstance()->getAllTouches().front()->getLocation(), Vec2(9.0f, 9.0f));
    copy->release();
}

TEST_F(InputQueueDelivery, EndingFingerHasLeftTheCurrentTouchesDuringItsEnd)
{
    std::vector<int> downDuringEnd;
    auto* listener = listenOnNode(addNode("n"), true, false);
    listener->onTouchEnded = [&downDuringEnd](Touch*, engine::Event*) {
        // Reads the list from inside the end callback: finger 1 must already be off it while its
        // own end is being handled, leaving 2.
        downDuringEnd = downIds();
    };
    down(1);
    down(2);
    up(1);
    EXPECT_EQ(downDuringEnd, std::vector<int>{2});
}

TEST_F(InputQueueDelivery, KeysAndTouchesArriveInPushOrder)
{
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode code, engine::Event*) {
        m_log.push_back("pressed:" + std::to_string(static_cast<int>(code)));
    };
    keys->onKeyReleased = [this](engine::KeyCode code, engine::Event*) {
        m_log.push_back("released:" + std::to_string(static_cast<int>(code)));
    };
    m_dispatcher->addEventListenerWithSceneGraphPriority(keys, m_root);
    listenAll();
    InputQueue* queue = InputQueue::getInstance();
    // Keys and touches alternate, so the expected log would fail if one kind were delivered ahead
    // of the other.
    queue->pushKeyPressed(engine::KeyCode::Menu);
    queue->pushTouchesBegan({{1, Vec2(0.0f, 0.0f)}});
    queue->pushKeyReleased(engine::KeyCode::Menu);
    queue->pushTouchesEnded({{1, Vec2(0.0f, 0.0f)}});
    deliver();
    const std::string menu = std::to_string(static_cast<int>(engine::KeyCode::Menu));
    EXPECT_EQ(takeLog(), (Log{"pressed:" + menu, "began:1", "released:" + menu, "ended:1"}));
}

TEST_F(InputQueueDelivery, InputPushedByACallbackWaitsForTheNextFrame)
{
    auto* listener = listenOnNode(addNode("n"), true, true);
    listener->onTouchBegan = [this](Touch*, engine::Event*) {
        m_log.push_back("n:began");
        // Pushed while the queue is being drained. If the drain took it up at once, "n:ended"
        // would already be in the first log.
        InputQueue::getInstance()->pushTouchesEnded({{1, Vec2(0.0f, 0.0f)}});
        return true;
    };
    down(1);
    EXPECT_EQ(takeLog(), (Log{"n:began"}));
    EXPECT_TRUE(InputQueue::getInstance()->hasPending());
    // Stands for the next frame: the waiting end is delivered to the listener that claimed the
    // touch.
    deliver();
    EXPECT_EQ(takeLog(), (Log{"n:ended"}));
}

TEST_F(InputQueueDelivery, BackKeyReachesEveryKeyboardListenerOnStage)
{
    // This node gets no parent and so does not enter the stage; its listener is registered but
    // must stay silent.
    engine::Node* offStage = engine::Node::create();
    offStage->retain();
    std::vector<std::string> released;
    // Each listener copies its own name but shares the one list, so the list shows the order of
    // the calls.
    auto listenKeys = [&released](const std::string& name) {
        auto* listener = engine::EventListenerKeyboard::create();
        listener->onKeyReleased = [&released, name](engine::KeyCode code, engine::Event* event) {
            EXPECT_EQ(event->getType(), engine::Event::Type::Keyboard);
            if (engine::isBackKey(code)) released.push_back(name);
        };
        return listener;
    };
    m_dispatcher->addEventListenerWithSceneGraphPriority(listenKeys("toolbar1"), addNode("t1"));
    m_dispatcher->addEventListenerWithSceneGraphPriority(listenKeys("toolbar2"),
                                                         addNode("t2", nullptr, 1));
    m_dispatcher->addEventListenerWithSceneGraphPriority(listenKeys("offStage"), offStage);
    m_dispatcher->addEventListenerWithFixedPriority(listenKeys("fixed"), -1);

    InputQueue::getInstance()->pushKeyPressed(
        engine::KeyCode::Back); // only releases are listened to
    InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Back);
    deliver();
    // Fixed priority -1 comes before the scene graph, then t2 at z 1 before t1 at z 0. A key
    // release is not used up by the first listener that handles it.
    EXPECT_EQ(released, (std::vector<std::string>{"fixed", "toolbar2", "toolbar1"}));
    offStage->release();
}

} // namespace
