#include "tests/engine/action/ActionStage.h"

#include <cmath>

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/action/Speed.h"
#include "engine/action/TargetedAction.h"

using namespace engine;
using actiontest::ActionStage;
using actiontest::Kept;
using actiontest::ProbeAction;

using CompositeActions = ActionStage;

namespace {

using Log = std::vector<std::string>;

CallFunc* logCall(Log* log, const std::string& text)
{
    return CallFunc::create([log, text] { log->push_back(text); });
}

// A delay that takes the next of its lengths every time it starts (as a random delay does).
class ChangingDelay : public ActionInterval {
public:
    static ChangingDelay* create(std::vector<float> lengths)
    {
        auto* delay = new (std::nothrow) ChangingDelay();
        if (!delay) return nullptr;
        delay->m_lengths = std::move(lengths);
        delay->setDuration(delay->m_lengths.back());
        delay->autorelease();
        return delay;
    }
    void startWithTarget(Node* target) override
    {
        setDuration(m_lengths[m_next++ % m_lengths.size()]);
        ActionInterval::startWithTarget(target);
    }

protected:
    ChangingDelay() = default;

private:
    std::vector<float> m_lengths;
    size_t m_next = 0;
};

// An instant of our own that works on a node given at creation, not on the runner.
class ShowOther : public ActionInstant {
public:
    static ShowOther* create(Node* other, int* calls)
    {
        auto* action = new (std::nothrow) ShowOther();
        if (!action) return nullptr;
        other->retain();
        action->m_other = other;
        action->m_calls = calls;
        action->autorelease();
        return action;
    }
    void update(float /*t*/) override
    {
        ++*m_calls;
        m_other->setVisible(true);
    }

protected:
    ShowOther() = default;
    ~ShowOther() override { m_other->release(); }

private:
    Node* m_other = nullptr; // retained
    int* m_calls = nullptr;
};

} // namespace

// A subclassed instant does its work once, when the sequence reaches it, on its own node.
TEST_F(CompositeActions, SubclassedInstantWorksOnItsOwnNode)
{
    Node* runner = addNode();
    Node* shown = addNode();
    shown->setVisible(false);
    int calls = 0;
    runner->runAction(Sequence::create({
        DelayTime::create(0.2f),
        ShowOther::create(shown, &calls),
        DelayTime::create(0.2f),
    }));
    steps(2, 0.1f);
    EXPECT_FALSE(shown->isVisible());
    step(0.1f);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(runner->isVisible());
    steps(5, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0u);

    // Run on its own, it works on the first frame and is done.
    shown->setVisible(false);
    runner->runAction(ShowOther::create(shown, &calls));
    step(0.1f);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0u);
}

// A delay, an eased move and a call: the call fires once, on the frame the sequence ends,
// and the node stands exactly on the target then.
TEST_F(CompositeActions, DelayEasedMoveThenCall)
{
    Node* node = addNode();
    int calls = 0;
    node->runAction(Sequence::create({
        DelayTime::create(0.5f),
        EaseSineOut::create(MoveTo::create(0.3f, Vec2(90, 0))),
        CallFunc::create([&calls] { ++calls; }),
    }));
    // Frame k is at (k - 1) * 0.1 s. sin(pi/6) = 0.5 and sin(pi/3) = 0.866 of the move.
    const float expectedX[] = {0, 0, 0, 0, 0, 0, 45, 77.9423f, 90, 90};
    const int expectedCalls[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    for (size_t frame = 0; frame < std::size(expectedX); ++frame) {
        step(0.1f);
        EXPECT_NEAR(node->getPositionX(), expectedX[frame], 1e-3f) << "frame " << frame + 1;
        EXPECT_EQ(calls, expectedCalls[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(node->getPosition(), Vec2(90, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// One long frame crosses every step: each still starts, ends and stops once, in order.
TEST_F(CompositeActions, LongFrameCrossesSeveralSteps)
{
    Log& log = m_log;
    Node* node = addNode();
    node->runAction(Sequence::create({
        ProbeAction::create(0.1f, "a", &log),
        ProbeAction::create(0.2f, "b", &log),
        logCall(&log, "c"),
        ProbeAction::create(0.1f, "d", &log),
        logCall(&log, "e"),
    }));
    step(0.016f);
    EXPECT_EQ(log, (Log{"a:start"}));
    step(5.0f);
    step(5.0f);
    const Log expected = {"a:start", "a:end",   "a:stop", "b:start", "b:end", "b:stop",
                          "c",       "d:start", "d:end",  "d:stop",  "e"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Steps of no duration fire when their time is reached: at the start on the first frame,
// in the middle when the step before ends, at the end on the frame the sequence ends.
TEST_F(CompositeActions, InstantStepsFireOnceAtTheirTime)
{
    Log& log = m_log;
    Node* node = addNode();
    node->runAction(Sequence::create({
        logCall(&log, "first"),
        DelayTime::create(0.2f),
        logCall(&log, "middle"),
        DelayTime::create(0.1f),
        logCall(&log, "last"),
        logCall(&log, "after last"),
    }));
    const Log expected[] = {
        {"first"},
        {"first"},
        {"first", "middle"},
        {"first", "middle", "last", "after last"},
        {"first", "middle", "last", "after last"},
    };
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
        step(0.1f);
        EXPECT_EQ(log, expected[frame]) << "frame " << frame + 1;
    }

    // Only instants: all on the first frame, once.
    Log instants;
    node->runAction(
        Sequence::create({logCall(&instants, "x"), Show::create(), logCall(&instants, "y")}));
    steps(3, 0.1f);
    EXPECT_EQ(instants, (Log{"x", "y"}));
}

TEST_F(CompositeActions, SpawnRunsAllAtOnceForTheLongest)
{
    Log& log = m_log;
    Node* node = addNode();
    node->runAction(Spawn::create({
        MoveTo::create(0.2f, Vec2(20, 0)),
        ScaleTo::create(0.4f, 2.0f),
        ProbeAction::create(0.3f, "probe", &log),
        logCall(&log, "call"),
    }));
    step(0.1f);
    EXPECT_EQ(log, (Log{"probe:start", "call"}));
    step(0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.25f);
    step(0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    step(0.1f);
    EXPECT_EQ(log, (Log{"probe:start", "call", "probe:end", "probe:stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(0.1f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log, (Log{"probe:start", "call", "probe:end", "probe:stop"})) << "each ends once";

    // Stopping the spawn stops the actions still playing, not those that ended.
    log.clear();
    Action* spawn = node->runAction(Spawn::create({
        ProbeAction::create(0.1f, "brief", &log),
        ProbeAction::create(1.0f, "long", &log),
    }));
    steps(3, 0.1f);
    node->stopAction(spawn);
    EXPECT_EQ(log, (Log{"brief:start", "long:start", "brief:end", "brief:stop", "long:stop"}));
}

// Repeat(n) plays exactly n rounds whatever the frame length; a repeated relative move
// goes on from where each round ended.
TEST_F(CompositeActions, RepeatPlaysExactlyNRounds)
{
    struct Case {
        const char* name;
        float dt;
        int frames;
    };
    const Case cases[] = {
        {"half a round per frame", 0.05f, 30},
        {"one round per frame", 0.1f, 12},
        {"two and a half rounds per frame", 0.25f, 6},
        {"everything in one frame", 10.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        int calls = 0;
        node->runAction(Repeat::create(
            Sequence::create({DelayTime::create(0.1f), CallFunc::create([&calls] { ++calls; })}),
            5));
        node->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(10, 0)), 3));
        steps(c.frames, c.dt);
        EXPECT_EQ(calls, 5);
        EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }

    // Rounds of no duration all play on the first frame; zero rounds play nothing.
    Node* node = addNode();
    int instant = 0;
    int none = 0;
    node->runAction(Repeat::create(CallFunc::create([&instant] { ++instant; }), 4));
    node->runAction(Repeat::create(CallFunc::create([&none] { ++none; }), 0));
    step(0.1f);
    EXPECT_EQ(instant, 4);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Round boundaries: round k's last update, its stop, then round k+1's start, in one frame.
TEST_F(CompositeActions, RepeatRoundBoundaries)
{
    Log& log = m_log;
    Node* node = addNode();
    node->runAction(Repeat::create(ProbeAction::create(0.2f, "p", &log), 2));
    step(0.1f);
    step(0.1f);
    EXPECT_EQ(log, (Log{"p:start"}));
    step(0.1f);
    EXPECT_EQ(log, (Log{"p:start", "p:end", "p:stop", "p:start"}));
    step(0.2f);
    EXPECT_EQ(log, (Log{"p:start", "p:end", "p:stop", "p:start", "p:end", "p:stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, RepeatForeverCountsRounds)
{
    struct Case {
        const char* name;
        float dt;
        int frames; // after the first frame, which counts as time 0
        int expectedRounds;
    };
    const Case cases[] = {
        {"0.1 s frames, 0.9 s", 0.1f, 9, 4},
        {"exactly on a boundary", 0.2f, 3, 3},
        {"one frame of five rounds", 1.0f, 1, 5},
        {"one frame of five and a half", 1.1f, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        int rounds = 0;
        node->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(0.2f), CallFunc::create([&rounds] { ++rounds; })})));
        step(0.0f);
        steps(c.frames, c.dt);
        EXPECT_EQ(rounds, c.expectedRounds);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "never done";
        node->removeFromParent();
        steps(2, 1.0f);
        EXPECT_EQ(rounds, c.expectedRounds) << "removal with clean-up stops it";
    }

    // The time past a round's end carries into the next round.
    Node* node = addNode();
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(10, 0))));
    step(0.0f);
    step(1.25f);
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-4f);

    // A round of no duration plays once per frame.
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&calls] { ++calls; })));
    steps(3, 0.1f);
    EXPECT_EQ(calls, 3);
}

// A step that picks its length when it starts is waited for with that length, in a sequence,
// in every round of a repeat, in a spawn and under an easing; the containers' own ends
// follow. Long frames make a stale length show: the step would end in the frame it starts.
TEST_F(CompositeActions, StepsThatChooseTheirLengthAtStart)
{
    struct Case {
        const char* name;
        std::function<Action*(Log*)> make;
        float dt;
        int frames;
        std::vector<int> callFrames; // frame k is at (k - 1) * dt
        int framesUntilDone;         // 0: not done within the frames
    };
    const Case cases[] = {
        {"sequence, drawn longer than at creation",
         [](Log* log) {
             return Sequence::create({DelayTime::create(0.1f), ChangingDelay::create({0.5f, 0.05f}),
                                      logCall(log, "call")});
         },
         0.2f,
         6,
         {4},
         4},
        {"sequence, drawn shorter",
         [](Log* log) {
             return Sequence::create({DelayTime::create(0.1f), ChangingDelay::create({0.05f, 0.5f}),
                                      logCall(log, "call")});
         },
         0.05f,
         10,
         {4},
         4},
        {"repeat: a new length each round",
         [](Log* log) {
             return Repeat::create(Sequence::create({ChangingDelay::create({0.1f, 0.4f, 0.2f}),
                                                     logCall(log, "call")}),
                                   3);
         },
         0.05f,
         18,
         {3, 11, 15},
         15},
        {"repeat for ever: a new length each round",
         [](Log* log) {
             return RepeatForever::create(
                 Sequence::create({ChangingDelay::create({0.1f, 0.3f}), logCall(log, "call")}));
         },
         0.35f,
         5,
         {2, 3, 3, 4, 4, 5, 5},
         0},
        {"spawn: the longest as drawn",
         [](Log* log) {
             return Sequence::create(
                 {DelayTime::create(0.1f),
                  Spawn::create({ChangingDelay::create({0.5f, 0.05f}), DelayTime::create(0.05f)}),
                  logCall(log, "call")});
         },
         0.2f,
         6,
         {4},
         4},
        {"eased",
         [](Log* log) {
             return Sequence::create({DelayTime::create(0.1f),
                                      EaseSineIn::create(ChangingDelay::create({0.5f, 0.05f})),
                                      logCall(log, "call")});
         },
         0.2f,
         6,
         {4},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log calls;
        Node* node = addNode();
        node->runAction(c.make(&calls));
        int doneAt = 0;
        std::vector<int> callFrames;
        for (int frame = 1; frame <= c.frames; ++frame) {
            const size_t before = calls.size();
            step(c.dt);
            callFrames.insert(callFrames.end(), calls.size() - before, frame);
            if (doneAt == 0 && node->getNumberOfRunningActions() == 0) doneAt = frame;
        }
        EXPECT_EQ(callFrames, c.callFrames);
        EXPECT_EQ(doneAt, c.framesUntilDone);
        node->removeFromParent();
    }
}

// The same composite runs again after it finished or was stopped, from its first step.
TEST_F(CompositeActions, RunACompositeAgain)
{
    Log& log = m_log;
    Node* node = addNode();
    Kept<Sequence> sequence(Sequence::create({
        ProbeAction::create(0.2f, "a", &log),
        logCall(&log, "call"),
        MoveBy::create(0.1f, Vec2(5, 0)),
    }));
    node->runAction(sequence.get());
    steps(5, 0.1f);
    node->runAction(sequence.get());
    steps(5, 0.1f);
    EXPECT_EQ(log,
              (Log{"a:start", "a:end", "a:stop", "call", "a:start", "a:end", "a:stop", "call"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);

    // Stopped in its first step: the next run starts over, and the stop reached the step.
    log.clear();
    node->runAction(sequence.get());
    steps(2, 0.1f);
    node->stopAction(sequence.get());
    EXPECT_EQ(log, (Log{"a:start", "a:stop"}));
    node->runAction(sequence.get());
    steps(5, 0.1f);
    EXPECT_EQ(log, (Log{"a:start", "a:stop", "a:start", "a:end", "a:stop", "call"}));
}

// A step that stops its node's actions (or restarts the sequence) ends the frame's work: the
// steps after it do not run.
TEST_F(CompositeActions, StepThatStopsTheSequence)
{
    Log& log = m_log;
    Node* node = addNode();
    node->runAction(Sequence::create({
        logCall(&log, "before"),
        CallFunc::create([node] { node->stopAllActions(); }),
        logCall(&log, "after"),
        MoveBy::create(0.1f, Vec2(50, 0)),
    }));
    steps(3, 0.1f);
    EXPECT_EQ(log, (Log{"before"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Restarting itself from inside: the new run begins on the next frame.
    log.clear();
    int restarts = 0;
    Kept<Sequence> restarting(Sequence::create({
        logCall(&log, "start"),
        CallFunc::create([&] {
            if (restarts++ == 0) {
                node->stopAllActions();
                node->runAction(restarting.get());
            }
        }),
        logCall(&log, "tail"),
    }));
    node->runAction(restarting.get());
    step(0.1f);
    EXPECT_EQ(log, (Log{"start"}));
    step(0.1f);
    EXPECT_EQ(log, (Log{"start", "start", "tail"}));
}

TEST_F(CompositeActions, TargetedActionWorksOnAnotherNode)
{
    Node* runner = addNode();
    Node* other = addNode(Vec2(5, 5));
    runner->runAction(Sequence::create({
        DelayTime::create(0.1f),
        TargetedAction::create(other, MoveTo::create(0.2f, Vec2(25, 5))),
        TargetedAction::create(other, Hide::create()),
    }));
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 15.0f);
    EXPECT_EQ(runner->getPosition(), Vec2::ZERO);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u) << "the other node runs nothing itself";
    step(0.1f);
    EXPECT_EQ(other->getPosition(), Vec2(25, 5));
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(runner->isVisible());

    // The action follows its runner: off stage, it waits.
    Kept<Node> keepRunner(runner);
    runner->runAction(TargetedAction::create(other, MoveBy::create(0.2f, Vec2(0, 10))));
    step(0.1f);
    runner->removeFromParentAndCleanup(false);
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(other->getPositionY(), 5.0f);
    m_scene->addChild(runner);
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(other->getPositionY(), 15.0f);

    // The other node is kept while the action holds it, even once it left the tree.
    Node* leaving = addNode();
    runner->runAction(TargetedAction::create(leaving, MoveBy::create(0.3f, Vec2(30, 0))));
    leaving->retain();
    leaving->removeFromParent();
    const unsigned heldReferences = leaving->getReferenceCount();
    leaving->release();
    EXPECT_GE(heldReferences, 2u) << "the targeted action holds a reference of its own";
    steps(5, 0.1f);

    EXPECT_EQ(TargetedAction::create(nullptr, Show::create()), nullptr);
    EXPECT_EQ(TargetedAction::create(other, nullptr), nullptr);
}

TEST_F(CompositeActions, SpeedScalesTime)
{
    Node* node = addNode();
    node->runAction(Speed::create(MoveTo::create(1.0f, Vec2(100, 0)), 2.0f));
    step(0.1f);
    step(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    step(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Speed::create(MoveTo::create(1.0f, Vec2::ZERO), -1.0f), nullptr);
}

TEST_F(CompositeActions, BadListsAreRefused)
{
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Sequence::create({DelayTime::create(0.1f), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Spawn::create({nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // An empty function would throw when called.
    EXPECT_EQ(CallFunc::create(std::function<void()>()), nullptr);
    EXPECT_EQ(CallFuncN::create(std::function<void(Node*)>()), nullptr);
}
