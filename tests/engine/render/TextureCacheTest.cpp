/*
 * Runs the texture cache against real picture files in a temporary content root, from the name
 * look-up through decoding to the pixels read back from GL. The cache, the file look-up and the
 * autorelease pool are process-wide, so the fixture resets them around each test. Asynchronous
 * loads take two steps: a loader decodes, then pumpMainThread() on the test's thread delivers the
 * answers; destroyInstance() answers whatever is still open. Tests that depend on reference counts
 * or on unused textures clear the pool first, because its pending references would keep textures
 * alive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderTestStage.h"

namespace {

using namespace engine;
using rendertest::colorNear;
using rendertest::pixelOf;

namespace fs = std::filesystem;

constexpr int kLoaderWaitMs = 5000; // a bound, not a pause: the wait ends when decoding does

// A content root of its own with a few pictures, and a fresh cache.
class TextureCacheTest : public ::testing::Test {
protected:
    // A fatal failure here, also one inside writePicture, makes the test framework skip the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_NE(rendertest::sharedView(), nullptr) << "no headless GL context";
        // The process id keeps test programs running at the same time out of each other's folders.
        m_root = fs::temp_directory_path() / ("kt_texture_cache_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(m_root / "pics", ec);
        // From here on "pics/red.png" is found as m_root / "pics/red.png".
        FileUtils::getInstance()->setContentRoot(m_root.string());
        writePicture("pics/red.png", {255, 0, 0, 255});
        writePicture("pics/blue.png", {0, 0, 255, 255});
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(m_root / "pics" / "broken.png") << "not a picture";
        TextureCache::destroyInstance();
    }
    void TearDown() override
    {
        // The cache goes first, which closes its open loads while the files still exist; clearing
        // the pool then lets go of the textures it still holds, and the folder is deleted last.
        TextureCache::destroyInstance();
        AutoreleasePool::getInstance()->clear();
        FileUtils::getInstance()->reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // Saves a 2 x 1 picture with both pixels in the same colour, so a test may probe x = 0 or x =
    // 1. The assertion returns only from this method; the caller carries on with the failure
    // recorded.
    void writePicture(const std::string& name, const Color4B& color) const
    {
        const uint8_t rgba[] = {color.r, color.g, color.b, color.a,
                                color.r, color.g, color.b, color.a};
        ASSERT_TRUE(Image::createWithRawData(2, 1, rgba)->saveToFile((m_root / name).string()));
    }
    std::string fullPath(const std::string& name) const { return (m_root / name).string(); }

    // Counts the callbacks of requests.
    struct Answers {
        int successes = 0;
        int failures = 0;
        // Raw pointers without a retain: one may be dereferenced only while something else holds
        // the texture.
        std::vector<Texture2D*> textures;
    };
    // The callbacks keep a reference to `answers`, so it must outlive the request: pump or destroy
    // the cache before it leaves scope. TearDown would be too late for a local of the test body.
    void request(const std::string& path, Answers& answers)
    {
        TextureCache::getInstance()->addImageAsync(
            path,
            [&answers](Texture2D* texture) {
                ++answers.successes;
                answers.textures.push_back(texture);
            },
            [&answers] { ++answers.failures; });
    }
    // Waiting only sees the decoding through; the callbacks run in the pump. On a timeout the
    // assertion leaves before the pump, and the caller's counts then fail as well.
    void finishLoads()
    {
        ASSERT_TRUE(TextureCache::getInstance()->waitForLoader(kLoaderWaitMs));
        TextureCache::getInstance()->pumpMainThread();
    }

    fs::path m_root;
};

TEST_F(TextureCacheTest, FileTexturesAreKeyedByFullPathWhateverNameFindsThem)
{
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* byRelative = cache->addImage("pics/red.png");
    ASSERT_NE(byRelative, nullptr);
    EXPECT_EQ(cache->addImage(fullPath("pics/red.png")), byRelative);
    EXPECT_EQ(cache->getTextureForKey("pics/red.png"), byRelative);
    EXPECT_EQ(cache->getTextureFilePath(byRelative),
              FileUtils::getInstance()->fullPathForFilename("pics/red.png"));
    // Were the key the name as written, the relative and the full path would have made two
    // entries.
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_TRUE(byRelative->hasPremultipliedAlpha());
    EXPECT_EQ(byRelative->getContentSize(), Size(2, 1));
}

TEST_F(TextureCacheTest, MissingOrBrokenFilesGiveNullAndOneLine)
{
    for (const char* name : {"pics/none.png", "pics/broken.png", ""}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so that every count starts from zero.
        rendertest::LogCapture log;
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AddingAnImageUnderAKeyReplacesWhatItHeld)
{
    TextureCache* cache = TextureCache::getInstance();
    const uint8_t red[] = {255, 0, 0, 255};
    const uint8_t green[] = {0, 255, 0, 255};
    Texture2D* first = cache->addImage(Image::createWithRawData(1, 1, red), "_K_KT_SC");
    ASSERT_NE(first, nullptr);
    first->retain(); // a sprite still shows the old screenshot
    // Drops the references the pool still holds, so that the count of 1 below can be the test's
    // own retain and nothing else.
    AutoreleasePool::getInstance()->clear();
    Texture2D* second = cache->addImage(Image::createWithRawData(1, 1, green), "_K_KT_SC");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache->getTextureForKey("_K_KT_SC"), second);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(first->getReferenceCount(), 1u); // the cache let go of it
    // Reading the pixel back shows that the old texture was left alone, not refilled in place with
    // green.
    EXPECT_TRUE(colorNear(pixelOf(first->readImage(), 0, 0), {255, 0, 0, 255}, 0));
    first->release();
}

TEST_F(TextureCacheTest, RemovingDropsOnlyWhatIsAskedOrUnused)
{
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* red = cache->addImage("pics/red.png");
    Texture2D* blue = cache->addImage("pics/blue.png");
    const uint8_t pixel[] = {1, 2, 3, 4};
    cache->addImage(Image::createWithRawData(1, 1, pixel), "keyed");
    // Without this the pool's references would make all three textures look used. Afterwards only
    // red has a holder besides the cache, through the retain below, so the count goes from 3 to 1.
    AutoreleasePool::getInstance()->clear();
    ASSERT_TRUE(red && blue);
    red->retain();

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("pics/red.png"), red);

    cache->removeTextureForKey("pics/red.png"); // by the name it was loaded with
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(red->getReferenceCount(), 1u);
    red->release();
}

// A name asked for again is answered from memory, but never with what it named before the
// search changed, the look-ups were purged, or its texture was removed or replaced.
TEST_F(TextureCacheTest, ANameAskedAgainFollowsSearchChangesRemovalsAndReplacements)
{
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    std::error_code ec;
    fs::create_directories(m_root / "zh-cn" / "pics", ec);
    writePicture("zh-cn/pics/red.png", {0, 255, 0, 255}); // the Chinese copy is green

    Texture2D* plain = cache->addImage("pics/red.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cache->addImage("pics/red.png"), plain);

    // The steps run in order, each starting from the files, search paths and cache that the one
    // before it left.
    struct Change {
        const char* what;
        std::function<void()> apply;
        Color4B expected; // of the texture the name gives afterwards
    };
    const Change changes[] = {
        {"the search puts the Chinese folder first", [&] { files->setSearchPaths({"zh-cn/", ""}); },
         {0, 255, 0, 255}},
        {"the search goes back", [&] { files->setSearchPaths({""}); }, {255, 0, 0, 255}},
        {"the Chinese copy replaces the picture and the look-ups are purged",
         [&] {
             // The path stays the same and only the contents turn green, so both the old texture
             // and the remembered look-up have to go before the name is asked again.
             fs::copy_file(m_root / "zh-cn/pics/red.png", m_root / "pics/red.png",
                           fs::copy_options::overwrite_existing, ec);
             cache->removeTextureForKey("pics/red.png");
             files->purgeCachedEntries();
         },
         {0, 255, 0, 255}},
        {"the texture is removed and the file changes again",
         [&] {
             // No purge this time: removing the textures must be enough to have the same path read
             // from disk again.
             cache->removeAllTextures();
             writePicture("pics/red.png", {0, 0, 255, 255});
         },
         {0, 0, 255, 255}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        Texture2D* texture = cache->addImage("pics/red.png");
        ASSERT_NE(texture, nullptr);
        // The texture must be the one under the path the search finds now. After the first change
        // that is the copy in zh-cn, a different key from the plain picture's.
        EXPECT_EQ(texture, cache->getTextureForKey(files->fullPathForFilename("pics/red.png")));
        // The colour tells a stale texture from the right one; a pointer that is merely not null
        // would not.
        EXPECT_TRUE(colorNear(pixelOf(texture->readImage(), 0, 0), change.expected, 0));
        EXPECT_EQ(cache->addImage("pics/red.png"), texture);
    }

    // A key given another texture: the name follows the key.
    const std::string key = files->fullPathForFilename("pics/red.png");
    const uint8_t white[] = {255, 255, 255, 255};
    // The file on disk is still blue, so white can come only from the key's new texture.
    Texture2D* replaced = cache->addImage(Image::createWithRawData(1, 1, white), key);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(cache->addImage("pics/red.png"), replaced);
}

// Other threads ask whether a key is cached (the preloader's workers, before decoding a
// picture themselves): the answer follows every way a key comes and goes, and a picture
// decoded elsewhere becomes the key's texture only when the key holds none.
TEST_F(TextureCacheTest, KeysSeenFromOtherThreadsFollowTheCacheAndDecodedPicturesFillIt)
{
    TextureCache* cache = TextureCache::getInstance();
    const std::string red = fullPath("pics/red.png");
    const std::string blue = fullPath("pics/blue.png");
    // Asks from a new thread and joins it at once, so `answer` is written before it is read and
    // the cache does not change during the question.
    const auto seen = [cache](const std::string& key) {
        bool answer = false;
        std::thread([&] { answer = cache->isCachedFromAnyThread(key); }).join();
        return answer;
    };
    EXPECT_FALSE(seen(red));
    Texture2D* loaded = cache->addImage("pics/red.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(seen(red));
    EXPECT_FALSE(seen("pics/red.png")) << "keys are full paths";

    Image::Buffer decoded;
    std::string error;
    ASSERT_TRUE(Image::decodeFile(red, true, decoded, error)) << error;
    EXPECT_EQ(cache->addDecodedImage(red, std::move(decoded)), loaded)
        << "a cached key keeps its texture";

    // `decoded` was moved from above; decodeFile fills it again.
    ASSERT_TRUE(Image::decodeFile(blue, true, decoded, error)) << error;
    Texture2D* made = cache->addDecodedImage(blue, std::move(decoded));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cache->addImage("pics/blue.png"), made);
    EXPECT_TRUE(seen(blue));
    // An empty buffer makes no texture, and the key must not be reported as cached afterwards.
    EXPECT_EQ(cache->addDecodedImage(fullPath("pics/none.png"), Image::Buffer{}), nullptr);
    EXPECT_FALSE(seen(fullPath("pics/none.png")));

    cache->removeTextureForKey(red);
    EXPECT_FALSE(seen(red));
    EXPECT_TRUE(seen(blue));
    // The pool may still hold blue's texture; once cleared, only the cache does, and it counts as
    // unused.
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedTextures();
    EXPECT_FALSE(seen(blue));
    cache->addImage("pics/red.png");
    cache->removeAllTextures();
    EXPECT_FALSE(seen(red));
}

TEST_F(TextureCacheTest, AsyncLoadEndsInOneSuccessOnTheMainThreadAndJoinsRequests)
{
    Answers first;
    Answers second;
    request("pics/red.png", first);
    request(fullPath("pics/red.png"), second); // the same file in flight: joins
    // Counts files being loaded, not callers: two requests, one entry.
    EXPECT_EQ(TextureCache::getInstance()->getPendingRequestCount(), 1u);
    EXPECT_EQ(first.successes + second.successes, 0); // never from inside the call

    finishLoads();
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(first.failures + second.failures, 0);
    ASSERT_EQ(first.textures.size(), 1u);
    EXPECT_EQ(first.textures[0], second.textures[0]);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pics/red.png"), first.textures[0]);
    EXPECT_TRUE(colorNear(pixelOf(first.textures[0]->readImage(), 1, 0), {255, 0, 0, 255}, 0));

    // Nothing answers twice.
    TextureCache::getInstance()->pumpMainThread();
    // The two successes of the first pump and nothing more.
    EXPECT_EQ(first.successes + second.successes + first.failures + second.failures, 2);
    EXPECT_EQ(TextureCache::getInstance()->getPendingRequestCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncFailureEndsInExactlyOneFailure)
{
    for (const char* name : {"pics/none.png", "pics/broken.png"}) {
        SCOPED_TRACE(name);
        rendertest::LogCapture log;
        Answers answers;
        request(name, answers);
        EXPECT_EQ(answers.failures, 0); // answered at the pump, not inside the call
        finishLoads();
        // A second pump, to show that the failure is not delivered again.
        TextureCache::getInstance()->pumpMainThread();
        EXPECT_EQ(answers.failures, 1);
        EXPECT_EQ(answers.successes, 0);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncRequestForACachedPictureIsAnsweredAtTheNextPump)
{
    Texture2D* cached = TextureCache::getInstance()->addImage("pics/blue.png");
    Answers answers;
    request("pics/blue.png", answers);
    EXPECT_EQ(answers.successes, 0);
    // With the cache emptied and the pool cleared, only the waiting answer can still hold the
    // texture. Nothing needs decoding, so a pump without waiting for the loader is enough.
    TextureCache::getInstance()->removeAllTextures(); // the answer keeps its texture alive
    AutoreleasePool::getInstance()->clear();
    TextureCache::getInstance()->pumpMainThread();
    EXPECT_EQ(answers.successes, 1);
    ASSERT_EQ(answers.textures.size(), 1u);
    EXPECT_EQ(answers.textures[0], cached);
}

TEST_F(TextureCacheTest, ShuttingDownAnswersEveryRequestStillOpen)
{
    Answers good;
    Answers broken;
    request("pics/red.png", good);
    request("pics/broken.png", broken);
    // Called while `good` and `broken` are still in scope, since it runs their callbacks itself,
    // without a pump.
    TextureCache::destroyInstance();
    // Either outcome is allowed, as the decoding may or may not have finished by then; the broken
    // file can only fail.
    EXPECT_EQ(good.successes + good.failures, 1);
    EXPECT_EQ(broken.failures, 1);
    EXPECT_EQ(broken.successes, 0);
}

} // namespace
