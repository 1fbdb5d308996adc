#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/P006.h"
#include "game/P009.h"
#include "game/P010.h"
#include "game/PBase.h"
#include "game/dressup/Outfit.h"
#include "game/show/ShowBase.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace showtest {

// A page change the show pages asked for: the page and its page data.
struct NextPage {
    int page = 0;
    int data = 0;
    bool operator==(const NextPage& other) const
    {
        return page == other.page && data == other.data;
    }
};

// The show pages on a small headless phone with the build's content, a new game's outfit,
// no friend, fresh run state, and stand-ins that record the pages they lead to.
class ShowPageFixture : public ::testing::Test {
protected:
    // The phone's frame; a fixture of another screen shape says so here.
    [[nodiscard]] virtual engine::Size frameSize() const { return {96.0f, 170.0f}; }

    void SetUp() override
    {
        const engine::Size frame = frameSize();
        m_stage = m_game.start(static_cast<int>(frame.width), static_cast<int>(frame.height));
        KTUtils::start();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        m_java = m_game.java();
        PBase::resetRunState();
        P006::resetRunFlags();
        ShowBase::resetRunFlags();
        clearRecord();
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        for (GameNumber number :
             {GameNumber::Choise, GameNumber::MagicRoom, GameNumber::ShowMermaid,
              GameNumber::ShowHuman, GameNumber::Menu, GameNumber::DressMermaid}) {
            standIn(number);
        }
    }

    void TearDown() override
    {
        m_game.stop([this] { m_standIns.clear(); });
        PBase::resetRunState();
        P006::resetRunFlags();
        ShowBase::resetRunFlags();
        clearRecord();
    }

    static void clearRecord()
    {
        Outfit::clearMermaid();
        for (std::string* value : {&g_flagShortDress, &g_flagLongDress, &g_flagShoes})
            value->clear();
        g_flagEye.clear();
        g_flagScene = 0;
        forgetChosenFriend();
    }

    // Builds page `Page` with the background `scene` and lets it enter the stage.
    template <class Page> Page* showPage(int scene = 0)
    {
        Page* page = PBase::createPage<Page>(PBase::dataFromNumber(scene));
        if (!page) return nullptr;
        engine::Scene* holder = PBase::createSceneWithPage(page);
        m_stage->runScene(holder);
        m_stage->stepFrame();
        return page;
    }

    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    void tapNode(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        m_stage->tap(centreOf(node));
        m_stage->stepFrame();
    }

    // The friend dialog's sub-node `name` ("friend2", "select_pos2", "confirm_pos2").
    static KTSprite* dialogNode(ShowBase* page, const std::string& name)
    {
        KTLayerJson* layout = page->getFriendDialogLayout();
        KTScrollLayer* scroll = layout ? layout->getSubScrollLayer("scroll") : nullptr;
        if (!scroll) return nullptr;
        for (KTScrollItem* item : scroll->getItems()) {
            engine::Node* node = item->getContentNode();
            if (node && node->getName() == name) return dynamic_cast<KTSprite*>(node);
        }
        return nullptr;
    }

    // Opens the friend dialog with its button and waits until it takes touches.
    void openFriendDialog(ShowBase* page)
    {
        page->showFriendDialog();
        m_stage->stepSeconds(2.0f);
    }

    // Lets a page change through the loading page run to its end.
    void finishPageChange() { m_stage->stepSeconds(3.0f); }

    [[nodiscard]] const std::vector<NextPage>& nextPages() const { return m_nextPages; }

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

} // namespace showtest
