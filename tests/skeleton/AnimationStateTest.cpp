#include <gtest/gtest.h>

#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Skeleton.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using skeleton::AnimationState;
using skeleton::StateEventType;
using skeleton::StateNotification;
using skeleton::TrackEntry;

const char* typeName(StateEventType type)
{
    switch (type) {
    case StateEventType::Start:
        return "start";
    case StateEventType::Interrupt:
        return "interrupt";
    case StateEventType::End:
        return "end";
    case StateEventType::Complete:
        return "complete";
    case StateEventType::Dispose:
        return "dispose";
    case StateEventType::Event:
        return "event";
    }
    return "?";
}

// The arm skeleton with an animation state whose notifications are written down as text,
// "start wave" or "event hit 0.25 thud", each with the clock time the state had reached.
class ArmState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_log.clear();
        m_logTimes.clear();
        m_clock = 0.0f;
        m_reaction = nullptr;
        m_arm = skeleton_test::loadArm();
        ASSERT_TRUE(m_arm.data) << m_arm.error;
        m_pose = std::make_unique<skeleton::Skeleton>(*m_arm.data);
        m_mixes = std::make_unique<skeleton::AnimationStateData>(*m_arm.data);
        m_state = std::make_unique<AnimationState>(*m_mixes);
        m_state->setListener([this](AnimationState&, const StateNotification& what) {
            std::string line =
                std::string(typeName(what.type)) + " " + what.entry->getAnimation().getName();
            if (what.type == StateEventType::Event) {
                line += " " + what.event->data->name + " " +
                        std::to_string(what.event->time).substr(0, 4) + " " +
                        what.event->stringValue;
            }
            if (what.type == StateEventType::Complete) line += " " + std::to_string(what.loopCount);
            if (what.trackIndex != 0) line += " track " + std::to_string(what.trackIndex);
            m_log.push_back(line);
            m_logTimes.push_back(m_clock);
            if (m_reaction) m_reaction(what);
        });
    }

    // Advances in steps of `step` (exact binary fractions keep the times exact), posing each frame.
    void run(float seconds, float step = 0.125f)
    {
        for (float done = 0.0f; done + step / 2 < seconds; done += step) {
            m_clock += step;
            m_state->update(step);
            m_state->apply(*m_pose);
            m_pose->updateWorldTransform();
        }
    }

    const skeleton::BoneLocal& upper() { return m_pose->findBone("upper")->getLocal(); }

    size_t count(const std::string& line) const
    {
        return static_cast<size_t>(std::count(m_log.begin(), m_log.end(), line));
    }

    // The clock time of the first notification equal to `line`; -1 when there is none.
    float timeOf(const std::string& line) const
    {
        for (size_t i = 0; i < m_log.size(); ++i) {
            if (m_log[i] == line) return m_logTimes[i];
        }
        return -1.0f;
    }

    skeleton_test::Loaded m_arm;
    std::unique_ptr<skeleton::Skeleton> m_pose;
    std::unique_ptr<skeleton::AnimationStateData> m_mixes;
    std::unique_ptr<AnimationState> m_state;
    std::vector<std::string> m_log;
    std::vector<float> m_logTimes;
    float m_clock = 0.0f;
    std::function<void(const StateNotification&)> m_reaction;
};

TEST_F(ArmState, AttachmentTimelineSwitchesThePictureAtItsKey)
{
    struct Case {
        float time;
        const char* hand;
    };
    const Case cases[] = {{0.0f, "hand_open"},
                          {0.375f, "hand_open"},
                          {0.5f, "hand_closed"},
                          {0.875f, "hand_closed"},
                          {1.125f, "hand_open"}}; // looped back
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        m_state->setAnimation(0, "wave", true);
        m_state->update(c.time);
        m_state->apply(*m_pose);
        EXPECT_EQ(m_pose->findSlot("hand")->getAttachment()->getName(), c.hand);
    }
}

TEST_F(ArmState, EventsFireOncePerLoopWithTheirTimes)
{
    m_state->setAnimation(0, "wave", true);
    run(2.5f);
    EXPECT_EQ(count("event wave hit 0.25 thud"), 3u); // at 0.25, 1.25, 2.25
    EXPECT_EQ(count("event wave hit 0.75 clap"), 2u); // at 0.75, 1.75
    EXPECT_EQ(count("complete wave 1"), 1u);
    EXPECT_EQ(count("complete wave 2"), 1u);
    EXPECT_FLOAT_EQ(timeOf("event wave hit 0.75 clap"), 0.75f);
    EXPECT_FLOAT_EQ(timeOf("complete wave 2"), 2.0f);

    // One long frame crossing many loops reports each event and the completion once.
    m_log.clear();
    m_state->update(10.0f);
    EXPECT_EQ(count("event wave hit 0.25 thud"), 1u);
    EXPECT_EQ(count("event wave hit 0.75 clap"), 1u);
    EXPECT_EQ(count("complete wave 12"), 1u);
}

TEST_F(ArmState, QueuedAnimationStartsAfterItsDelay)
{
    struct Case {
        const char* name;
        float delay;
        float mix;
        float startsAt;   // the exact time the queued entry takes over
        float reportedAt; // the end of the frame in which that happens
    };
    const Case cases[] = {
        {"after a set delay", 0.5f, 0.0f, 0.5f, 0.5f},
        {"between two frames", 0.3f, 0.0f, 0.3f, 0.375f},
        {"at the end", 0.0f, 0.0f, 1.0f, 1.0f},
        {"a quarter before the end", -0.25f, 0.0f, 0.75f, 0.75f},
        {"at the end, minus the mix", 0.0f, 0.25f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_mixes->setMix("wave", "reach", c.mix);
        m_state->setAnimation(0, "wave", false);
        TrackEntry* queued = m_state->addAnimation(0, "reach", false, c.delay);
        ASSERT_TRUE(queued);
        run(0.125f);
        EXPECT_EQ(m_state->getCurrent(0)->getAnimation().getName(), "wave");
        run(2.0f);
        EXPECT_FLOAT_EQ(timeOf("start reach"), c.reportedAt);
        EXPECT_FLOAT_EQ(timeOf("interrupt wave"), c.reportedAt);
        EXPECT_EQ(m_state->getCurrent(0)->getAnimation().getName(), "reach");
        // The queued entry has played exactly since its start.
        EXPECT_FLOAT_EQ(m_state->getCurrent(0)->getTrackTime(), 2.125f - c.startsAt);
        EXPECT_EQ(count("end wave"), 1u);
        EXPECT_EQ(count("dispose wave"), 1u);
    }
}

TEST_F(ArmState, MixingBlendsTheTwoPoses)
{
    m_mixes->setMix("reach", "up", 1.0f);
    m_state->setAnimation(0, "reach", true);
    run(1.0f);
    EXPECT_FLOAT_EQ(upper().x, 100.0f);
    EXPECT_FLOAT_EQ(upper().rotation, 0.0f);

    m_state->setAnimation(0, "up", true);
    run(0.5f);
    // Halfway: the rotation is half of "up"; "reach" (still moving, now at 1.5 s) counts half.
    EXPECT_NEAR(upper().rotation, 45.0f, 1e-4f);
    EXPECT_NEAR(upper().x, 75.0f, 1e-3f);
    EXPECT_EQ(count("interrupt reach"), 1u);
    EXPECT_EQ(count("end reach"), 0u);

    run(0.5f);
    EXPECT_NEAR(upper().rotation, 90.0f, 1e-4f);
    EXPECT_NEAR(upper().x, 0.0f, 1e-4f); // what only "reach" keyed is back at the setup pose
    run(0.125f);
    EXPECT_EQ(count("end reach"), 1u);
    EXPECT_FALSE(m_state->getCurrent(0)->getMixingFrom());

    // Both key the upper arm's rotation: the mix averages the two keyed values.
    m_mixes->setMix("up", "wave", 1.0f);
    m_state->setAnimation(0, "wave", true);
    run(0.5f);
    EXPECT_NEAR(upper().rotation, 0.5f * 90.0f + 0.5f * 45.0f, 1e-4f);
    EXPECT_NEAR(m_pose->findBone("fore")->getLocal().rotation, 0.5f * 45.0f, 1e-4f);
}

TEST_F(ArmState, ReplacingAnEntryNeverShownDoesNotMixFromIt)
{
    m_mixes->setDefaultMix(1.0f);
    m_state->setAnimation(0, "down", true);
    run(0.25f);
    m_state->setAnimation(0, "reach", true); // replaced before it is ever applied
    TrackEntry* up = m_state->setAnimation(0, "up", true);
    ASSERT_TRUE(up);
    ASSERT_TRUE(up->getMixingFrom());
    EXPECT_EQ(up->getMixingFrom()->getAnimation().getName(), "down");
    EXPECT_EQ(count("end reach"), 1u);
    EXPECT_EQ(count("interrupt down"), 1u);
}

TEST_F(ArmState, PlayingBackwardsFromTheEndReachesTheStart)
{
    struct Case {
        const char* name;
        bool loop;
        float advance; // how far forwards before turning round
    };
    const Case cases[] = {
        {"once", false, 2.0f - 0.01f},
        {"looping", true, 2.0f * 10000.0f - 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // "lift" raises the upper arm from y = 50 to 250 over two seconds.
        ASSERT_TRUE(m_state->setAnimation(0, "lift", c.loop));
        m_state->update(c.advance);
        m_state->setTimeScale(-1.0f);
        m_state->apply(*m_pose);
        EXPECT_NEAR(upper().y, 249.0f, 0.5f);
        run(1.0f);
        EXPECT_NEAR(upper().y, 149.0f, 0.5f);
        run(0.875f);
        EXPECT_NEAR(upper().y, 61.5f, 0.5f);
        if (!c.loop) {
            run(1.0f); // past the start: rests on the first frame, not the setup pose
            EXPECT_FLOAT_EQ(upper().y, 50.0f);
        }
    }
}

TEST_F(ArmState, EntryTimeScaleAndSeek)
{
    TrackEntry* reach = m_state->setAnimation(0, "reach", false);
    reach->setTimeScale(0.5f);
    run(1.0f);
    EXPECT_FLOAT_EQ(upper().x, 50.0f);
    EXPECT_FALSE(reach->isComplete());
    reach->setTrackTime(2.0f);
    m_state->apply(*m_pose);
    EXPECT_FLOAT_EQ(upper().x, 200.0f);
    EXPECT_TRUE(reach->isComplete());

    // A seek over the event keys fires none of them.
    TrackEntry* wave = m_state->setAnimation(0, "wave", false);
    run(0.125f);
    wave->setTrackTime(0.875f);
    run(0.125f);
    EXPECT_EQ(count("event wave hit 0.25 thud"), 0u);
    EXPECT_EQ(count("event wave hit 0.75 clap"), 0u);
    EXPECT_EQ(count("complete wave 1"), 1u);
}

TEST_F(ArmState, ListenersMayChangeTracksWhileBeingNotified)
{
    // When "wave" completes, play "reach"; when "reach" starts, queue "up" behind it.
    m_reaction = [this](const StateNotification& what) {
        const std::string& name = what.entry->getAnimation().getName();
        if (what.type == StateEventType::Complete && name == "wave") {
            m_state->setAnimation(0, "reach", false);
        }
        if (what.type == StateEventType::Start && name == "reach") {
            m_state->addAnimation(0, "up", false, 0.5f);
        }
        if (what.type == StateEventType::Event) m_state->clearTrack(1);
    };
    m_state->setAnimation(1, "fade", true);
    m_state->setAnimation(0, "wave", false);
    run(1.75f);
    EXPECT_FLOAT_EQ(timeOf("complete wave 1"), 1.0f);
    EXPECT_FLOAT_EQ(timeOf("start reach"), 1.0f);
    EXPECT_FLOAT_EQ(timeOf("start up"), 1.5f);
    EXPECT_FLOAT_EQ(timeOf("end fade track 1"), 0.25f); // cleared by the first event
    EXPECT_FALSE(m_state->getCurrent(1));
    EXPECT_EQ(m_state->getCurrent(0)->getAnimation().getName(), "up");
    EXPECT_EQ(count("complete wave 1"), 1u);
    EXPECT_EQ(count("start reach"), 1u);
    EXPECT_EQ(count("start up"), 1u);
    // Notifications for one entry come in their order.
    const auto at = [this](const char* line) {
        return std::find(m_log.begin(), m_log.end(), line);
    };
    EXPECT_LT(at("start wave"), at("complete wave 1"));
    EXPECT_LT(at("complete wave 1"), at("interrupt wave"));
    EXPECT_LT(at("interrupt wave"), at("start reach"));
}

TEST_F(ArmState, HigherTracksLayerOverLowerOnes)
{
    m_state->setAnimation(0, "reach", true);
    m_state->setAnimation(1, "up", true);
    run(1.0f);
    EXPECT_FLOAT_EQ(upper().x, 100.0f);       // from track 0
    EXPECT_FLOAT_EQ(upper().rotation, 90.0f); // track 1 wins where it keys

    // Mixing track 1 out hands the rotation back to track 0 ("reach" keys none: setup).
    TrackEntry* empty = m_state->setEmptyAnimation(1, 0.5f);
    ASSERT_TRUE(empty);
    run(0.25f);
    EXPECT_NEAR(upper().rotation, 45.0f, 1e-4f);
    run(0.5f);
    EXPECT_NEAR(upper().rotation, 0.0f, 1e-4f);
    EXPECT_FALSE(m_state->getCurrent(1));
    EXPECT_EQ(count("end up track 1"), 1u);
    EXPECT_EQ(m_state->getTrackCount(), 2u);
}

TEST_F(ArmState, ClearingAndBadRequests)
{
    EXPECT_FALSE(m_state->setAnimation(0, "swim", true));
    EXPECT_FALSE(m_state->setAnimation(-1, "wave", true));
    EXPECT_FALSE(m_state->addAnimation(0, "swim", true, 0.0f));
    EXPECT_FALSE(m_state->getCurrent(7));
    EXPECT_TRUE(m_log.empty());

    m_state->setAnimation(0, "wave", true);
    m_state->addAnimation(0, "reach", true, 0.0f); // queued, never started
    m_state->setAnimation(2, "fade", true);
    run(0.125f);
    m_state->clearTracks();
    EXPECT_EQ(count("end wave"), 1u);
    EXPECT_EQ(count("dispose reach"), 1u);
    EXPECT_EQ(count("start reach"), 0u);
    EXPECT_EQ(count("end fade track 2"), 1u);
    EXPECT_EQ(m_state->getTrackCount(), 0u);
    EXPECT_FALSE(m_state->apply(*m_pose));
}

TEST_F(ArmState, DelayedFirstEntryWaitsBeforePosing)
{
    m_state->addAnimation(0, "up", true, 0.5f);
    run(0.25f);
    EXPECT_FLOAT_EQ(upper().rotation, 0.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(upper().rotation, 90.0f);
    EXPECT_FLOAT_EQ(m_state->getCurrent(0)->getTrackTime(), 0.25f);
}

} // namespace
