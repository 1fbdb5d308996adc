#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "tests/support/TemporaryContentRoot.h"
#include "tests/support/TestStage.h"

namespace preload_test {

// Two-page atlas: "pageA.png" holds "red", "pageB.png" holds "green" (8 x 8 each). It opens
// with an empty line, as the exporter writes it.
constexpr const char* kTwoPageAtlas = "\n"
                                      "pageA.png\n"
                                      "size: 8, 8\n"
                                      "format: RGBA8888\n"
                                      "filter: Nearest,Nearest\n"
                                      "repeat: none\n"
                                      "red\n"
                                      "  rotate: false\n"
                                      "  xy: 0, 0\n"
                                      "  size: 8, 8\n"
                                      "  orig: 8, 8\n"
                                      "  offset: 0, 0\n"
                                      "  index: -1\n"
                                      "\n"
                                      "pageB.png\n"
                                      "size: 8, 8\n"
                                      "format: RGBA8888\n"
                                      "filter: Nearest,Nearest\n"
                                      "repeat: none\n"
                                      "green\n"
                                      "  rotate: false\n"
                                      "  xy: 0, 0\n"
                                      "  size: 8, 8\n"
                                      "  orig: 8, 8\n"
                                      "  offset: 0, 0\n"
                                      "  index: -1\n";

// One bone, two slots showing the two regions of the atlas above.
constexpr const char* kTwoPageSkeleton = R"({
"skeleton": { "width": 100, "height": 100 },
"bones": [ { "name": "root" } ],
"slots": [
  { "name": "a", "bone": "root", "attachment": "red" },
  { "name": "b", "bone": "root", "attachment": "green" }
],
"skins": { "default": {
  "a": { "red": { "width": 8, "height": 8 } },
  "b": { "green": { "width": 8, "height": 8 } }
} },
"animations": { "idle": { } }
})";

// A version-2 node object of `ctype` with extra members (a JSON fragment, may be empty).
inline std::string node2(const std::string& ctype, const std::string& members,
                         const std::string& children = "")
{
    std::string text = "{\"ctype\": \"" + ctype + "\"";
    if (!members.empty()) text += ", " + members;
    if (!children.empty()) text += ", \"Children\": [" + children + "]";
    return text + "}";
}

// A version-2 file reference member.
inline std::string fileRef(const std::string& key, const std::string& path)
{
    return "\"" + key + "\": {\"Type\": \"Normal\", \"Path\": \"" + path + "\"}";
}

// A whole version-2 document around the root node object (and optional timeline tracks).
inline std::string layout2(const std::string& rootChildren, const std::string& timelines = "")
{
    std::string content = "\"ObjectData\": " + node2("GameNodeObjectData", "\"Name\": \"Scene\"",
                                                      rootChildren);
    if (!timelines.empty())
        content += ", \"Animation\": {\"Duration\": 10, \"Timelines\": [" + timelines + "]}";
    return "{\"Content\": {\"Content\": {" + content + "}}}";
}

// A content root of the test's own (relative names resolve into it) and, for the preloader
// tests, a headless stage with listeners that record each notification's user data.
class PreloadFilesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogToStandardError(false);
        (void)m_content.install("preload");
        m_root = m_content.path();
    }

    void TearDown() override
    {
        engine::AutoreleasePool::getInstance()->clear(); // the pictures written without a stage
        m_content.remove();
        engine::setLogToStandardError(true);
    }

    // Writes `text` to a file under the content root; returns its full path.
    std::string writeFile(const std::string& name, const std::string& text) const
    {
        EXPECT_FALSE(m_content.writeFile(name, text).empty()) << name;
        return fullPath(name);
    }

    // A 4 x 4 picture of one colour under the content root; returns its full path.
    std::string writePicture(const std::string& name,
                             engine::Color4B color = engine::Color4B(255, 0, 0, 255)) const
    {
        EXPECT_TRUE(m_content.writePicture(name, 4, 4, color)) << name;
        return fullPath(name);
    }

    std::string fullPath(const std::string& name) const { return m_content.fullPath(name); }

    test::TemporaryContentRoot m_content;
    std::filesystem::path m_root; // the content root's folder
};

class PreloadStageFixture : public PreloadFilesFixture {
protected:
    void SetUp() override
    {
        PreloadFilesFixture::SetUp();
        m_stage = std::make_unique<test::TestStage>(108, 192);
        m_stage->runScene();
        // The tests count what the preloader put in the caches: start from empty ones, whatever
        // an earlier test left behind.
        engine::TextureCache::getInstance()->removeAllTextures();
        KTSkeletonDataCache::getInstance()->removeAllSkeletonData();
        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        events->addCustomEventListener(KTLayerJsonPreload::kStartNotification,
                                       [this](engine::EventCustom* event) {
                                           m_starts.push_back(event->getUserData());
                                       });
        events->addCustomEventListener(KTLayerJsonPreload::kCompleteNotification,
                                       [this](engine::EventCustom* event) {
                                           m_completes.push_back(event->getUserData());
                                       });
    }

    void TearDown() override
    {
        // Leave the process-wide preloader idle for the next test.
        runUntil([this] { return preload()->getTaskCount() == 0 && m_completes.size() >= m_starts.size(); });
        test::TestStage::closeWithTextures(m_stage);
        KTSkeletonDataCache::getInstance()->removeAllSkeletonData();
        PreloadFilesFixture::TearDown();
    }

    static KTLayerJsonPreload* preload() { return KTLayerJsonPreload::getInstance(); }

    // Steps frames until `done` holds, at most `maxFrames`. Before each frame the workers and
    // the texture loader are given time to finish what is queued (bounded waits), so the
    // outcome does not depend on thread timing.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            settle();
            m_stage->stepFrame();
        }
        return done();
    }

    // Lets the workers and the texture loader finish what they hold, without a frame.
    static void settle()
    {
        (void)preload()->waitForWorkers(5000);
        (void)engine::TextureCache::getInstance()->waitForLoader(5000);
        std::this_thread::yield();
    }

    // How many notifications carried `userData`.
    static int countOf(const std::vector<void*>& list, const void* userData)
    {
        int count = 0;
        for (void* entry : list) count += entry == userData ? 1 : 0;
        return count;
    }

    bool hasTexture(const std::string& name) const
    {
        return engine::TextureCache::getInstance()->getTextureForKey(fullPath(name)) != nullptr;
    }

    std::unique_ptr<test::TestStage> m_stage;
    std::vector<void*> m_starts;    // user data of each start notification, in order
    std::vector<void*> m_completes; // user data of each complete notification, in order
};

} // namespace preload_test
