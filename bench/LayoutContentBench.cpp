// Building each page layout of the content against the floor of that work: for every file
// in the content root's "json/" folder (listed at run time, so new layouts are measured as
// they land), BM_LayoutBuild/<name> is KTLayerJson::create of it with its pictures
// already cached (the first build, before timing, puts them there), BM_RawParse/<name>
// reads the same file and parses its bytes with RapidJSON into a document, nothing more, and
// BM_ParseInMemory/<name> parses the bytes already read (the floor of the floor), and
// BM_NodesOnly/<name> makes the layout's nodes directly, without JSON: the same classes,
// pictures, skeletons and names, each added to its parent (what the scene graph alone
// costs, a second floor the build stands on).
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
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/effects/KTSkeletonData.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTSprite.h"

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

// One node of a layout as the nodes-only floor makes it: its parent (an index into the
// list, -1 for the root), its kind, name and picture (or skeleton file).
struct PlainNode {
    int parent = -1;
    enum class Kind { Layer, Sprite, Button, Text, Skeleton } kind = Kind::Layer;
    std::string name;
    std::string file;
};

std::string pathOf(const rapidjson::Value& json, const char* key)
{
    if (!json.HasMember(key) || !json[key].IsObject() || !json[key].HasMember("Path") ||
        !json[key]["Path"].IsString())
        return "";
    return json[key]["Path"].GetString();
}

void collectNodes(const rapidjson::Value& json, int parent, std::vector<PlainNode>& out)
{
    if (!json.IsObject()) return;
    PlainNode node;
    node.parent = parent;
    const std::string ctype = json.HasMember("ctype") && json["ctype"].IsString() ? json["ctype"].GetString() : "";
    if (ctype == "SpriteObjectData" || ctype == "ImageViewObjectData") {
        node.kind = PlainNode::Kind::Sprite;
        node.file = pathOf(json, "FileData");
    } else if (ctype == "ButtonObjectData") {
        node.kind = PlainNode::Kind::Button;
        node.file = pathOf(json, "NormalFileData");
    } else if (ctype == "TextObjectData" || ctype == "TextBMFontObjectData") {
        node.kind = PlainNode::Kind::Text;
    } else if (ctype == "QNSpineObjectData") {
        node.kind = PlainNode::Kind::Skeleton;
        node.file = pathOf(json, "JsonFile");
    }
    if (json.HasMember("Name") && json["Name"].IsString()) node.name = json["Name"].GetString();
    const int index = static_cast<int>(out.size());
    out.push_back(node);
    if (json.HasMember("Children") && json["Children"].IsArray())
        for (const rapidjson::Value& child : json["Children"].GetArray()) collectNodes(child, index, out);
}

engine::Node* makeNode(const PlainNode& plain)
{
    switch (plain.kind) {
    case PlainNode::Kind::Sprite: {
        KTSprite* sprite = KTSprite::create();
        if (sprite && !plain.file.empty()) sprite->initWithFile(plain.file, true);
        return sprite;
    }
    case PlainNode::Kind::Button: {
        KTButton* button = KTButton::create();
        if (button && !plain.file.empty()) button->initWithFile(plain.file, true);
        return button;
    }
    case PlainNode::Kind::Text: return engine::Label::create();
    case PlainNode::Kind::Skeleton: {
        KTSkeletonData* data = KTSkeletonDataCache::getInstance()->getSkeletonData(plain.file);
        if (data) return KTSkeletonAnimation::createWithData(data);
        return KTLayer::create();
    }
    case PlainNode::Kind::Layer: break;
    }
    return KTLayer::create();
}

engine::Node* makeNodes(const std::vector<PlainNode>& plan, std::vector<engine::Node*>& made)
{
    made.clear();
    for (const PlainNode& plain : plan) {
        engine::Node* node = makeNode(plain);
        made.push_back(node);
        if (!node) continue;
        node->setName(plain.name);
        if (plain.parent >= 0 && made[static_cast<size_t>(plain.parent)])
            made[static_cast<size_t>(plain.parent)]->addChild(node, static_cast<int>(made.size()) * 10);
    }
    return made.empty() ? nullptr : made.front();
}

void nodesOnly(benchmark::State& state, const std::string& file)
{
    std::string text;
    rapidjson::Document document;
    if (!engine::FileUtils::getInstance()->readText(file, text) ||
        document.Parse(text.data(), text.size()).HasParseError() || !document.IsObject()) {
        state.SkipWithError("the layout cannot be read");
        return;
    }
    std::vector<PlainNode> plan;
    const rapidjson::Value* content = document.HasMember("Content") ? &document["Content"] : nullptr;
    if (content && content->IsObject() && content->HasMember("Content")) content = &(*content)["Content"];
    if (content && content->IsObject() && content->HasMember("ObjectData"))
        collectNodes((*content)["ObjectData"], -1, plan);
    if (plan.empty()) {
        state.SkipWithError("no nodes");
        return;
    }
    engine::AutoreleasePool* pool = engine::AutoreleasePool::getInstance();
    KTLayerJson::create(file); // the pictures and skeletons cached, as for the build
    pool->clear();
    std::vector<engine::Node*> made;
    made.reserve(plan.size());
    for (auto _ : state) {
        for (int i = 0; i < kPerIteration; ++i)
            benchmark::DoNotOptimize(makeNodes(plan, made));
        state.PauseTiming();
        pool->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPerIteration);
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
        benchmark::RegisterBenchmark(("BM_NodesOnly/" + stem).c_str(),
                                     [file](benchmark::State& state) { nodesOnly(state, file); })
            ->Unit(benchmark::kMicrosecond);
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
