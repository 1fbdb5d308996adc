/*
 * Checks small action steps by running them inside sequences: showing, hiding, reordering,
 * enabling, tagging, stopping a sound and waiting for a random time. Most tests go through one
 * helper that looks at the state shortly before the step is due and again once it has run, which
 * proves both the effect and its moment. Some steps change the node that runs the action, while
 * show and hide change the node they were created with. The random wait is tested separately,
 * first with equal bounds and then over several rounds of a repeat.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "framework/touch/KTActionDelayTimeRandom.h"
#include "framework/touch/KTActionHide.h"
#include "framework/touch/KTActionSetEnabled.h"
#include "framework/touch/KTActionSetUserTag.h"
#include "framework/touch/KTActionSetZOrder.h"
#include "framework/touch/KTActionShow.h"
#include "framework/touch/KTActionStopEffect.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/framework/touch/TouchTestFixture.h"

namespace {

using touchtest::TouchTestNode;

class KTInstantAction : public touchtest::TouchFixture {
protected:
    // Runs `step` on `runner` 0.2 s into a sequence; `before` and `after` check the frame
    // before it is reached and the state once it was.
    void runAfterDelay(engine::Node* runner, engine::FiniteTimeAction* step,
                       const std::function<void()>& before, const std::function<void()>& after)
    {
        // A null step ends this helper but not the calling test, which carries on with its next
        // statement.
        ASSERT_NE(step, nullptr);
        runner->runAction(engine::Sequence::create({engine::DelayTime::create(0.2f), step}));
        // The step is due at 0.2 s: `before` looks at 0.1 s and `after` at 0.3 s, so each check
        // has 0.1 s to spare on its side.
        stage().stepSeconds(0.1f);
        before();
        stage().stepSeconds(0.2f);
        after();
    }
};

// The node given at creation changes; the node running the action does not. The given node
// may even have left the tree (and been let go by everyone else) before the step is reached.
TEST_F(KTInstantAction, ShowAndHideActOnTheirOwnNode)
{
    for (bool show : {true, false}) {
        SCOPED_TRACE(show ? "show" : "hide");
        engine::Node* runner = engine::Node::create();
        m_scene->addChild(runner);
        engine::Node* shown = engine::Node::create();
        // Starts in the opposite state, so the expected one can only come from the step.
        shown->setVisible(!show);
        m_scene->addChild(shown);
        // The two create calls return different pointer types, so one branch is cast to the common
        // base to give the conditional a single type.
        engine::FiniteTimeAction* step =
            show ? static_cast<engine::FiniteTimeAction*>(KTActionShow::create(shown))
                 : KTActionHide::create(shown);
        engine::Node* detached = engine::Node::create();
        engine::FiniteTimeAction* detachedStep =
            show ? static_cast<engine::FiniteTimeAction*>(KTActionShow::create(detached))
                 : KTActionHide::create(detached);
        // This second sequence runs beside the one in runAfterDelay and is due at 0.3 s, right
        // where that helper stops stepping.
        runner->runAction(
            engine::Sequence::create({engine::DelayTime::create(0.3f), detachedStep}));
        runAfterDelay(
            runner, step, [&] { EXPECT_EQ(shown->isVisible(), !show); },
            [&] {
                EXPECT_EQ(shown->isVisible(), show);
                // This tells the two nodes apart in the hide round, where a step acting on its
                // runner would have made the runner invisible.
                EXPECT_TRUE(runner->isVisible());
            });
        stage().stepSeconds(0.2f); // the detached node's step runs on a node no tree holds
        runner->removeFromParent();
        shown->removeFromParent();
    }
    // Without a node to act on, create gives null instead of an action.
    EXPECT_EQ(KTActionShow::create(nullptr), nullptr);
}

TEST_F(KTInstantAction, SetZOrderOnTheRunningNode)
{
    engine::Node* runner = engine::Node::create();
    m_scene->addChild(runner, 1);
    runAfterDelay(
        runner, KTActionSetZOrder::create(-4), [&] { EXPECT_EQ(runner->getLocalZOrder(), 1); },
        [&] { EXPECT_EQ(runner->getLocalZOrder(), -4); });
}

TEST_F(KTInstantAction, SetEnabledReachesTheFrameworkTreeAtThatPoint)
{
    // Three levels deep, so that the recursive step has to go further than the direct children.
    TouchTestNode* node = addNode(engine::Vec2(0, 0));
    TouchTestNode* child = TouchTestNode::create();
    node->addChild(child);
    TouchTestNode* grandChild = TouchTestNode::create();
    child->addChild(grandChild);
    runAfterDelay(
        node, KTActionSetEnabled::create(false, true),
        [&] { EXPECT_TRUE(node->isEnabled() && child->isEnabled() && grandChild->isEnabled()); },
        [&] {
            EXPECT_FALSE(node->isEnabled());
            EXPECT_FALSE(child->isEnabled());
            EXPECT_FALSE(grandChild->isEnabled());
        });
    // Builds on the first run, which left the whole chain disabled: enabling without recursion
    // must change the top node alone.
    runAfterDelay(
        node, KTActionSetEnabled::create(true, false), [] {},
        [&] {
            EXPECT_TRUE(node->isEnabled());
            EXPECT_FALSE(child->isEnabled()) << "not recursive";
        });
}

TEST_F(KTInstantAction, SetUserTagOnTheRunningNode)
{
    TouchTestNode* node = addNode(engine::Vec2(0, 0));
    runAfterDelay(
        node, KTActionSetUserTag::create(2.5f), [&] { EXPECT_EQ(node->getUserTag(), -1.0f); },
        [&] { EXPECT_EQ(node->getUserTag(), 2.5f); });
}

// On a plain engine node the framework steps do nothing, and the sequence goes on.
TEST_F(KTInstantAction, FrameworkStepsOnAPlainNodeDoNothing)
{
    engine::Node* plain = engine::Node::create();
    m_scene->addChild(plain);
    int after = 0;
    // There is no delay in this sequence, so two frames are enough for it to get past both
    // framework steps to the counter.
    plain->runAction(engine::Sequence::create({KTActionSetEnabled::create(false, true),
                                               KTActionSetUserTag::create(3),
                                               engine::CallFunc::create([&] { ++after; })}));
    stage().stepFrames(2);
    EXPECT_EQ(after, 1);
}

TEST_F(KTInstantAction, StopEffectStopsThatSound)
{
    audiotest::TempFolder folder("touch-stop-effect");
    audiotest::WavLayout layout;
    // The sounds have to outlast the 0.3 s of stepping, or `kept` would no longer be playing when
    // it is checked.
    layout.frames = 44100 * 2;
    ASSERT_TRUE(audiotest::writeFile(folder.file("long.wav"), audiotest::makeWav(layout)));
    engine::AudioEngine::reset();
    const int stopped = engine::AudioEngine::play(folder.file("long.wav"));
    // The same file plays twice, which shows that the step picks its sound by id and not by path.
    const int kept = engine::AudioEngine::play(folder.file("long.wav"));
    // A negative id would turn into a huge number in the cast to unsigned below.
    ASSERT_GE(stopped, 0);
    engine::Node* runner = engine::Node::create();
    m_scene->addChild(runner);
    runAfterDelay(
        runner, KTActionStopEffect::create(static_cast<unsigned>(stopped)),
        [&] { EXPECT_EQ(engine::AudioEngine::getState(stopped), engine::AudioState::Playing); },
        [&] {
            EXPECT_NE(engine::AudioEngine::getState(stopped), engine::AudioState::Playing);
            EXPECT_EQ(engine::AudioEngine::getState(kept), engine::AudioState::Playing);
        });
    // Ends the sound that was left playing, as the engine is shared by the whole test program.
    engine::AudioEngine::reset();
}

// The callback after the random wait records when it came; equal bounds wait exactly.
TEST_F(KTInstantAction, RandomDelayWithEqualBoundsWaitsExactly)
{
    engine::Node* runner = engine::Node::create();
    m_scene->addChild(runner);
    KTActionDelayTimeRandom* wait = KTActionDelayTimeRandom::create(0.25f, 0.25f);
    ASSERT_NE(wait, nullptr);
    // The length is already known at creation, before the action has run.
    EXPECT_FLOAT_EQ(wait->getDuration(), 0.25f);
    int calls = 0;
    runner->runAction(engine::Sequence::create({wait, engine::CallFunc::create([&] { ++calls; })}));
    // The wait ends at 0.25 s, between the checks at 0.2 s and 0.3 s.
    stage().stepSeconds(0.2f);
    EXPECT_EQ(calls, 0);
    stage().stepSeconds(0.1f);
    EXPECT_EQ(calls, 1);
}

// In a repeated sequence the wait draws a new length every round; the sequence waits for
// the length drawn, and each lies in [min, max).
TEST_F(KTInstantAction, RandomDelayDrawsAgainEveryRound)
{
    // A fixed seed makes draws taken from std::rand repeat from run to run.
    std::srand(7);
    engine::Node* runner = engine::Node::create();
    m_scene->addChild(runner);
    KTActionDelayTimeRandom* wait = KTActionDelayTimeRandom::create(0.1f, 0.5f);
    std::vector<float> lengths;
    std::vector<int64_t> endsMs;
    // Runs right after the wait ends and before the next round draws again, so getDuration still
    // holds the length just waited.
    auto* record = engine::CallFunc::create([&] {
        lengths.push_back(wait->getDuration());
        endsMs.push_back(KTUtils::millisecond());
    });
    constexpr unsigned kRounds = 6;
    runner->runAction(engine::Repeat::create(engine::Sequence::create({wait, record}), kRounds));
    const int64_t startMs = KTUtils::millisecond();
    // Six rounds of less than 0.5 s take under 3 s, so 4 s are enough for them and would also
    // expose a seventh.
    stage().stepSeconds(4.0f);
    ASSERT_EQ(lengths.size(), kRounds);
    std::set<float> distinct(lengths.begin(), lengths.end());
    // At least four different lengths among six; a chance repeat is tolerated, a wait that draws
    // once is not.
    EXPECT_GT(distinct.size(), 3u);
    int64_t previous = startMs;
    for (size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(lengths[i], 0.1f);
        EXPECT_LT(lengths[i], 0.5f);
        // Within a frame (and the rounding of its end) of the drawn length.
        const double waitedMs = static_cast<double>(endsMs[i] - previous);
        // A round starts where the one before ended. A drawn length of 0.25 s, for example, may
        // show up as 215 to 285 ms between two records.
        EXPECT_NEAR(waitedMs, lengths[i] * 1000.0, 35.0);
        previous = endsMs[i];
    }
}

} // namespace
