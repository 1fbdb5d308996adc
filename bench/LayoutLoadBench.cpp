// Cost of building a page from its layout file: a version-2 and a version-1 layout of N
// nodes (nested panels holding sprites, titled buttons and system-font labels, with a
// timeline that moves, scales and fades a quarter of them), generated into a temporary
// content root with small pictures drawn at run time. A load is one KTLayerJson::create
// with every picture already in the texture cache (the first load, before timing, puts
// them there); a play starts the layout's animation on stage and runs a few frames of it,
// the same frames with nothing playing being the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/FontFreeType.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"

namespace {

constexpr float kFrameSec = 1.0f / 60.0f;
constexpr int kPictureCount = 12;   // pictures shared by every node of a layout
constexpr int kPictureSide = 32;    // pixels
constexpr int kTimelineFrames = 60; // length of the "move" animation, in frames
constexpr int kFramesPerPlay = 10;  // frames run after each start of the animation
constexpr int kGroupSize = 20;      // nodes under each top-level panel, nested one included
constexpr int kInnerGroupSize = 10; // nodes under a nested panel, itself included

std::string pictureName(int index)
{
    return "pics/p" + std::to_string(index) + ".png";
}
// The button titles' font file: the engine's own font copied into the content root.
constexpr const char* kTitleFont = "fonts/title.ttf";

// ---------------------------------------------------------------------------------------
// The engine, brought up once for the whole program: headless GL, manual clock, undrawn
// frames (the drawing path has its own benchmark), an empty scene on stage, and a content
// root of its own in the temporary folder, removed at exit.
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
    [[nodiscard]] engine::Scene* getScene() const { return m_scene; }

    // Diagnostic lines seen since the last call, and the first of them (to explain a failure).
    int takeLog(std::string* firstLine = nullptr)
    {
        const int count = m_logCount;
        if (firstLine) *firstLine = m_firstLogLine;
        m_logCount = 0;
        m_firstLogLine.clear();
        return count;
    }

    void writeText(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_root / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    void writePicture(const std::string& name, uint8_t shade) const
    {
        const std::filesystem::path path = m_root / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::vector<uint8_t> rgba(static_cast<size_t>(kPictureSide * kPictureSide * 4), shade);
        engine::Image* image =
            engine::Image::createWithRawData(kPictureSide, kPictureSide, rgba.data());
        if (image) (void)image->saveToFile(path.string());
    }

    void stepFrame()
    {
        engine::Clock::advanceSeconds(kFrameSec);
        engine::Director::getInstance()->mainLoop(kFrameSec);
    }

private:
    BenchEngine()
    {
        engine::setLogToStandardError(false);
        engine::setLogHook([this](const std::string& line) {
            if (m_logCount == 0) m_firstLogLine = line;
            ++m_logCount;
        });
        engine::Clock::useManualTime(true);

        std::error_code ignored;
        m_root = std::filesystem::temp_directory_path(ignored) /
                 ("kt-bench-layout-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root, ignored);
        engine::FileUtils::getInstance()->setContentRoot(m_root.string());

        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setFrameSize(1080.0f, 1920.0f);
        director->setDesignResolutionSize(768.0f, 1363.0f, engine::ResolutionPolicy::NoBorder);
        m_hasGL = director->getOpenGLView() != nullptr; // current from here on, for the textures
        director->setDrawingEnabled(false);
        m_scene = engine::Scene::create();
        director->runWithScene(m_scene);
        stepFrame();

        for (int i = 0; i < kPictureCount; ++i)
            writePicture(pictureName(i), static_cast<uint8_t>(40 + i * 16));
        std::filesystem::create_directories((m_root / kTitleFont).parent_path(), ignored);
        std::filesystem::copy_file(engine::FontFreeType::getDefaultFontFile(), m_root / kTitleFont,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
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

    std::filesystem::path m_root;
    engine::Scene* m_scene = nullptr; // the running scene, owned by the director
    bool m_hasGL = false;
    int m_logCount = 0;
    std::string m_firstLogLine;
};

// ---------------------------------------------------------------------------------------
// The node tree both file versions are written from.
enum class NodeKind { Panel, Sprite, Button, Label };

struct LayoutNode {
    NodeKind kind = NodeKind::Sprite;
    int serial = 0; // unique: gives the name, tags, picture and place
    std::vector<LayoutNode> children;
};

NodeKind kindOf(int serial, int depth)
{
    const int slot = serial % 10;
    if (slot == 0 && depth < 2) return NodeKind::Panel;
    if (slot == 5 || slot == 6) return NodeKind::Button;
    if (slot == 7 || slot == 8) return NodeKind::Label;
    return NodeKind::Sprite;
}

// `budget` nodes, subtrees included: the top level holds panels of kGroupSize nodes, each
// with a nested panel of kInnerGroupSize, the rest sprites, buttons and labels.
std::vector<LayoutNode> buildNodes(int& serial, int budget, int depth)
{
    std::vector<LayoutNode> list;
    while (budget > 0) {
        LayoutNode node;
        node.kind = kindOf(serial, depth);
        node.serial = serial++;
        --budget;
        if (node.kind == NodeKind::Panel) {
            const int inner = std::min(budget, (depth == 0 ? kGroupSize : kInnerGroupSize) - 1);
            node.children = buildNodes(serial, inner, depth + 1);
            budget -= inner;
        }
        list.push_back(std::move(node));
    }
    return list;
}

std::string nodeName(int serial)
{
    return "n" + std::to_string(serial);
}
int actionTagOf(int serial)
{
    return 1000 + serial;
}
float placeX(int serial)
{
    return static_cast<float>(serial * 37 % 700);
}
float placeY(int serial)
{
    return static_cast<float>(serial * 53 % 1300);
}
bool isAnimated(int serial)
{
    return serial % 4 == 1;
}
std::string num(float value)
{
    return std::to_string(static_cast<int>(value));
}

// ---- version 2 ----
std::string fileRef2(const char* key, const std::string& path)
{
    return std::string(",\"") + key + "\":{\"Type\":\"Normal\",\"Path\":\"" + path + "\"}";
}

void appendNode2(std::string& out, const LayoutNode& node)
{
    const int s = node.serial;
    out += "{\"Name\":\"" + nodeName(s) + "\",\"ActionTag\":" + std::to_string(actionTagOf(s)) +
           ",\"Tag\":" + std::to_string(s) + ",\"Position\":{\"X\":" + num(placeX(s)) +
           ",\"Y\":" + num(placeY(s)) + "},\"AnchorPoint\":{\"ScaleX\":0.5,\"ScaleY\":0.5}";
    switch (node.kind) {
    case NodeKind::Panel:
        out += ",\"ctype\":\"PanelObjectData\",\"Size\":{\"X\":200,\"Y\":150},\"Children\":[";
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i) out += ",";
            appendNode2(out, node.children[i]);
        }
        out += "]";
        break;
    case NodeKind::Sprite:
        out += ",\"ctype\":\"SpriteObjectData\",\"Rotation\":15,\"Scale\":{\"ScaleX\":1.5,"
               "\"ScaleY\":1.5}" +
               fileRef2("FileData", pictureName(s % kPictureCount));
        break;
    case NodeKind::Button:
        out += ",\"ctype\":\"ButtonObjectData\",\"ButtonText\":\"Go\",\"FontSize\":20" +
               fileRef2("FontResource", kTitleFont) +
               fileRef2("NormalFileData", pictureName(s % kPictureCount)) +
               fileRef2("PressedFileData", pictureName((s + 1) % kPictureCount));
        break;
    case NodeKind::Label:
        out += ",\"ctype\":\"TextObjectData\",\"FontSize\":24,\"LabelText\":\"Label " +
               std::to_string(s) + "\",\"CColor\":{\"R\":20,\"G\":40,\"B\":200}";
        break;
    }
    out += "}";
}

void collectAnimated(const std::vector<LayoutNode>& list, std::vector<int>& serials)
{
    for (const LayoutNode& node : list) {
        if (isAnimated(node.serial)) serials.push_back(node.serial);
        collectAnimated(node.children, serials);
    }
}

// A position track on every animated node, a scale track on every other one, an alpha
// track on every third, over kTimelineFrames frames in the range "move".
std::string timeline2(const std::vector<int>& animated)
{
    const std::string end = std::to_string(kTimelineFrames);
    const std::string mid = std::to_string(kTimelineFrames / 2);
    std::string out = "\"Animation\":{\"Duration\":" + end + ",\"Speed\":1.0,\"Timelines\":[";
    bool first = true;
    auto track = [&](int serial, const char* property, const std::string& frames) {
        if (!first) out += ",";
        first = false;
        out += "{\"ActionTag\":" + std::to_string(actionTagOf(serial)) + ",\"Property\":\"" +
               property + "\",\"Frames\":[" + frames + "]}";
    };
    for (size_t i = 0; i < animated.size(); ++i) {
        const int s = animated[i];
        const std::string x = num(placeX(s));
        const std::string y = num(placeY(s));
        track(s, "Position",
              "{\"FrameIndex\":0,\"X\":" + x + ",\"Y\":" + y + "},{\"FrameIndex\":" + mid +
                  ",\"X\":" + x + ",\"Y\":" + num(placeY(s) + 40.0f) + "},{\"FrameIndex\":" + end +
                  ",\"X\":" + num(placeX(s) + 60.0f) + ",\"Y\":" + y + "}");
        if (i % 2 == 0)
            track(s, "Scale",
                  "{\"FrameIndex\":0,\"X\":1,\"Y\":1},{\"FrameIndex\":" + end +
                      ",\"X\":2,\"Y\":0.5}");
        if (i % 3 == 0)
            track(s, "Alpha",
                  "{\"FrameIndex\":0,\"Value\":255},{\"FrameIndex\":" + end + ",\"Value\":64}");
    }
    out += "]},\"AnimationList\":[{\"Name\":\"move\",\"StartIndex\":0,\"EndIndex\":" + end + "}]";
    return out;
}

std::string layout2(const std::vector<LayoutNode>& nodes)
{
    std::string out = "{\"Content\":{\"Content\":{\"ObjectData\":{\"ctype\":\"GameNodeObjectData\","
                      "\"Name\":\"Scene\",\"Size\":{\"X\":768,\"Y\":1363},\"Children\":[";
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i) out += ",";
        appendNode2(out, nodes[i]);
    }
    std::vector<int> animated;
    collectAnimated(nodes, animated);
    out += "]}," + timeline2(animated) + "}}}";
    return out;
}

// ---- version 1 ----
std::string pathRef1(const char* key, const std::string& path)
{
    return std::string(",\"") + key + "\":{\"path\":\"" + path + "\"}";
}

void appendNode1(std::string& out, const LayoutNode& node)
{
    const int s = node.serial;
    const char* classname = "ImageView";
    std::string options;
    switch (node.kind) {
    case NodeKind::Panel:
        classname = "Panel";
        options = ",\"width\":200,\"height\":150";
        break;
    case NodeKind::Sprite:
        classname = "ImageView";
        options = ",\"rotation\":15,\"scaleX\":1.5,\"scaleY\":1.5" +
                  pathRef1("fileNameData", pictureName(s % kPictureCount));
        break;
    case NodeKind::Button:
        classname = "Button";
        options = ",\"text\":\"Go\",\"fontName\":\"" + std::string(kTitleFont) +
                  "\",\"fontSize\":20" + pathRef1("normalData", pictureName(s % kPictureCount)) +
                  pathRef1("pressedData", pictureName((s + 1) % kPictureCount));
        break;
    case NodeKind::Label:
        classname = "Label";
        options = ",\"fontSize\":24,\"text\":\"Label " + std::to_string(s) +
                  "\",\"colorR\":20,\"colorG\":40,\"colorB\":200";
        break;
    }
    out += std::string("{\"classname\":\"") + classname + "\",\"options\":{\"classname\":\"" +
           classname + "\",\"name\":\"" + nodeName(s) + "\",\"tag\":" + std::to_string(s) +
           ",\"x\":" + num(placeX(s)) + ",\"y\":" + num(placeY(s)) + options + "}";
    if (!node.children.empty()) {
        out += ",\"children\":[";
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i) out += ",";
            appendNode1(out, node.children[i]);
        }
        out += "]";
    }
    out += "}";
}

// The same moves as the version-2 timeline, one track per animated node.
std::string animation1(const std::vector<int>& animated)
{
    std::string out = "\"animation\":{\"actionlist\":[{\"name\":\"move\",\"unittime\":" +
                      std::to_string(kFrameSec) + ",\"actionnodelist\":[";
    for (size_t i = 0; i < animated.size(); ++i) {
        const int s = animated[i];
        if (i) out += ",";
        out += "{\"name\":\"" + nodeName(s) + "\",\"ActionTag\":" + std::to_string(actionTagOf(s)) +
               ",\"actionframelist\":[{\"frameid\":0,\"positionx\":" + num(placeX(s)) +
               ",\"positiony\":" + num(placeY(s)) +
               "},{\"frameid\":" + std::to_string(kTimelineFrames / 2) +
               ",\"positionx\":" + num(placeX(s)) + ",\"positiony\":" + num(placeY(s) + 40.0f) +
               ",\"scalex\":1.5,\"scaley\":0.8},"
               "{\"frameid\":" +
               std::to_string(kTimelineFrames) + ",\"positionx\":" + num(placeX(s) + 60.0f) +
               ",\"positiony\":" + num(placeY(s)) + ",\"opacity\":64,\"tweenType\":1}]}";
    }
    out += "]}]}";
    return out;
}

std::string layout1(const std::vector<LayoutNode>& nodes)
{
    std::string out =
        "{\"widgetTree\":{\"classname\":\"Panel\",\"options\":{\"classname\":\"Panel\","
        "\"name\":\"root\",\"width\":768,\"height\":1363,\"anchorPointX\":0,"
        "\"anchorPointY\":0},\"children\":[";
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i) out += ",";
        appendNode1(out, nodes[i]);
    }
    std::vector<int> animated;
    collectAnimated(nodes, animated);
    out += "]}," + animation1(animated) + "}";
    return out;
}

enum class FileVersion { V1, V2 };

// Writes the layout of `count` nodes in that version (once per program and size); its name.
std::string layoutFile(FileVersion version, int count)
{
    int serial = 0;
    const std::vector<LayoutNode> nodes = buildNodes(serial, count, 0);
    switch (version) {
    case FileVersion::V1: {
        const std::string name = "json/v1_" + std::to_string(count) + ".json";
        BenchEngine::get().writeText(name, layout1(nodes));
        return name;
    }
    case FileVersion::V2: {
        const std::string name = "json/v2_" + std::to_string(count) + ".json";
        BenchEngine::get().writeText(name, layout2(nodes));
        return name;
    }
    }
    return std::string();
}

// The first load of the file (pictures into the texture cache), checked; null after
// SkipWithError when the loader refused the file or lost nodes.
KTLayerJson* warmUp(benchmark::State& state, BenchEngine& bench, const std::string& file, int count)
{
    if (!bench.hasGL()) {
        state.SkipWithError("no OpenGL ES 2");
        return nullptr;
    }
    (void)bench.takeLog();
    KTLayerJson* page = KTLayerJson::create(file);
    if (!page) {
        std::string line;
        (void)bench.takeLog(&line);
        state.SkipWithError(("the layout did not load: " + line).c_str());
        return nullptr;
    }
    if (page->getSubNodeCount() != count) {
        state.SkipWithError("the layout lost nodes");
        return nullptr;
    }
    return page;
}

// Diagnostic lines per iteration and the first of them as the label, only when there were
// any, so a benchmark that measures a failing path says so.
void reportLog(benchmark::State& state, BenchEngine& bench)
{
    std::string firstLine;
    const int lines = bench.takeLog(&firstLine);
    if (lines == 0) return;
    state.counters["logLines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
    state.SetLabel(firstLine);
}

// ---------------------------------------------------------------------------------------
void runLoad(benchmark::State& state, FileVersion version)
{
    BenchEngine& bench = BenchEngine::get();
    const int count = static_cast<int>(state.range(0));
    const std::string file = layoutFile(version, count);
    if (!warmUp(state, bench, file, count)) return;
    engine::AutoreleasePool* pool = engine::AutoreleasePool::getInstance();
    pool->clear();
    (void)bench.takeLog();

    for (auto _ : state) {
        KTLayerJson* page = KTLayerJson::create(file);
        benchmark::DoNotOptimize(page);
        // The page goes away outside the timing: loading is what is measured.
        state.PauseTiming();
        pool->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    reportLog(state, bench);
}

// Each iteration starts the "move" animation (its play stops the one before) and runs
// kFramesPerPlay frames of it, the page on stage.
void runPlay(benchmark::State& state, FileVersion version)
{
    BenchEngine& bench = BenchEngine::get();
    const int count = static_cast<int>(state.range(0));
    const std::string file = layoutFile(version, count);
    KTLayerJson* page = warmUp(state, bench, file, count);
    if (!page) return;
    bench.getScene()->addChild(page);
    bench.stepFrame();

    // One play untimed, to see node 1 (the first the timeline animates) move.
    engine::Node* mover = page->getSubNode(nodeName(1));
    const engine::Vec2 start = mover ? mover->getPosition() : engine::Vec2();
    (void)page->playAnimation("move", true, false, nullptr, nullptr);
    for (int frame = 0; frame < kFramesPerPlay; ++frame)
        bench.stepFrame();
    if (!mover || mover->getPosition() == start) {
        state.SkipWithError("the animation did not move its nodes");
        page->removeFromParent();
        return;
    }
    (void)bench.takeLog();

    for (auto _ : state) {
        (void)page->playAnimation("move", true, false, nullptr, nullptr);
        for (int frame = 0; frame < kFramesPerPlay; ++frame)
            bench.stepFrame();
    }
    reportLog(state, bench);
    page->stopAllAnimation();
    page->removeFromParent();
    engine::AutoreleasePool::getInstance()->clear();
}

// The baseline of the plays: kFramesPerPlay frames of the page on stage, nothing playing.
void runIdleFrames(benchmark::State& state)
{
    BenchEngine& bench = BenchEngine::get();
    const int count = static_cast<int>(state.range(0));
    KTLayerJson* page = warmUp(state, bench, layoutFile(FileVersion::V2, count), count);
    if (!page) return;
    bench.getScene()->addChild(page);
    bench.stepFrame();
    (void)bench.takeLog();

    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerPlay; ++frame)
            bench.stepFrame();
    }
    reportLog(state, bench);
    page->removeFromParent();
    engine::AutoreleasePool::getInstance()->clear();
}

void BM_LoadLayout2x(benchmark::State& state)
{
    runLoad(state, FileVersion::V2);
}
void BM_LoadLayout1x(benchmark::State& state)
{
    runLoad(state, FileVersion::V1);
}
void BM_PlayTimeline2x(benchmark::State& state)
{
    runPlay(state, FileVersion::V2);
}
void BM_PlayAnimation1x(benchmark::State& state)
{
    runPlay(state, FileVersion::V1);
}
void BM_IdleFrames2x(benchmark::State& state)
{
    runIdleFrames(state);
}

BENCHMARK(BM_LoadLayout2x)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLayout1x)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayTimeline2x)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayAnimation1x)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrames2x)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
