// Feeds arbitrary bytes to the version-2 layout loader as a layout file, then plays what it
// built for a few frames. The engine runs headless once for the whole session; every input's
// nodes are released before the next input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <rapidjson/document.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTActionTimeline.h"
#include "framework/layout/KTLayerJson2x.h"
#include "fuzz/FuzzStage.h"

namespace {

// Written to disk for each input, passed to the loader as the document's name, and named again by
// the nested layout; the three must agree.
constexpr const char* kInputFile = "json/fuzz.json";

std::string g_root;

// The stream does not create directories, so the parents are made first. Truncating keeps the tail
// of a longer earlier input out of a shorter one. Errors are not reported: a stream that failed to
// open ignores the write.
void writeFile(const std::string& name, const void* data, size_t size)
{
    const std::filesystem::path path = std::filesystem::path(g_root) / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeText(const std::string& name, const std::string& text)
{
    writeFile(name, text.data(), text.size());
}

// A content root with a picture and a nested layout the inputs may name.
void makeContent()
{
    std::error_code error;
    // The process id keeps fuzz jobs running side by side out of each other's files.
    g_root = (std::filesystem::temp_directory_path(error) /
              ("kt-fuzz-layout-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(g_root, error);
    // g_root was constructed before this registration, so it is still alive when the handler runs
    // at exit.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    });
    engine::FileUtils::getInstance()->setContentRoot(g_root);

    std::vector<uint8_t> pixels(8 * 8 * 4, 180);
    const std::filesystem::path picture = std::filesystem::path(g_root) / "ui/p.png";
    std::filesystem::create_directories(picture.parent_path(), error);
    if (engine::Image* image = engine::Image::createWithRawData(8, 8, pixels.data()))
        (void)image->saveToFile(picture.string());
    // ActionTag 3 ties the position track to the sprite, and "go" spans its frames 0 to 20. The
    // "loop" node points back at the input, so an input naming json/nested.json forms a cycle:
    // fuzz.json, nested.json, fuzz.json.
    writeText("json/nested.json",
              R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData","Children":[)"
              R"({"ctype":"SpriteObjectData","Name":"n","ActionTag":3,"FileData":{"Path":"ui/p.png"}},)"
              R"({"ctype":"ProjectNodeObjectData","Name":"loop","FileData":{"Path":"json/fuzz.json"}}]},)"
              R"("Animation":{"Duration":20,"Speed":1,"Timelines":[{"ActionTag":3,"Property":"Position",)"
              R"("Frames":[{"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":20,"X":5,"Y":5}]}]},)"
              R"("AnimationList":[{"Name":"go","StartIndex":0,"EndIndex":20}]}}})");
}

void step(int frames)
{
    for (int i = 0; i < frames; ++i)
        fuzzstage::stepFrame();
}

} // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    makeContent();
    (void)fuzzstage::scene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is also on disk, so a project node may name the very file being loaded.
    writeFile(kInputFile, data, size);
    rapidjson::Document doc;
    doc.Parse(reinterpret_cast<const char*>(data), size);
    // Malformed JSON ends here, before any node is built.
    if (doc.HasParseError()) return 0;

    KTLayerJson2x* layout = KTLayerJson2x::createWithJson(doc, kInputFile);
    if (layout) {
        // In the running scene, so that the frames stepped below reach the layout.
        fuzzstage::scene()->addChild(layout);
        layout->playAllAnimation(false, false, nullptr, nullptr);
        if (KTActionTimeline* timeline = layout->getActionTimeline()) {
            std::vector<std::string> names;
            // Names are copied out first, so no iterator into the timeline's table is held while
            // the play calls run.
            for (const auto& range : timeline->getAnimationInfos()) names.push_back(range.first);
            for (const std::string& name : names) {
                (void)layout->getAnimationDuration(name);
                // No frame runs between these calls, so each one starts on top of whatever the
                // previous one left playing.
                layout->playAnimationOnly(name, false, true, nullptr, nullptr);
                layout->playAnimationFramesOnly(name, false, false, nullptr, nullptr);
                // A layout without sub-nodes skips the relative playback.
                if (engine::Node* first = layout->getSubNodeByIndex(0))
                    layout->playAnimationRelative(first, name, false, false, nullptr);
            }
        }
        // Three frames of 1/60 s move the manual clock by 0.05 s.
        step(3);
        layout->stopAllAnimation();
        layout->removeFromParentAndCleanup(true);
    }
    // Outside the branch, so objects autoreleased by a load that returned null are dropped as
    // well.
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
