/*
 * Checks that reading one skeleton on two threads at once gives the same result as reading it
 * alone. parseAndDescribe() loads atlas and JSON from scratch on each call and turns the pose, or
 * the error, into text, so runs compare by plain string equality. The test takes one such text
 * before a thread starts, and both workers measure their own against it.
 */
#include <gtest/gtest.h>

#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <sstream>
#include <thread>

namespace {

// Reads the arm files and describes what was read and how it poses, as text.
std::string parseAndDescribe()
{
    std::string error;
    std::shared_ptr<skeleton::Atlas> atlas =
        skeleton::Atlas::createFromFile(skeleton_test::dataPath("arm.atlas"), &error);
    if (!atlas) return "atlas: " + error;
    skeleton::AtlasAttachmentLoader loader(atlas);
    skeleton::SkeletonJson reader(loader);
    std::unique_ptr<skeleton::SkeletonData> data =
        reader.readSkeletonDataFile(skeleton_test::dataPath("arm.json"));
    if (!data) return "json: " + reader.getError();

    std::ostringstream out;
    for (const auto& animation : data->getAnimations()) {
        out << animation->getName() << " " << animation->getDuration() << "\n";
    }
    skeleton::Skeleton pose(*data);
    pose.setSkin("blue");
    skeleton::AnimationStateData mixes(*data);
    skeleton::AnimationState state(mixes);
    state.setAnimation(0, "wave", true);
    state.update(0.3f);
    state.apply(pose);
    // World positions are derived from the local pose that apply() has just written, so this has
    // to come before the bones and bounds are read.
    pose.updateWorldTransform();
    for (const skeleton::Bone& bone : pose.getBones()) {
        out << bone.getName() << " " << bone.getWorldX() << " " << bone.getWorldY() << "\n";
    }
    engine::Rect bounds;
    pose.getBounds(bounds);
    out << bounds.origin.x << " " << bounds.origin.y << " " << bounds.size.width << "\n";
    return out.str();
}

// The preloader reads skeletons on two worker threads at once; the readers share nothing.
TEST(ThreadedParse, TwoThreadsReadingTheSameFileAgree)
{
    const std::string expected = parseAndDescribe();
    // Rules out a run where the files fail to load: the same error text from each thread would
    // otherwise count as agreement.
    ASSERT_EQ(expected.find("wave 1"), 0u) << expected;
    constexpr int kRounds = 20;
    std::string results[2];
    auto work = [&](int index) {
        for (int i = 0; i < kRounds; ++i) {
            std::string described = parseAndDescribe();
            if (described != expected) {
                // Each worker writes only its own slot, so no lock is needed. The first differing
                // text is kept for the failure message.
                results[index] = described;
                return;
            }
        }
        results[index] = expected;
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
}

} // namespace
