/*
 * Plays a small two-square skeleton on a live scene and checks how a SkeletonNode moves, notifies,
 * measures, maps points and loads. Where motion is tested, the stage fixture builds a node, an
 * animation is set and step() ticks the scheduler; the right bone's height or a Recorder's lines
 * then show how far the track has come. Track time advances while the node is on stage and not
 * paused, so it has to join the scene before the ticks that are to count. Where a table's cases
 * are independent, each one removes its node from the scene at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "skeleton/Bone.h"
#include "skeleton/EventData.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/TrackEntry.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"

#include "tests/skeleton/SkeletonNodeStage.h"

namespace {

using engine::Rect;
using skeleton::SkeletonNode;
using skeleton::StateEventType;
using skeleton::StateNotification;
using skeleton_test::kPairJson;

using SkeletonNodeTime = skeleton_test::SkeletonNodeStage;

// The right bone's height in the node: 12 in the setup pose, 12 + 24 t while "rise" plays.
float rightBoneY(SkeletonNode& node)
{
    return node.findBone("right")->getWorldY();
}

TEST_F(SkeletonNodeTime, AdvancesOnlyWhileOnStage)
{
    SkeletonNode* node = makeNode(kPairJson);
    ASSERT_NE(node, nullptr);
    node->retain(); // kept across its removals
    ASSERT_NE(node->setAnimation(0, "rise", false), nullptr);

    step(0.5f);
    EXPECT_FLOAT_EQ(rightBoneY(*node), 12.0f) << "moved before it was on stage";

    m_scene->addChild(node);
    step(0.5f);
    // Half a second on stage gives 12 + 24 * 0.5 = 24; the half second stepped before it adds
    // nothing.
    EXPECT_NEAR(rightBoneY(*node), 24.0f, 1e-3f);

    // Removal with clean-up stops it; entering again starts it again.
    node->removeFromParentAndCleanup(true);
    step(0.3f);
    EXPECT_NEAR(rightBoneY(*node), 24.0f, 1e-3f);
    m_scene->addChild(node);
    step(0.2f);
    // Track time goes on from 0.5 s to 0.7 s, and 12 + 24 * 0.7 = 28.8. A restart on entering
    // would give 16.8, and counting the 0.3 s off stage would give 36.
    EXPECT_NEAR(rightBoneY(*node), 28.8f, 1e-3f);

    // A paused node stands still too.
    node->pause();
    step(0.2f);
    EXPECT_NEAR(rightBoneY(*node), 28.8f, 1e-3f);
    node->removeFromParent();
    node->release();
}

TEST_F(SkeletonNodeTime, TimeScaleSpeedsUpHoldsAndReverses)
{
    struct Case {
        const char* name;
        float timeScale;
        float startAt; // track time before the steps
        float expectedY;
    };
    // Each case runs 0.4 s. Doubled, that is 0.8 s of track time, so 31.2; held, it stays at the
    // 0.25 s it began with; backwards, it falls from 1.0 s to 0.6 s, so 26.4.
    const Case cases[] = {
        {"double speed", 2.0f, 0.0f, 12.0f + 24.0f * 0.8f},
        {"held", 0.0f, 0.25f, 18.0f},
        {"backwards from the end", -1.0f, 1.0f, 12.0f + 24.0f * 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonNode* node = addNode(kPairJson);
        ASSERT_NE(node, nullptr);
        skeleton::TrackEntry* entry = node->setAnimation(0, "rise", false);
        ASSERT_NE(entry, nullptr);
        entry->setTrackTime(c.startAt);
        node->setTimeScale(c.timeScale);
        step(0.4f);
        EXPECT_NEAR(rightBoneY(*node), c.expectedY, 1e-3f);
        node->removeFromParent();
    }
}

// What a listener saw, one line per notification: "start 0 rise", "complete 0 rise 1", ...
struct Recorder {
    std::vector<std::string> lines;

    void record(const StateNotification& what)
    {
        std::string line;
        switch (what.type) {
        case StateEventType::Start: line = "start"; break;
        case StateEventType::Interrupt: line = "interrupt"; break;
        case StateEventType::End: line = "end"; break;
        case StateEventType::Complete: line = "complete"; break;
        case StateEventType::Dispose: return; // bookkeeping, not asserted here
        case StateEventType::Event: line = "event"; break;
        }
        line += " " + std::to_string(what.trackIndex);
        line += " " + (what.entry ? what.entry->getAnimation().getName() : std::string("?"));
        if (what.type == StateEventType::Event && what.event && what.event->data)
            line += " " + what.event->data->name;
        // Completes count finished loops from 1, while an event carries the number of loops
        // finished before it: the first ping has 0, the ping in the second loop has 1.
        if (what.type == StateEventType::Complete || what.type == StateEventType::Event)
            line += " " + std::to_string(what.loopCount);
        lines.push_back(line);
    }
};

TEST_F(SkeletonNodeTime, ListenerHearsStartEventsCompleteAndEnd)
{
    struct Case {
        const char* name;
        int track;
        bool loop;
        float seconds;
        std::vector<std::string> expected;
    };
    // In 2.3 s the one-second loop passes ping at 0.5 and 1.5 and its end at 1.0 and 2.0. Stopping
    // well between two marks keeps rounding in the summed 0.1 s ticks from deciding the outcome.
    const Case cases[] = {
        {"once: one complete, no end while it stays on the track",
         0,
         false,
         3.0f,
         {"start 0 rise", "event 0 rise ping 0", "complete 0 rise 1"}},
        {"looping: a complete per loop with its count",
         1,
         true,
         2.3f,
         {"start 1 rise", "event 1 rise ping 0", "complete 1 rise 1", "event 1 rise ping 1",
          "complete 1 rise 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonNode* node = addNode(kPairJson);
        ASSERT_NE(node, nullptr);
        Recorder recorder;
        // The lambda refers to this iteration's recorder, so the listener has to be taken off
        // again before the recorder goes out of scope.
        node->setListener(
            [&recorder](SkeletonNode&, const StateNotification& what) { recorder.record(what); });
        ASSERT_NE(node->setAnimation(c.track, "rise", c.loop), nullptr);
        step(c.seconds);
        EXPECT_EQ(recorder.lines, c.expected);

        // Replacing it interrupts and ends it exactly once.
        recorder.lines.clear();
        ASSERT_NE(node->setAnimation(c.track, "still", false), nullptr);
        step(0.1f);
        const std::string track = std::to_string(c.track);
        // The order is part of the check: the new entry starts after the old one is interrupted
        // but before the old one ends.
        EXPECT_EQ(recorder.lines,
                  (std::vector<std::string>{"interrupt " + track + " rise",
                                            "start " + track + " still", "end " + track + " rise"}));
        node->setListener(nullptr);
        node->removeFromParent();
    }
}

TEST_F(SkeletonNodeTime, ListenerMayRemoveTheNodeThatCalledIt)
{
    // The scene holds the only reference: the removal frees the node inside its own update.
    SkeletonNode* node = addNode(kPairJson);
    ASSERT_NE(node, nullptr);
    // Creation leaves a release pending in the pool; without this flush that reference would keep
    // the node alive through its removal and the case would not be tested.
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(node->getReferenceCount(), 1u);
    int completes = 0;
    node->setListener([&completes](SkeletonNode& n, const StateNotification& what) {
        if (what.type != StateEventType::Complete) return;
        ++completes;
        // Comes last in the listener, since it may free the node and the stored lambda with its
        // captures.
        n.removeFromParent();
    });
    ASSERT_NE(node->setAnimation(0, "rise", true), nullptr);
    step(2.5f);
    // The loop would complete at 1 s and again at 2 s; a count of one shows that the removal ended
    // the updates.
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(m_scene->getChildren().empty());
}

TEST_F(SkeletonNodeTime, BoundingBoxFollowsThePoseAndTheNodeTransform)
{
    SkeletonNode* node = addNode(kPairJson);
    ASSERT_NE(node, nullptr);
    // Position and scale take a skeleton point (x, y) to (2x + 10, 2y + 5), so the setup span x
    // 6..42, y 6..18 becomes 22..94 and 17..41, a box of 72 x 24.
    node->setPosition(10.0f, 5.0f);
    node->setScale(2.0f);

    struct Case {
        const char* name;
        std::function<void(SkeletonNode&)> change;
        Rect expected;
    };
    // Skeleton space: the squares span x 6..42, y 6..18; "rise" lifts the right one to 30..42.
    const Case cases[] = {
        {"setup pose", [](SkeletonNode&) {}, Rect(22, 17, 72, 24)},
        {"after the bone rose",
         [this](SkeletonNode& n) {
             n.setAnimation(0, "rise", false);
             step(1.0f);
         },
         Rect(22, 17, 72, 72)},
        {"only the risen square shown",
         [](SkeletonNode& n) { n.findSlot("red")->setAttachment(nullptr); }, Rect(70, 65, 24, 24)},
        {"nothing shown: an empty box at the node's origin",
         [](SkeletonNode& n) { n.findSlot("green")->setAttachment(nullptr); },
         Rect(10, 5, 0, 0)},
    };
    // One node serves all the cases and each change stays in force for the next, so their order
    // matters: hiding green empties the box because red was hidden one case earlier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*node);
        const Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3f);
        EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
}

TEST_F(SkeletonNodeTime, BonePointsMapIntoNodeAndWorldSpace)
{
    engine::Node* holder = engine::Node::create();
    m_scene->addChild(holder);
    holder->setPosition(100.0f, 50.0f);
    SkeletonNode* node = makeNode(kPairJson);
    ASSERT_NE(node, nullptr);
    holder->addChild(node);
    node->setPosition(10.0f, 0.0f);
    node->setRotation(90.0f); // clockwise: node (x, y) lands at (y, -x)
    const skeleton::Bone& left = *node->findBone("left");

    // The bone stands at (12, 12), so its local (2, 0) is (14, 12) in the node; the node's own
    // placement plays no part here.
    const engine::Vec2 inNode = node->boneToNodeSpace(left, engine::Vec2(2.0f, 0.0f));
    EXPECT_NEAR(inNode.x, 14.0f, 1e-4f);
    EXPECT_NEAR(inNode.y, 12.0f, 1e-4f);
    // The node's turn takes (14, 12) to (12, -14), its position makes that (22, -14), and the
    // holder's (100, 50) gives (122, 36).
    const engine::Vec2 inWorld = node->boneToWorldSpace(left, engine::Vec2(2.0f, 0.0f));
    EXPECT_NEAR(inWorld.x, 100.0f + 10.0f + 12.0f, 1e-3f);
    EXPECT_NEAR(inWorld.y, 50.0f - 14.0f, 1e-3f);
}

TEST_F(SkeletonNodeTime, CreationFromFilesReportsWhatIsMissing)
{
    writeFile("pair.json", kPairJson);
    // This file can be opened but its JSON breaks off, so the case fails while parsing and not
    // while looking for the file.
    writeFile("broken.json", "{ \"bones\": [ ");
    struct Case {
        const char* name;
        std::string json;
        std::string atlas;
        bool made;
        const char* logged;
    };
    const Case cases[] = {
        {"both files", pathOf("pair.json"), pathOf("squares.atlas"), true, nullptr},
        {"no skeleton file", pathOf("none.json"), pathOf("squares.atlas"), false, "none.json"},
        {"no atlas file", pathOf("pair.json"), pathOf("none.atlas"), false, "none.atlas"},
        {"unreadable skeleton", pathOf("broken.json"), pathOf("squares.atlas"), false,
         "broken.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        SkeletonNode* node = SkeletonNode::createWithFiles(c.json, c.atlas);
        EXPECT_EQ(node != nullptr, c.made);
        if (c.logged) {
            EXPECT_EQ(logCount(c.logged), 1u);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(m_log.empty());
        m_scene->addChild(node);
        render();
        // The patch lies 2 pixels inside the red square's 6..18 box, clear of its edges.
        EXPECT_TRUE(regionIs(Rect(8, 8, 8, 8), engine::Color3B(255, 0, 0)));
        node->removeFromParent();
    }
    EXPECT_EQ(SkeletonNode::createWithData(nullptr, nullptr), nullptr);
}

} // namespace
