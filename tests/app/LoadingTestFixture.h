#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/CommonSound.h"
#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Color.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TemporaryContentRoot.h"
#include "tests/support/TestStage.h"

namespace loading_test {

// A page built by a test page's create function.
struct BuiltPage {
    int number = 0;
    void* data = nullptr;
    engine::Scene* scene = nullptr; // not retained; compare only
};

// The game environment on a headless stage (small frame) with a content root of the test's
// own holding the real loading layouts and a small picture for every picture they name; and
// the eleven page numbers taken over by test pages.
// A test page is a scene holding one node named "page<N>"; its preload does nothing unless
// the test sets one with setPreload.
class LoadingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(96, 170);
        m_java = m_game.java();
        (void)m_content.install("loading");
        m_root = m_content.path();
        std::error_code ignored;
        std::filesystem::create_directories(m_root / "json", ignored);
        copyLayout(Loading::kMermaidLayout);
        copyLayout(Loading::kPeopleLayout);

        test::GameTestEnvironment::resetLoading(Loading::kTypeScene);
        for (int number = 1; number <= 11; ++number)
            registerTestPage(number);
        m_stage->runScene();
    }

    void TearDown() override
    {
        m_game.stop([this] { m_pages.clear(); });
        m_stage = nullptr;
        m_java = nullptr;
        m_content.remove();
    }

    // ---- content ----
    // Copies a layout of the source content and writes an 8 x 8 picture for each it names.
    void copyLayout(const std::string& name)
    {
        const std::filesystem::path source =
            std::filesystem::path(KT_SOURCE_DIR) / "content" / name;
        std::ifstream in(source);
        ASSERT_TRUE(in) << source;
        std::stringstream text;
        text << in.rdbuf();
        writeFile(name, text.str());
        const std::string body = text.str();
        const std::regex picture("\"Path\"\\s*:\\s*\"([^\"]+\\.png)\"");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), picture);
             it != std::sregex_iterator(); ++it)
            writePicture((*it)[1].str());
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        (void)m_content.writeFile(name, text);
    }

    void writePicture(const std::string& name)
    {
        ASSERT_TRUE(m_content.writePicture(name, 8, 8, engine::Color4B(200, 200, 200, 200)))
            << name;
    }

    // A short silent MP3 under the relative name.
    void writeSound(const std::string& name)
    {
        ASSERT_FALSE(
            m_content.writeFile(name, audiotest::makeMp3(audiotest::Mp3Layout{})).empty());
    }

    // ---- test pages ----
    void registerTestPage(int number)
    {
        auto create = [this, number](void* data) -> engine::Scene* {
            engine::Scene* scene = engine::Scene::create();
            engine::Node* marker = engine::Node::create();
            marker->setName(pageName(number));
            scene->addChild(marker);
            m_built.push_back({number, data, scene});
            return scene;
        };
        auto preload = [this, number] {
            const auto found = m_preloads.find(number);
            if (found != m_preloads.end() && found->second) found->second();
        };
        m_pages.push_back(std::make_unique<PLoader::ScopedOverride>(static_cast<GameNumber>(number),
                                                                    create, preload));
    }

    void setPreload(int number, std::function<void()> preload)
    {
        m_preloads[number] = std::move(preload);
    }

    static std::string pageName(int number) { return "page" + std::to_string(number); }

    [[nodiscard]] int builtCount(int number) const
    {
        int count = 0;
        for (const BuiltPage& page : m_built)
            count += page.number == number ? 1 : 0;
        return count;
    }

    // ---- what is on stage ----
    [[nodiscard]] static engine::Scene* running()
    {
        return engine::Director::getInstance()->getRunningScene();
    }

    // The test page the running scene shows ("" during a fade or on a loading scene).
    [[nodiscard]] static std::string shownPage()
    {
        engine::Scene* scene = running();
        if (!scene || dynamic_cast<engine::TransitionFade*>(scene)) return "";
        for (engine::Node* child : scene->getChildren()) {
            if (child->getName().rfind("page", 0) == 0) return child->getName();
        }
        return "";
    }

    // The first loading layer among the running scene's children (or the fade's incoming
    // scene's), or null.
    [[nodiscard]] static Loading* loadingOnStage()
    {
        engine::Scene* scene = running();
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene)) scene = fade->getInScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<Loading*>(child)) return layer;
        }
        return nullptr;
    }

    [[nodiscard]] static bool inFade()
    {
        return dynamic_cast<engine::TransitionFade*>(running()) != nullptr ||
               engine::Director::getInstance()->isInTransition();
    }

    // Steps frames until the loading layer on stage has started its work; its start time.
    int64_t stepUntilWorkStarts()
    {
        for (int frame = 0; frame < 600; ++frame) {
            Loading* layer = loadingOnStage();
            if (layer && layer->getStartTime() != 0 && !inFade()) return layer->getStartTime();
            m_stage->stepFrame();
        }
        ADD_FAILURE() << "the loading work never started";
        return 0;
    }

    // Steps until the program clock reads `ms`.
    void stepUntilClock(int64_t ms)
    {
        const int64_t now = KTUtils::millisecond();
        if (ms > now) m_stage->stepSeconds(static_cast<float>(ms - now) / 1000.0f);
    }

    test::GameTestEnvironment m_game;
    test::TemporaryContentRoot m_content;
    std::filesystem::path m_root; // the content root's folder
    test::TestStage* m_stage = nullptr;  // owned by m_game
    JavaSideStandIn* m_java = nullptr;   // owned by m_game
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_pages;
    std::map<int, std::function<void()>> m_preloads;
    std::vector<BuiltPage> m_built;
};

} // namespace loading_test
