#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/P003.h"
#include "game/PBase.h"
#include "game/face/FaceModel.h"
#include "tests/support/BlankPages.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace spatest {

// The spa page on a small headless phone with the build's content, fresh run state, and
// stand-ins for the pages it leads to. The page is built and run, and the first visit's
// menu slide has finished when a test starts.
class SpaPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(96, 170);
        KTUtils::start();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        PBase::resetRunState();
        P003::s_isFirstRun = true;
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        test::addBlankPages(m_standIns, {GameNumber::Story, GameNumber::Makeup});
        engine::Scene* scene = P003::createScene(nullptr);
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(scene->getChildren().empty());
        m_page = dynamic_cast<P003*>(scene->getChildren().front());
        ASSERT_NE(m_page, nullptr);
        m_stage->runScene(scene);
        m_stage->stepSeconds(1.2f); // the menu slides to its first page
    }

    void TearDown() override
    {
        m_page = nullptr;
        m_game.stop([this] { m_standIns.clear(); });
        PBase::resetRunState();
        P003::s_isFirstRun = true;
    }

    // The centre of a node on screen (design units).
    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    // Shows menu page `page` (0 to 8) as a finished scroll to it would.
    void showMenuPage(int page)
    {
        KTHScrollLayer* menu = m_page->getScrollLayer();
        menu->showPage(page, false, false);
        m_stage->stepSeconds(0.2f);
        if (menu->getCurrentPage() != page)
            m_page->onScrollPageChange(page, menu->getCurrentPage());
    }

    // A finger picks `tool`, waits `holdSec` (long enough for it to lift out of the menu by
    // itself), drags it to `to` in `moves` steps of 0.1 s each, and lifts.
    void dragTool(engine::Node* tool, const engine::Vec2& to, int moves = 20, bool lift = true,
                  float holdSec = 0.45f)
    {
        const engine::Vec2 from = centreOf(tool);
        m_stage->touchDown(from);
        if (holdSec > 0.0f) m_stage->stepSeconds(holdSec);
        for (int i = 1; i <= moves; ++i) {
            m_stage->touchMove(from + (to - from) * (static_cast<float>(i) / moves));
            m_stage->stepSeconds(0.1f);
        }
        if (lift) m_stage->touchUp(to);
        m_stage->stepSeconds(0.1f);
    }

    [[nodiscard]] KTSprite* tool(int page, const char* name) const
    {
        return m_page->getPageSprite(page, name);
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    P003* m_page = nullptr;
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_standIns;
};

} // namespace spatest
