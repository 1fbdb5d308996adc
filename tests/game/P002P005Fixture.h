#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CommonSound.h"
#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/P005.h"
#include "game/PBase.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"
#include "widgets/QNToolbar.h"

namespace story_test {

// A page the story and choice pages went on to, as its stand-in saw it.
struct NextPage {
    int number = 0;
    int data = 0;
};

// The story and choice pages in the game environment on a small headless stage with the
// real content root, fresh run state, and stand-ins for the pages they go on to (3, 6, 7),
// built at once (fade loading) and recorded.
class StoryPagesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(m_frameWidth, m_frameHeight);
        m_java = m_game.java();
        KTUtils::start(); // as at launch: the page base's banner requires it
        PBase::resetRunState();
        P005::s_isFirstRunInGame = true;
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        for (GameNumber number : {GameNumber::Spa, GameNumber::DressMermaid, GameNumber::MagicRoom})
            standIn(number);
    }

    void TearDown() override
    {
        m_game.stop([this] {
            m_standIns.clear();
            PBase::resetRunState();
            P005::s_isFirstRunInGame = true;
        });
        m_stage = nullptr;
        m_java = nullptr;
    }

    // Runs a page's scene; false when the page could not be built.
    [[nodiscard]] bool runPage(engine::Scene* scene)
    {
        if (!scene) return false;
        m_stage->runScene(scene);
        return true;
    }

    // A tap in the middle of `node`'s own rectangle (world coordinates).
    void tapNode(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        m_stage->tap(
            node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
    }

    // The stored flags as read back from the store file (what a restart would see).
    [[nodiscard]] static bool storedFlag(const std::string& key, bool fallback)
    {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->setFilePath(store->getFilePath());
        return store->getBoolForKey(key, fallback);
    }

    static void storeFlag(const std::string& key, bool value)
    {
        engine::UserDefault::getInstance()->setBoolForKey(key, value);
    }

    [[nodiscard]] const std::vector<NextPage>& nextPages() const { return m_nextPages; }

    // A phone's shape by default; a test class may set another before SetUp.
    int m_frameWidth = 96;
    int m_frameHeight = 170;
    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr; // owned by m_game
    JavaSideStandIn* m_java = nullptr;  // owned by m_game

private:
    void standIn(GameNumber number)
    {
        const int page = toInt(number);
        m_standIns.push_back(std::make_unique<PLoader::ScopedOverride>(
            number,
            [this, page](void* data) {
                m_nextPages.push_back({page, PBase::numberFromData(data)});
                return engine::Scene::create();
            },
            PLoader::AsyncLoadFunction()));
    }

    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_standIns;
    std::vector<NextPage> m_nextPages;
};

} // namespace story_test
