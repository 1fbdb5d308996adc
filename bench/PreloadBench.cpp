// Throughput of the asynchronous layout preloader: M layouts (each of sprites and buttons on
// pictures drawn from one shared set, and embedding one shared header layout) are queued at
// once, then engine frames run (manual clock; each frame pumps the texture cache as the
// engine does) until every request's complete notification arrived, the header requests'
// included. Items are the M layouts.
//
// Cold: the texture cache is emptied before each batch, so every picture is decoded again.
// Warm: the pictures stay cached and only the layouts are read and answered.
// Both run frames back to back, so the time is the work of the workers, the texture loader
// and the main thread, and "frames" only counts how often the main thread looked.
// ColdSettled: cold, but before each frame the workers and the texture loader finish what
// they hold; its "frames" is the least number of frames the batch needs, the wait a player
// sees (frames / 60 s) when the threads keep up with the frame rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJsonPreload.h"

namespace {

constexpr float kFrameSec = 1.0f / 60.0f;
constexpr int kSharedPictures = 24;   // the pool every layout draws its pictures from
constexpr int kPicturesPerLayout = 8; // a layout's pictures: a window into the pool
constexpr int kPictureSide = 32;      // pixels
constexpr int kNodesPerLayout = 40;
constexpr int kHeaderNodes = 5;             // sprites of the header layout every page embeds
constexpr int kMaxFramesPerBatch = 2000000; // a batch needing more is reported as stuck
constexpr int kMaxLayouts = 50;
constexpr int kLoaderWaitMs = 5000; // bound on each wait for the workers or the loader

// Two sets of the same layouts: small flat pictures (the machinery's own cost shows), and
// pictures the size of the game's typical art (about 128 x 128, median of the content) with
// detail in them, whose decoding is most of a real batch's work.
struct ContentSet {
    const char* folder;
    int pictureSide; // pixels
    bool detailed;   // varied pixels that compress as artwork does, not one flat colour
};
constexpr ContentSet kFlatSet{"", kPictureSide, false};
constexpr ContentSet kArtSet{"art/", 128, true};

std::string pictureName(const ContentSet& set, int index)
{
    return std::string(set.folder) + "pics/p" + std::to_string(index) + ".png";
}
std::string layoutName(const ContentSet& set, int index)
{
    return std::string(set.folder) + "json/page" + std::to_string(index) + ".json";
}
std::string headerName(const ContentSet& set)
{
    return std::string(set.folder) + "json/header.json";
}

// ---------------------------------------------------------------------------------------
// The engine, brought up once for the whole program: headless GL, manual clock, undrawn
// frames, an empty scene on stage, a content root of its own in the temporary folder
// (removed at exit) holding the pictures and layouts, and listeners counting the
// preloader's notifications.
class BenchEngine {
public:
    static BenchEngine& get()
    {
        static BenchEngine s_engine;
        return s_engine;
    }

    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    [[nodiscard]] bool hasGL() const { return m_hasGL; }

    void stepFrame()
    {
        engine::Clock::advanceSeconds(kFrameSec);
        engine::Director::getInstance()->mainLoop(kFrameSec);
    }

    // The user data each top request is queued with: one slot per layout.
    void* tokenOf(int layout) { return &m_tokens[static_cast<size_t>(layout)]; }

    // Notification counts since the last reset.
    void resetCounts()
    {
        m_starts = 0;
        m_completes = 0;
        m_topCompletes = 0;
    }
    [[nodiscard]] int getStarts() const { return m_starts; }
    [[nodiscard]] int getCompletes() const { return m_completes; }
    [[nodiscard]] int getTopCompletes() const { return m_topCompletes; } // carrying a token

    int takeLogCount() { return m_logCount.exchange(0); }

private:
    BenchEngine()
    {
        engine::setLogToStandardError(false);
        engine::setLogHook([this](const std::string&) { ++m_logCount; });
        engine::Clock::useManualTime(true);

        std::error_code ignored;
        m_root = std::filesystem::temp_directory_path(ignored) /
                 ("kt-bench-preload-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root, ignored);
        engine::FileUtils::getInstance()->setContentRoot(m_root.string());

        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setFrameSize(1080.0f, 1920.0f);
        director->setDesignResolutionSize(768.0f, 1363.0f, engine::ResolutionPolicy::NoBorder);
        m_hasGL = director->getOpenGLView() != nullptr; // current from here on, for the textures
        director->setDrawingEnabled(false);
        director->runWithScene(engine::Scene::create());
        stepFrame();

        engine::EventDispatcher* events = director->getEventDispatcher();
        events->addCustomEventListener(KTLayerJsonPreload::kStartNotification,
                                       [this](engine::EventCustom*) { ++m_starts; });
        events->addCustomEventListener(KTLayerJsonPreload::kCompleteNotification,
                                       [this](engine::EventCustom* event) {
                                           ++m_completes;
                                           if (isToken(event->getUserData())) ++m_topCompletes;
                                       });

        writeContent();
        engine::AutoreleasePool::getInstance()->clear();
    }

    ~BenchEngine()
    {
        // The hook points at this object; the rest of the engine may already be gone at
        // exit, so only the folder is removed besides.
        engine::setLogHook(nullptr);
        engine::setLogToStandardError(true);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    bool isToken(const void* userData) const
    {
        for (const char& token : m_tokens) {
            if (userData == &token) return true;
        }
        return false;
    }

    void writeContent() const
    {
        for (const ContentSet& set : {kFlatSet, kArtSet}) {
            for (int i = 0; i < kSharedPictures; ++i)
                writePicture(set, pictureName(set, i), static_cast<uint8_t>(30 + i * 9));
            std::string header;
            for (int i = 0; i < kHeaderNodes; ++i) {
                if (i) header += ",";
                header += spriteNode("h" + std::to_string(i), pictureName(set, i));
            }
            writeText(headerName(set), layout(header));
            for (int page = 0; page < kMaxLayouts; ++page)
                writeText(layoutName(set, page), layout(pageNodes(set, page)));
        }
    }

    // Sprites and buttons on the page's window of the shared pictures, and the header.
    static std::string pageNodes(const ContentSet& set, int page)
    {
        std::string nodes = "{\"ctype\":\"ProjectNodeObjectData\",\"Name\":\"header\","
                            "\"FileData\":{\"Type\":\"Normal\",\"Path\":\"" +
                            headerName(set) + "\"}}";
        for (int i = 0; i < kNodesPerLayout; ++i) {
            const int picture = (page * 3 + i % kPicturesPerLayout) % kSharedPictures;
            const std::string name = "n" + std::to_string(i);
            nodes += ",";
            if (i % 4 == 3) {
                nodes +=
                    "{\"ctype\":\"ButtonObjectData\",\"Name\":\"" + name + "\"," +
                    fileRef("NormalFileData", pictureName(set, picture)) + "," +
                    fileRef("PressedFileData", pictureName(set, (picture + 1) % kSharedPictures)) +
                    "}";
            } else {
                nodes += spriteNode(name, pictureName(set, picture));
            }
        }
        return nodes;
    }

    static std::string fileRef(const char* key, const std::string& path)
    {
        return std::string("\"") + key + "\":{\"Type\":\"Normal\",\"Path\":\"" + path + "\"}";
    }

    static std::string spriteNode(const std::string& name, const std::string& picture)
    {
        return "{\"ctype\":\"SpriteObjectData\",\"Name\":\"" + name + "\"," +
               fileRef("FileData", picture) + "}";
    }

    static std::string layout(const std::string& children)
    {
        return "{\"Content\":{\"Content\":{\"ObjectData\":{\"ctype\":\"GameNodeObjectData\","
               "\"Name\":\"Scene\",\"Children\":[" +
               children + "]}}}}";
    }

    void writeText(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_root / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    void writePicture(const ContentSet& set, const std::string& name, uint8_t shade) const
    {
        const std::filesystem::path path = m_root / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        const int side = set.pictureSide;
        std::vector<uint8_t> rgba(static_cast<size_t>(side * side * 4), shade);
        if (set.detailed) {
            // Gradients with a little noise: what a painted picture costs to inflate.
            uint32_t noise = 2463534242u + shade;
            for (size_t i = 0; i < rgba.size(); ++i) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const size_t pixel = i / 4;
                const auto x = static_cast<uint32_t>(pixel % static_cast<size_t>(side));
                const auto y = static_cast<uint32_t>(pixel / static_cast<size_t>(side));
                rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(shade + x * 2 + y + (noise & 15));
            }
        }
        engine::Image* image = engine::Image::createWithRawData(side, side, rgba.data());
        if (image) (void)image->saveToFile(path.string());
    }

    std::filesystem::path m_root;
    std::vector<char> m_tokens = std::vector<char>(kMaxLayouts); // addresses only
    bool m_hasGL = false;
    int m_starts = 0;
    int m_completes = 0;
    int m_topCompletes = 0;
    std::atomic<int> m_logCount{0}; // the workers log too
};

enum class Cache { Cold, Warm };
enum class Pacing { BackToBack, Settled };

// Every request of the batch has completed (nested ones included) and nothing is queued.
bool isBatchDone(const BenchEngine& bench, int layouts)
{
    return bench.getTopCompletes() >= layouts && bench.getCompletes() >= bench.getStarts() &&
           KTLayerJsonPreload::getInstance()->getTaskCount() == 0;
}

// Queues the first `layouts` pages and runs frames until the batch is done; the frames it
// took, or -1 when it did not finish. Settled, each frame first lets the workers and the
// texture loader finish what they hold, as a device's 16 ms between frames mostly does.
int runBatch(BenchEngine& bench, int layouts, Pacing pacing, const ContentSet& set)
{
    bench.resetCounts();
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    for (int i = 0; i < layouts; ++i)
        preload->asyncPreload(layoutName(set, i), bench.tokenOf(i), nullptr);
    int frames = 0;
    while (!isBatchDone(bench, layouts)) {
        if (frames == kMaxFramesPerBatch) return -1;
        switch (pacing) {
        case Pacing::BackToBack:
            // Frames give the processor up, as a frame loop does at each swap, so the
            // threads are not starved where they share one core.
            std::this_thread::yield();
            break;
        case Pacing::Settled:
            (void)preload->waitForWorkers(kLoaderWaitMs);
            (void)engine::TextureCache::getInstance()->waitForLoader(kLoaderWaitMs);
            break;
        }
        bench.stepFrame();
        ++frames;
    }
    return frames;
}

// ---------------------------------------------------------------------------------------
void runPreload(benchmark::State& state, Cache cache, Pacing pacing,
                const ContentSet& set = kFlatSet)
{
    BenchEngine& bench = BenchEngine::get();
    if (!bench.hasGL()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    const int layouts = static_cast<int>(state.range(0));
    engine::TextureCache* textures = engine::TextureCache::getInstance();

    // One batch untimed: it fills the cache for the warm runs and shows the pictures arrive.
    textures->removeAllTextures();
    if (runBatch(bench, layouts, pacing, set) < 0) {
        state.SkipWithError("the preload batch did not complete");
        return;
    }
    const std::string probe =
        engine::FileUtils::getInstance()->fullPathForFilename(pictureName(set, 0));
    if (!textures->getTextureForKey(probe)) {
        state.SkipWithError("a preloaded picture is not in the texture cache");
        return;
    }
    (void)bench.takeLogCount();

    int64_t frames = 0;
    for (auto _ : state) {
        if (cache == Cache::Cold) {
            state.PauseTiming();
            (void)textures->waitForLoader(kLoaderWaitMs);
            textures->pumpMainThread();
            textures->removeAllTextures();
            state.ResumeTiming();
        }
        const int batchFrames = runBatch(bench, layouts, pacing, set);
        if (batchFrames < 0) {
            state.SkipWithError("the preload batch did not complete");
            break;
        }
        frames += batchFrames;
    }
    state.SetItemsProcessed(state.iterations() * layouts);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // Diagnostic lines per batch, only when there were any.
    if (const int lines = bench.takeLogCount(); lines > 0)
        state.counters["logLines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
    engine::AutoreleasePool::getInstance()->clear();
}

void BM_PreloadCold(benchmark::State& state)
{
    runPreload(state, Cache::Cold, Pacing::BackToBack);
}
// The same cold batch with the preloader's worker count set to the second argument.
void runWithWorkers(benchmark::State& state, Cache cache, const ContentSet& set,
                    Pacing pacing = Pacing::BackToBack)
{
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    const int before = preload->getWorkerCount();
    // New worker threads for every run, whatever the count. A thread tends to stay on the
    // core it was given, and on a shared machine cores differ in what else runs on them:
    // without this, every two-worker run (its count is the default, so nothing changes)
    // would reuse the threads of the first, while each one-worker run gets a new thread
    // when the count is put back, and the fastest of N runs would set N placements of one
    // worker against a single placement of two.
    preload->setWorkerCount(0);
    (void)preload->waitForExtraWorkersToEnd(kLoaderWaitMs);
    preload->setWorkerCount(static_cast<int>(state.range(1)));
    runPreload(state, cache, pacing, set);
    preload->setWorkerCount(before);
}
// Settled pacing: "frames" is the least number of frames a batch needs with that many workers.
void BM_PreloadWorkersSettled(benchmark::State& state)
{
    runWithWorkers(state, Cache::Cold, kFlatSet, Pacing::Settled);
}
BENCHMARK(BM_PreloadWorkersSettled)
    ->Args({kMaxLayouts, 1})
    ->Args({kMaxLayouts, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_PreloadWorkers(benchmark::State& state)
{
    runWithWorkers(state, Cache::Cold, kFlatSet);
}
// Cold, with pictures the size of the game's art: decoding is most of the work.
void BM_PreloadWorkersArt(benchmark::State& state)
{
    runWithWorkers(state, Cache::Cold, kArtSet);
}
void BM_PreloadWarm(benchmark::State& state)
{
    runPreload(state, Cache::Warm, Pacing::BackToBack);
}
void BM_PreloadColdSettled(benchmark::State& state)
{
    runPreload(state, Cache::Cold, Pacing::Settled);
}

// Real time: the work runs on the preloader's workers and the texture loader as well.
BENCHMARK(BM_PreloadCold)
    ->Arg(1)
    ->Arg(10)
    ->Arg(kMaxLayouts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreloadWorkers)
    ->Args({kMaxLayouts, 1})
    ->Args({kMaxLayouts, 2})
    ->Args({kMaxLayouts, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_PreloadWorkersWarm(benchmark::State& state)
{
    runWithWorkers(state, Cache::Warm, kFlatSet);
}
BENCHMARK(BM_PreloadWorkersArt)
    ->Args({kMaxLayouts, 1})
    ->Args({kMaxLayouts, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreloadWorkersWarm)
    ->Args({kMaxLayouts, 1})
    ->Args({kMaxLayouts, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreloadWarm)
    ->Arg(1)
    ->Arg(10)
    ->Arg(kMaxLayouts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreloadColdSettled)
    ->Arg(1)
    ->Arg(10)
    ->Arg(kMaxLayouts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
