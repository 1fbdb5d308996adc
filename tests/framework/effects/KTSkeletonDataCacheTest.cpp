/*
 * Checks that skeleton data is parsed once per skeleton file and shared, and who keeps it alive.
 * Nodes and the cache hold references to the same KTSkeletonData, so either can let go first.
 * addSkeletonData() loads on demand and may be called from several threads, while
 * getSkeletonData() only looks up what is there, which lets tests see whether an entry exists
 * without creating one. Parse counts are compared with a value taken at the start, but entry
 * counts are absolute, so each test relies on starting with an empty cache.
 */
#include <ostream>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "framework/effects/KTSkeletonData.h"
#include "tests/framework/effects/SkeletonAnimationFixture.h"

namespace effects_test {
namespace {

using KTSkeletonDataCacheTest = SkeletonAnimationFixture;

TEST_F(KTSkeletonDataCacheTest, SameFilesShareOneParse)
{
    KTSkeletonDataCache* cache = KTSkeletonDataCache::getInstance();
    const size_t parsesBefore = cache->getParseCount();
    KTSkeletonAnimation* first = KTSkeletonAnimation::createWithFile(m_json, m_atlas, 2.0f);
    KTSkeletonAnimation* second = KTSkeletonAnimation::createWithFile(m_json, m_atlas, 0.5f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Two nodes but one more parse: the second creation is answered from the cache, despite its
    // different scale argument.
    EXPECT_EQ(cache->getParseCount(), parsesBefore + 1);
    EXPECT_EQ(cache->getEntryCount(), 1u);
    EXPECT_EQ(first->getSharedSkeletonData(), second->getSharedSkeletonData());
    EXPECT_EQ(first->getSharedSkeletonData(), cache->getSkeletonData(m_json));
    EXPECT_EQ(first->getSkeletonData().get(), second->getSkeletonData().get());
    // The node must not free the data itself, since the other node and the cache use it too.
    EXPECT_FALSE(first->isOwnsSkeletonData());
    // The scale argument is not used: both read at scale 1.
    EXPECT_EQ(first->getScaleX(), 1.0f);
    EXPECT_EQ(first->getBonePosition("left"), second->getBonePosition("left"));
}

TEST_F(KTSkeletonDataCacheTest, UnusedDataIsDroppedOnlyWhenNoNodeHoldsIt)
{
    KTSkeletonDataCache* cache = KTSkeletonDataCache::getInstance();
    KTSkeletonAnimation* node = KTSkeletonAnimation::createWithFile(m_json, m_atlas, 1.0f);
    ASSERT_NE(node, nullptr);
    // Holds the node across the clearing of the pool, so the test alone decides when it dies.
    node->retain();
    engine::AutoreleasePool::getInstance()->clear();

    cache->removeUnusedSkeletonData();
    EXPECT_NE(cache->getSkeletonData(m_json), nullptr);

    // Gives up the last reference, which destroys the node and with it its hold on the data. The
    // same cleanup call that kept the entry before now drops it.
    node->release();
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(m_json), nullptr);
    EXPECT_EQ(cache->getEntryCount(), 0u);
}

// The opposite order: the cache lets go first. Playing "rise" to its end needs the shared
// animation data, so y = 700 shows that it is still alive.
TEST_F(KTSkeletonDataCacheTest, NodeKeepsItsDataAfterTheCacheDropsIt)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    KTSkeletonDataCache::getInstance()->removeAllSkeletonData();
    ASSERT_NE(node->playAnimation("rise", false), nullptr);
    m_stage->stepSeconds(1.0f);
    EXPECT_NEAR(node->getBonePosition("right").y, 700.0f, 1.0f);
}

TEST_F(KTSkeletonDataCacheTest, TwoThreadsAskingAtOnceParseOnce)
{
    KTSkeletonDataCache* cache = KTSkeletonDataCache::getInstance();
    const size_t parsesBefore = cache->getParseCount();
    // Many rounds make it likely that the two threads overlap, above all on the first call, when
    // the data is not there yet.
    constexpr int kRounds = 1000;
    // Each thread fills its own list, so the lists need no lock, and they are read after the
    // joins.
    std::vector<KTSkeletonData*> seen[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The index is captured by value because the loop changes t while the thread may still be
        // starting.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i)
                seen[t].push_back(cache->addSkeletonData(m_json, m_atlas));
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(cache->getParseCount(), parsesBefore + 1);
    EXPECT_EQ(cache->getEntryCount(), 1u);
    KTSkeletonData* data = cache->getSkeletonData(m_json);
    ASSERT_NE(data, nullptr);
    // 2000 calls have left one reference, the cache's own: the pointer handed out is borrowed, and
    // a caller who wants to keep it must retain it.
    EXPECT_EQ(data->getReferenceCount(), 1u);
    for (const auto& list : seen) {
        for (KTSkeletonData* got : list) ASSERT_EQ(got, data);
    }
    // The data made off the main thread draws on it: its page binds here.
    KTSkeletonAnimation* node = KTSkeletonAnimation::createWithData(data);
    ASSERT_NE(node, nullptr);
    m_scene->addChild(node);
    engine::Image* picture = capture(node);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixelAt(*picture, 200.0f, 300.0f), kRed);
}

TEST_F(KTSkeletonDataCacheTest, DifferentFilesFromTwoThreadsGiveTwoEntries)
{
    // Same content under another path. Entries are told apart by path, so this must give a second
    // one.
    const std::string otherJson = writeFile("other.json", kFigureJson);
    KTSkeletonDataCache* cache = KTSkeletonDataCache::getInstance();
    // Each thread writes a different element, and the joins come before the first read.
    KTSkeletonData* got[2] = {nullptr, nullptr};
    std::thread a([&] { got[0] = cache->addSkeletonData(m_json, m_atlas); });
    std::thread b([&] { got[1] = cache->addSkeletonData(otherJson, m_atlas); });
    a.join();
    b.join();
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_NE(got[0], got[1]);
    EXPECT_EQ(cache->getEntryCount(), 2u);
}

struct BadFiles {
    const char* name;
    const char* json;  // file name in the test folder
    const char* atlas; // file name in the test folder
    // Text that must appear in the log and that tells which stage of loading failed.
    const char* logText;
};

// Printed by its name in test listings, not as raw bytes.
[[maybe_unused]] void PrintTo(const BadFiles& c, std::ostream* out)
{
    *out << c.name;
}

class KTSkeletonDataCacheFailureTest : public SkeletonAnimationFixture,
                                       public ::testing::WithParamInterface<BadFiles> {};

TEST_P(KTSkeletonDataCacheFailureTest, GivesNullAndOneLogLine)
{
    // Cut off in the middle of a bone, so the file exists and opens but cannot be parsed.
    writeFile("broken.json", "{ \"bones\": [ { \"name\": ");
    const BadFiles& bad = GetParam();
    const std::string json = pathOf(bad.json);
    const std::string atlas = pathOf(bad.atlas);
    // Lines logged earlier could otherwise satisfy the checks below.
    m_stage->clearLog();

    EXPECT_EQ(KTSkeletonAnimation::createWithFile(json, atlas, 1.0f), nullptr);
    EXPECT_TRUE(m_stage->logContains(bad.logText));
    // The message names both files, skeleton first, so a failure can be traced to its pair.
    EXPECT_TRUE(m_stage->logContains(json + ", " + atlas));
    EXPECT_EQ(KTSkeletonDataCache::getInstance()->getSkeletonData(json), nullptr);
    // A failed load must leave no entry behind, not even an empty one.
    EXPECT_EQ(KTSkeletonDataCache::getInstance()->getEntryCount(), 0u);
    // A later call tries again rather than remembering the failure.
    EXPECT_EQ(KTSkeletonDataCache::getInstance()->addSkeletonData(json, atlas), nullptr);
}

// The first two cases pair one good file with one absent file, so the message must name the right
// stage. The broken skeleton appears twice because its failure logs both the general message and
// the parser's reason, and a case checks one text.
INSTANTIATE_TEST_SUITE_P(
    Files, KTSkeletonDataCacheFailureTest,
    ::testing::Values(
        BadFiles{"MissingAtlas", "figure.json", "none.atlas", "create spine atlas failed: "},
        BadFiles{"MissingSkeleton", "none.json", "cells.atlas", "create spine data failed: "},
        BadFiles{"BrokenSkeleton", "broken.json", "cells.atlas", "create spine data failed: "},
        BadFiles{"BrokenSkeletonReason", "broken.json", "cells.atlas",
                 "create spine read skeleton data file error: "}),
    [](const ::testing::TestParamInfo<BadFiles>& info) { return std::string(info.param.name); });

} // namespace
} // namespace effects_test
