// Building each page layout of the content against the floor of that work: for every file
// in the content root's "json/" folder (listed at run time, so new layouts are measured as
// they land), BM_LayoutBuild/<name> is KTLayerJson::create of it with its pictures
// already cached (the first build, before timing, puts them there), BM_RawParse/<name>
// reads the same file and parses its bytes with RapidJSON into a document, nothing more, and
// BM_ParseInMemory/<name> parses the bytes already read (the floor of the floor).
// Search paths as the game sets them ("zh-cn/" first); frames are not drawn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"

namespace {

constexpr const char* kLayoutFolder = "json/";
// Builds (and parses) per timed iteration: the pause around the clean-up of the built pages
// costs about as much as a small build, so it is paid once for several.
constexpr int kPerIteration = 8;

bool bringUpEngine()
{
    engine::setLogToStandardError(false);
    engine::Clock::useManualTime(true);
    engine::FileUtils::getInstance()->setSearchPaths({"zh-cn/", ""});
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(1080.0f, 1920.0f);
    director->setDesignResolutionSize(768.0f, 1363.0f, engine::ResolutionPolicy::NoBorder);
    if (!director->getOpenGLView()) return false;
    director->setDrawingEnabled(false);
    director->runWithScene(engine::Scene::create());
    director->mainLoop(1.0f / 60.0f);
    return true;
}

// The whole file read as the loader reads it, then parsed in place of nothing else.
bool readAndParse(const std::string& file)
{
    std::string text;
    if (!engine::FileUtils::getInstance()->readText(file, text)) return false;
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(document.IsObject());
    return !document.HasParseError();
}

void buildLayout(benchmark::State& state, const std::string& file)
{
    engine::AutoreleasePool* pool = engine::AutoreleasePool::getInstance();
    if (!KTLayerJson::create(file)) {
        state.SkipWithError("the layout does not build");
        return;
    }
    pool->clear();
    for (auto _ : state) {
        for (int i = 0; i < kPerIteration; ++i)
            benchmark::DoNotOptimize(KTLayerJson::create(file));
        state.PauseTiming();
        pool->clear(); // the pages go as a page change would drop them
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPerIteration);
}

void parseLayout(benchmark::State& state, const std::string& file)
{
    if (!readAndParse(file)) {
        state.SkipWithError("the layout does not parse");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kPerIteration; ++i)
            benchmark::DoNotOptimize(readAndParse(file));
    }
    state.SetItemsProcessed(state.iterations() * kPerIteration);
}

void parseInMemory(benchmark::State& state, const std::string& file)
{
    std::string text;
    if (!engine::FileUtils::getInstance()->readText(file, text)) {
        state.SkipWithError("the layout cannot be read");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kPerIteration; ++i) {
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(document.IsObject());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPerIteration);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bringUpEngine()) {
        std::fprintf(stderr, "LayoutContentBench: no OpenGL ES 2\n");
        return 1;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> names =
        files->listFiles(files->getContentRoot() + kLayoutFolder, ".json");
    if (names.empty()) {
        std::fprintf(stderr, "LayoutContentBench: no layouts in %s%s\n",
                     files->getContentRoot().c_str(), kLayoutFolder);
        return 1;
    }
    for (const std::string& name : names) {
        const std::string file = kLayoutFolder + name;
        const std::string stem = name.substr(0, name.size() - 5);
        benchmark::RegisterBenchmark(("BM_LayoutBuild/" + stem).c_str(),
                                     [file](benchmark::State& state) { buildLayout(state, file); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_RawParse/" + stem).c_str(), [file](
                                                                          benchmark::State& state) {
            parseLayout(state, file);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            ("BM_ParseInMemory/" + stem).c_str(),
            [file](benchmark::State& state) { parseInMemory(state, file); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
