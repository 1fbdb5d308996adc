// The preloader from queueing to the complete notification: workers parse, the main thread
// loads pictures and finishes each request exactly once.

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/TextureCache.h"
#include "framework/effects/KTSkeletonData.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "tests/framework/layout/LayerJsonPreloadTestFixture.h"

namespace preload_test {
namespace {

using PreloadTest = PreloadStageFixture;
using Calls = std::vector<std::pair<std::string, void*>>;

// A callback that records (file, user data).
PreloadCallback recordInto(Calls& calls)
{
    // Holds `calls` by reference, so the vector has to outlive the request the callback is handed
    // to.
    return [&calls](const std::string& file, void* userData) { calls.emplace_back(file, userData); };
}

// The path is the same relative name that goes to writePicture and hasTexture, so one string ties
// the layout, the file on disk and the texture key together.
std::string sprite(const std::string& picture)
{
    return node2("SpriteObjectData", fileRef("FileData", picture));
}

// Embeds another layout by name. The preloader answers such a node with a further request that
// carries null user data, which is how the tests below tell nested requests from their own.
std::string project(const std::string& layout)
{
    return node2("ProjectNodeObjectData", fileRef("FileData", layout));
}

TEST_F(PreloadTest, LayoutWithoutPicturesCompletesOnTheFrameAfterItIsTaken)
{
    writeFile("json/plain.json", layout2(node2("PanelObjectData", "\"Name\": \"panel\"")));
    int token = 0;
    Calls calls;

    preload()->asyncPreload("json/plain.json", &token, recordInto(calls));
    // The start notification is sent inside asyncPreload itself: no frame has been stepped yet.
    EXPECT_EQ(m_starts, std::vector<void*>{&token});
    EXPECT_EQ(preload()->getTaskCount(), 1);

    // Without this wait the next frame might find no result to take, and the frame-by-frame checks
    // below would depend on thread timing.
    settle(); // parsed by a worker
    m_stage->stepFrame();
    EXPECT_TRUE(m_completes.empty()) << "finished in the frame that took the result";
    EXPECT_TRUE(calls.empty());
    // The count drops when the main thread takes the parsed result, one frame before completion. A
    // count of 0 therefore does not mean that the callbacks have run, and waits that need both
    // must check both.
    EXPECT_EQ(preload()->getTaskCount(), 0);

    m_stage->stepFrame();
    EXPECT_EQ(m_completes, std::vector<void*>{&token});
    EXPECT_EQ(calls, (Calls{{"json/plain.json", &token}}));

    // Idle frames give a repeated callback or notification the chance to show up; the counts below
    // would then exceed 1.
    m_stage->stepFrames(10);
    EXPECT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_completes.size(), 1u);
    EXPECT_EQ(calls.size(), 1u);
}

// A frame that ends a batch also takes the next result, whichever of the two the
// scheduler runs first: the check (queued before the batch's completion) or the completion
// (queued before a check scheduled again when the count had fallen to 0). Still one result
// a frame: a batch of N bare layouts needs N + 1 frames, not 2 N.
TEST_F(PreloadTest, TheFrameThatEndsABatchTakesTheNextResult)
{
    for (const char* name : {"json/a.json", "json/b.json", "json/c.json", "json/d.json"})
        writeFile(name, layout2(""));
    Calls calls;
    preload()->asyncPreload("json/a.json", nullptr, recordInto(calls));
    preload()->asyncPreload("json/b.json", nullptr, recordInto(calls));
    preload()->asyncPreload("json/c.json", nullptr, recordInto(calls));
    settle();
    struct Frame {
        int taskCount; // after the frame
        size_t callbacks;
    };
    // The check runs before the completion timer of each batch.
    for (const Frame& expected : {Frame{2, 0}, Frame{1, 1}, Frame{0, 2}, Frame{0, 3}}) {
        m_stage->stepFrame();
        EXPECT_EQ(preload()->getTaskCount(), expected.taskCount) << calls.size();
        EXPECT_EQ(calls.size(), expected.callbacks);
    }

    // The count fell to 0 with a batch in flight; the check scheduled again for "d" comes
    // after that batch's completion in the frame.
    preload()->asyncPreload("json/a.json", nullptr, recordInto(calls));
    settle();
    m_stage->stepFrame(); // takes "a"
    preload()->asyncPreload("json/d.json", nullptr, recordInto(calls));
    settle();
    m_stage->stepFrame(); // ends "a", takes "d"
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(preload()->getTaskCount(), 0);
    m_stage->stepFrame(); // ends "d"
    // The first three in the order the workers finished them.
    ASSERT_EQ(calls.size(), 5u);
    std::vector<std::string> files;
    for (const auto& call : calls) files.push_back(call.first);
    std::sort(files.begin(), files.begin() + 3);
    EXPECT_EQ(files, (std::vector<std::string>{"json/a.json", "json/b.json", "json/c.json",
                                               "json/a.json", "json/d.json"}));
    EXPECT_EQ(m_completes.size(), 5u);
}

// Two requests need the same picture. The worker that claimed it decodes it; the other
// worker hands its own result on at once instead of waiting, and that request's batch asks
// for the picture only once the decode is done: no second decode on the texture cache's
// loader, and the request finishes after the picture is cached.
TEST_F(PreloadTest, APictureAnotherWorkerDecodesHoldsOnlyTheBatchThatNeedsIt)
{
    const std::string shared = writePicture("pics/shared.png");
    writePicture("pics/own.png");
    writeFile("json/first.json", layout2(sprite("pics/shared.png")));
    writeFile("json/second.json", layout2(sprite("pics/shared.png") + "," + sprite("pics/own.png")));
    preload()->setWorkerCount(2);

    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    KTLayerJsonPreload::setDecodeGateForTests([&](const std::string& path) {
        if (path != shared) return;
        std::unique_lock<std::mutex> held(lock);
        holding = true;
        changed.notify_all();
        (void)changed.wait_for(held, std::chrono::seconds(10), [&] { return released; });
    });
    const auto release = [&] {
        {
            std::lock_guard<std::mutex> held(lock);
            released = true;
        }
        changed.notify_all();
        KTLayerJsonPreload::setDecodeGateForTests(nullptr);
    };
    struct Releaser {
        std::function<void()> release;
        ~Releaser() { release(); } // also when an assertion returns early
    } releaser{release};

    int firstToken = 0;
    int secondToken = 0;
    preload()->asyncPreload("json/first.json", &firstToken, nullptr);
    {
        std::unique_lock<std::mutex> held(lock);
        ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(10), [&] { return holding; }));
    }
    preload()->asyncPreload("json/second.json", &secondToken, nullptr);
    // The other worker's result arrives while the first worker still decodes.
    ASSERT_TRUE(preload()->waitForResult(5000));
    for (int frame = 0; frame < 5; ++frame) {
        (void)engine::TextureCache::getInstance()->waitForLoader(5000);
        m_stage->stepFrame();
    }
    EXPECT_TRUE(m_completes.empty());
    EXPECT_TRUE(hasTexture("pics/own.png"));
    EXPECT_FALSE(hasTexture("pics/shared.png"));
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingRequestCount(), 0u)
        << "the picture being decoded was asked of the texture cache's loader too";

    release();
    ASSERT_TRUE(runUntil([&] { return m_completes.size() == 2; }));
    EXPECT_EQ(m_completes, (std::vector<void*>{&secondToken, &firstToken}));
    EXPECT_TRUE(hasTexture("pics/shared.png"));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), 2u);
}

TEST_F(PreloadTest, PicturesAreCachedBeforeTheCallbackAndFailuresStillFinish)
{
    writePicture("pics/shared.png");
    writePicture("pics/normal.png");
    // Two kinds of failure are covered: this file exists but cannot be decoded, while
    // pics/missing.png is never written. Neither may keep the request open.
    writeFile("pics/broken.png", "not a picture");
    writeFile("json/page.json",
              layout2(sprite("pics/shared.png") + "," + sprite("pics/shared.png") + "," +
                      sprite("pics/shared.png") + "," + sprite("pics/broken.png") + "," +
                      sprite("pics/missing.png") + "," +
                      node2("ButtonObjectData", fileRef("NormalFileData", "pics/normal.png"))));
    int token = 0;
    int calls = 0;
    bool cachedAtCallback = false;
    preload()->asyncPreload("json/page.json", &token, [&](const std::string&, void*) {
        ++calls;
        // Sampled inside the callback, because a check made after the wait could not tell whether
        // the textures came before the callback or only later.
        cachedAtCallback = hasTexture("pics/shared.png") && hasTexture("pics/normal.png");
    });

    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    EXPECT_TRUE(cachedAtCallback);
    EXPECT_FALSE(hasTexture("pics/broken.png"));
    // Six references name four different pictures. The shared one counts once despite its three
    // uses, the broken and missing ones add nothing, so shared and normal make 2.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), 2u);
    m_stage->stepFrames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_completes, std::vector<void*>{&token});
}

TEST_F(PreloadTest, NestedLayoutsAreRequestsOfTheirOwnWithoutUserData)
{
    writePicture("pics/outer.png");
    writePicture("pics/first.png");
    writePicture("pics/second.png");
    writeFile("json/first.json", layout2(sprite("pics/first.png")));
    writeFile("json/second.json", layout2(sprite("pics/second.png")));
    writeFile("json/outer.json", layout2(sprite("pics/outer.png") + "," +
                                         project("json/first.json") + "," +
                                         project("json/second.json")));
    int token = 0;
    Calls calls;
    preload()->asyncPreload("json/outer.json", &token, recordInto(calls));

    // Waits for the outer layout and both nested ones. Waiting for the callback alone could stop
    // while a nested request is still loading.
    ASSERT_TRUE(runUntil([&] { return m_completes.size() == 3; }));
    m_stage->stepFrames(10);
    EXPECT_EQ(m_starts.size(), 3u);
    EXPECT_EQ(countOf(m_starts, &token), 1);
    EXPECT_EQ(countOf(m_starts, nullptr), 2);
    EXPECT_EQ(m_completes.size(), 3u);
    EXPECT_EQ(countOf(m_completes, &token), 1);
    EXPECT_EQ(countOf(m_completes, nullptr), 2);
    // Nested requests have no callback of their own; they are visible only through notifications
    // with null user data.
    EXPECT_EQ(calls, (Calls{{"json/outer.json", &token}}));
    for (const char* picture : {"pics/outer.png", "pics/first.png", "pics/second.png"})
        EXPECT_TRUE(hasTexture(picture)) << picture;
    EXPECT_EQ(preload()->getTaskCount(), 0);
}

// Layouts that embed each other would otherwise be queued again and again, and the
// loading page waiting for the last completion would never leave.
TEST_F(PreloadTest, LayoutsEmbeddingEachOtherAreQueuedOncePerTopRequest)
{
    // The first entry of `files` is the layout that gets requested, and its nested names are
    // separated by single spaces. `requests` is the number of distinct layouts reachable from it,
    // itself included.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // name, nested layouts
        size_t requests;
    };
    // In the last case top queues b and c. Then b names c and top, and c names itself and top, all
    // of them queued already, so the total stays at 3.
    const Case cases[] = {
        {"a layout embedding itself", {{"self", "self"}}, 1},
        {"a embeds b embeds a", {{"a", "b"}, {"b", "a"}}, 2},
        {"a embeds b and c, both embed c and a", {{"top", "b c"}, {"b", "c top"}, {"c", "c top"}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture gathers notifications for the whole test, so they are emptied here to make
        // the counts belong to one case.
        m_starts.clear();
        m_completes.clear();
        for (const auto& file : c.files) {
            std::string children;
            size_t from = 0;
            // Splits the names at spaces. For "b c", from = 0 finds the space at 1 and yields "b";
            // from = 2 finds none, takes the end at 3 and yields "c"; from = 4 ends the loop. An
            // empty string yields no children.
            while (from < file.second.size()) {
                size_t space = file.second.find(' ', from);
                if (space == std::string::npos) space = file.second.size();
                if (!children.empty()) children += ",";
                children += project("json/" + file.second.substr(from, space - from) + ".json");
                from = space + 1;
            }
            writeFile("json/" + file.first + ".json", layout2(children));
        }
        int token = 0;
        Calls calls;
        preload()->asyncPreload("json/" + c.files.front().first + ".json", &token,
                                recordInto(calls));

        // All three conditions are needed: the task count reaches 0 before the last request
        // completes, and the callback speaks for the top request only, not for the nested ones.
        ASSERT_TRUE(runUntil([&] {
            return preload()->getTaskCount() == 0 && m_completes.size() == m_starts.size() &&
                   !calls.empty();
        }));
        // A layout that is queued again after the wait would add starts during these frames and
        // break the exact count below.
        m_stage->stepFrames(20);
        EXPECT_EQ(m_starts.size(), c.requests);
        EXPECT_EQ(m_completes.size(), c.requests);
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(preload()->getTaskCount(), 0);
    }
}

// The two pages load into the texture cache first, then a worker parses the skeleton into
// the skeleton data cache, then the callback runs with the skeleton file.
TEST_F(PreloadTest, SkeletonRequestLoadsItsPagesThenParsesIntoTheCache)
{
    // The atlas names its pages without a folder, and they are looked up beside the atlas file,
    // hence the spine/ prefix here and in the texture checks.
    writePicture("spine/pageA.png", engine::Color4B(255, 0, 0, 255));
    writePicture("spine/pageB.png", engine::Color4B(0, 255, 0, 255));
    writeFile("spine/two.atlas", kTwoPageAtlas);
    writeFile("spine/two.json", kTwoPageSkeleton);
    KTSkeletonDataCache* skeletons = KTSkeletonDataCache::getInstance();
    // The skeleton cache is shared by the whole process, so the test compares the growth of its
    // parse counter and not the absolute value.
    const size_t parsesBefore = skeletons->getParseCount();
    int token = 0;
    Calls calls;
    bool readyAtCallback = false;
    preload()->asyncPreloadSpine("spine/two.json", "spine/two.atlas", &token,
                                 [&](const std::string& file, void* userData) {
                                     calls.emplace_back(file, userData);
                                     // Both pages and the parsed data must be there at this very
                                     // moment: a caller may build its skeleton node straight from
                                     // the callback.
                                     readyAtCallback = hasTexture("spine/pageA.png") &&
                                                       hasTexture("spine/pageB.png") &&
                                                       skeletons->getSkeletonData(file) != nullptr;
                                 });
    EXPECT_EQ(m_starts, std::vector<void*>{&token});

    ASSERT_TRUE(runUntil([&] { return !m_completes.empty(); }));
    m_stage->stepFrames(10);
    EXPECT_EQ(calls, (Calls{{"spine/two.json", &token}}));
    EXPECT_TRUE(readyAtCallback);
    EXPECT_EQ(m_completes, std::vector<void*>{&token});
    // One parse in total: the lookup made in the callback is served from the cache and does not
    // parse the file again.
    EXPECT_EQ(skeletons->getParseCount(), parsesBefore + 1);
    KTSkeletonData* data = skeletons->getSkeletonData("spine/two.json");
    ASSERT_NE(data, nullptr);
    // A higher count would mean that the finished request still holds the data, which would then
    // stay alive after the cache lets go of it.
    EXPECT_EQ(data->getReferenceCount(), 1u) << "the cache holds the only reference";
}

// Page pictures are made into textures on the main thread only: a skeleton whose pages are
// not in the texture cache is still parsed on the worker, and no texture appears for it
// until a node draws it.
TEST_F(PreloadTest, SkeletonStageMakesNoTextureOffTheMainThread)
{
    writeFile("spine/two.atlas", kTwoPageAtlas);
    writeFile("spine/two.json", kTwoPageSkeleton);
    writePicture("spine/pageA.png");
    writePicture("spine/pageB.png");
    KTSkeletonDataCache* skeletons = KTSkeletonDataCache::getInstance();
    int token = 0;
    // A null callback is accepted, so the end of this request can be seen only in the complete
    // notification.
    preload()->asyncPreloadSpine("spine/two.json", "spine/two.atlas", &token, nullptr);
    // Let the pictures load, then drop them before the skeleton stage runs.
    ASSERT_TRUE(runUntil([] { return engine::TextureCache::getInstance()->getTextureCount() == 2; }));
    // runUntil tests its condition before stepping, so it returns right after the frame that
    // brought the second texture and no further frame runs before this removal.
    engine::TextureCache::getInstance()->removeAllTextures();

    ASSERT_TRUE(runUntil([&] { return !m_completes.empty(); }));
    EXPECT_NE(skeletons->getSkeletonData("spine/two.json"), nullptr);
    // Still 0 after the parse: the skeleton stage neither reloads the dropped pages nor needs them
    // to produce its data.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(PreloadTest, AsyncSkeletonDataCallsBackWithBothFilesAndParsesOnce)
{
    writePicture("spine/pageA.png");
    writePicture("spine/pageB.png");
    writeFile("spine/two.atlas", kTwoPageAtlas);
    writeFile("spine/two.json", kTwoPageSkeleton);
    KTSkeletonDataCache* skeletons = KTSkeletonDataCache::getInstance();
    const size_t parsesBefore = skeletons->getParseCount();
    std::vector<std::array<std::string, 2>> files;
    std::vector<void*> data;
    const auto record = [&](const std::string& jsonFile, const std::string& atlasFile,
                            void* userData) {
        files.push_back({jsonFile, atlasFile});
        data.push_back(userData);
    };
    int first = 0;
    int second = 0;
    // All three requests for the same pair are queued before a frame runs, so none of them can
    // find finished data from an earlier one at this point. The third has neither user data nor a
    // callback.
    skeletons->addSkeletonDataAsync("spine/two.json", "spine/two.atlas", &first, record);
    skeletons->addSkeletonDataAsync("spine/two.json", "spine/two.atlas", &second, record);
    skeletons->addSkeletonDataAsync("spine/two.json", "spine/two.atlas", nullptr, nullptr);

    ASSERT_TRUE(runUntil([&] { return m_completes.size() == 3; }));
    // Three requests complete but only two have a callback to run. The order between those two is
    // left open, so the tokens are counted and not compared in sequence.
    EXPECT_EQ(data.size(), 2u);
    EXPECT_EQ(countOf(data, &first), 1);
    EXPECT_EQ(countOf(data, &second), 1);
    for (const auto& pair : files) {
        EXPECT_EQ(pair[0], "spine/two.json");
        EXPECT_EQ(pair[1], "spine/two.atlas");
    }
    // Three requests share a single parse; the later ones get the cached result.
    EXPECT_EQ(skeletons->getParseCount(), parsesBefore + 1);
    EXPECT_NE(skeletons->getSkeletonData("spine/two.json"), nullptr);
}

TEST_F(PreloadTest, UnreadableLayoutsFinishWithNothingLoaded)
{
    // The inputs fail at different depths: no file, no JSON, no text, a root that is not an
    // object, a content member of the wrong type, and an older layout form whose members have the
    // wrong types.
    writeFile("json/text.json", "not JSON at all");
    writeFile("json/empty.json", "");
    writeFile("json/array.json", "[1, 2]");
    writeFile("json/wrong.json", R"({"Content": 3})");
    writeFile("json/old.json", R"({"widgetTree": 3, "textures": 1})");
    const char* files[] = {"json/absent.json", "json/text.json", "json/empty.json",
                           "json/array.json", "json/wrong.json", "json/old.json"};
    Calls calls;
    // Only the addresses matter, as identities for the requests. The array size has to match the
    // number of entries in `files`, since both are walked with the same index.
    std::array<int, 6> tokens{};
    for (size_t i = 0; i < tokens.size(); ++i)
        preload()->asyncPreload(files[i], &tokens[i], recordInto(calls));

    ASSERT_TRUE(runUntil([&] { return calls.size() == tokens.size(); }));
    m_stage->stepFrames(10);
    ASSERT_EQ(calls.size(), tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(countOf(m_completes, &tokens[i]), 1);
        int seen = 0;
        // Adds 1 only when file name and user data belong together, so a callback that mixes up
        // two requests is not counted.
        for (const auto& call : calls) seen += call.first == files[i] && call.second == &tokens[i];
        EXPECT_EQ(seen, 1);
    }
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), 0u);
}

// The count covers requests until the main thread takes them, one a frame; a callback that
// queues the next layout (as the loading page does) gets its own full round.
TEST_F(PreloadTest, TaskCountFollowsTheRequestsTakenByTheMainThread)
{
    // layout2 with an empty string leaves out the Children member: the document is valid and gives
    // the preloader nothing further to load.
    for (const char* name : {"json/one.json", "json/two.json", "json/three.json", "json/four.json"})
        writeFile(name, layout2(""));
    Calls calls;
    int chained = 0;
    preload()->asyncPreload("json/one.json", nullptr, recordInto(calls));
    preload()->asyncPreload("json/two.json", nullptr, recordInto(calls));
    preload()->asyncPreload("json/three.json", nullptr, [&](const std::string& file, void* data) {
        calls.emplace_back(file, data);
        // Queues a request while the preloader is in the middle of finishing another one.
        // `chained` serves as its token, because the first three requests all carry null and
        // cannot be told apart in the notifications.
        preload()->asyncPreload("json/four.json", &chained, recordInto(calls));
    });
    EXPECT_EQ(preload()->getTaskCount(), 3);

    settle();
    m_stage->stepFrame();
    // settle has let the workers finish what they held, yet one frame lowers the count from 3 to 2
    // and no further.
    EXPECT_EQ(preload()->getTaskCount(), 2);

    // Three direct callbacks plus the one of the chained request.
    ASSERT_TRUE(runUntil([&] { return calls.size() == 4; }));
    EXPECT_EQ(preload()->getTaskCount(), 0);
    EXPECT_EQ(countOf(m_completes, &chained), 1);
    EXPECT_EQ(m_starts.size(), 4u);
    EXPECT_EQ(m_completes.size(), 4u);
}

// The worker count is a setting: with none (parsed on the main thread), one, the most, and
// changed while requests are queued, every request still ends in one callback and one
// complete notification, and the count reads back as set (clamped to its range).
TEST_F(PreloadTest, EveryWorkerCountFinishesEveryRequest)
{
    writePicture("pics/p0.png");
    for (int i = 0; i < 6; ++i)
        writeFile("json/w" + std::to_string(i) + ".json", layout2(sprite("pics/p0.png")));
    struct Case {
        int set;
        int expected;
        int changedTo; // while the requests are queued; -1 leaves it
    };
    const Case cases[] = {{0, 0, -1}, {1, 1, -1}, {99, KTLayerJsonPreload::kMaxWorkerCount, -1},
                          {-3, 0, 2}, {2, 2, 0},  {3, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        preload()->setWorkerCount(c.set);
        EXPECT_EQ(preload()->getWorkerCount(), c.expected);
        m_starts.clear();
        m_completes.clear();
        int callbacks = 0;
        std::array<int, 6> tokens{};
        for (int i = 0; i < 6; ++i) {
            preload()->asyncPreload("json/w" + std::to_string(i) + ".json", &tokens[i],
                                    [&callbacks](const std::string&, void*) { ++callbacks; });
        }
        if (c.changedTo >= 0) preload()->setWorkerCount(c.changedTo);
        ASSERT_TRUE(
            runUntil([&] { return callbacks == 6 && preload()->getTaskCount() == 0; }, 2000));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(countOf(m_completes, &tokens[i]), 1);
    }
    // Lowered to none, every worker ends once it is woken; raised again, new ones start.
    preload()->setWorkerCount(0);
    EXPECT_TRUE(preload()->waitForExtraWorkersToEnd(5000));
    preload()->setWorkerCount(KTLayerJsonPreload::kDefaultWorkerCount);
    EXPECT_EQ(preload()->getWorkerCount(), KTLayerJsonPreload::kDefaultWorkerCount);
}

// 200 requests over 20 layouts that share pictures, skeletons and nested layouts: every
// request ends in exactly one callback and one complete notification, and each skeleton
// file is parsed once although many skeleton stages ask for it.
TEST_F(PreloadTest, ManyRequestsAtOnceEachFinishExactlyOnce)
{
    constexpr int kLayouts = 20;
    constexpr int kPictures = 5;
    constexpr int kRequests = 200;
    for (int p = 0; p < kPictures; ++p) writePicture("pics/p" + std::to_string(p) + ".png");
    for (const char* name : {"hero", "fish"}) {
        writeFile(std::string("spine/") + name + ".json", kTwoPageSkeleton);
        // The layouts below name only the JSON file, so the atlas has to sit beside it under the
        // same base name. Both atlases list the same page names and therefore share the two
        // pictures written next.
        writeFile(std::string("spine/") + name + ".atlas", kTwoPageAtlas);
    }
    writePicture("spine/pageA.png");
    writePicture("spine/pageB.png");
    // Neighbouring layouts overlap on purpose. Layout 4 uses p4 and p0 with the fish skeleton,
    // layout 5 uses p0 and p1 with the hero skeleton.
    for (int i = 0; i < kLayouts; ++i) {
        std::string children = sprite("pics/p" + std::to_string(i % kPictures) + ".png") + "," +
                               sprite("pics/p" + std::to_string((i + 1) % kPictures) + ".png") +
                               "," +
                               node2("QNSpineObjectData",
                                     fileRef("JsonFile", i % 2 ? "spine/hero.json" : "spine/fish.json"));
        // Layouts 0, 4, 8, 12 and 16 embed 1, 5, 9, 13 and 17. None of those five is a multiple of
        // 4, so nesting stops after one level.
        if (i % 4 == 0) children += "," + project("json/l" + std::to_string((i + 1) % kLayouts) + ".json");
        writeFile("json/l" + std::to_string(i) + ".json", layout2(children));
    }
    KTSkeletonDataCache* skeletons = KTSkeletonDataCache::getInstance();
    const size_t parsesBefore = skeletons->getParseCount();

    std::array<int, kRequests> tokens{};
    std::array<int, kRequests> callbacks{};
    for (int k = 0; k < kRequests; ++k) {
        // `k` is captured by value because the loop has moved on by the time the callback runs;
        // `callbacks` is shared by reference and outlives the wait.
        preload()->asyncPreload("json/l" + std::to_string(k % kLayouts) + ".json", &tokens[k],
                                [&callbacks, k](const std::string&, void*) { ++callbacks[k]; });
    }
    // Only the direct requests are counted so far: nested ones are not known before a parsed
    // layout has been taken by a frame.
    EXPECT_EQ(preload()->getTaskCount(), kRequests);

    const auto allCalledBack = [&] {
        int total = 0;
        for (int count : callbacks) total += count;
        // Uses >= so that a surplus callback ends the wait and fails in the per-request checks,
        // where the guilty index is shown, and does not run into the frame limit.
        return total >= kRequests;
    };
    // The main thread takes one request a frame, so 200 direct and 50 nested ones need at least
    // 250 frames before skeleton and picture stages are added. The wait therefore sets its own,
    // much higher limit than the default 600.
    ASSERT_TRUE(runUntil(
        [&] {
            return allCalledBack() && preload()->getTaskCount() == 0 &&
                   m_completes.size() == m_starts.size();
        },
        20000));
    m_stage->stepFrames(20);
    for (int k = 0; k < kRequests; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(callbacks[k], 1);
        EXPECT_EQ(countOf(m_starts, &tokens[k]), 1);
        EXPECT_EQ(countOf(m_completes, &tokens[k]), 1);
    }
    // Every fourth layout embeds one more, once per top request.
    EXPECT_EQ(countOf(m_starts, nullptr), kRequests / 4);
    // Five of the 20 layouts embed another and each is requested 10 times, which gives 50 nested
    // starts beside the 200 direct ones: 250 starts and as many completions.
    EXPECT_EQ(m_completes.size(), m_starts.size());
    // One parse for hero and one for fish, however many of the 250 requests name them.
    EXPECT_EQ(skeletons->getParseCount(), parsesBefore + 2);
    EXPECT_NE(skeletons->getSkeletonData("spine/hero.json"), nullptr);
    EXPECT_NE(skeletons->getSkeletonData("spine/fish.json"), nullptr);
    for (int p = 0; p < kPictures; ++p)
        EXPECT_TRUE(hasTexture("pics/p" + std::to_string(p) + ".png")) << p;
}

} // namespace
} // namespace preload_test
