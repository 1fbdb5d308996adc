#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/P006.h"
#include "game/PBase.h"
#include "game/dressup/Outfit.h"
#include "tests/support/BlankPages.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace dressuptest {

// The mermaid dress-up page on a small headless phone with the build's content, a new
// game's outfit and fresh run state, and stand-ins for the pages it leads to. Unless a test
// asks otherwise, the first visit's menu glide has finished when it starts.
class DressupPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(96, 170);
        KTUtils::start();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        PBase::resetRunState();
        P006::resetRunFlags();
        clearRecord();
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        test::addBlankPages(m_standIns, {GameNumber::Makeup, GameNumber::ShowMermaid});
        if (!enterFirstVisitYourself()) {
            m_page = buildPage();
            ASSERT_NE(m_page, nullptr);
            m_stage->stepSeconds(1.5f); // the menu glides to its first page, the character zooms
        }
    }

    void TearDown() override
    {
        m_page = nullptr;
        m_game.stop([this] { m_standIns.clear(); });
        PBase::resetRunState();
        P006::resetRunFlags();
        clearRecord();
    }

    // A test that watches the first entry builds the page itself.
    [[nodiscard]] virtual bool enterFirstVisitYourself() const { return false; }

    static void clearRecord()
    {
        Outfit::clearMermaid();
        for (engine::Ref* layer : g_makeUpVector)
            layer->release();
        g_makeUpVector.clear();
        g_flagEye.clear();
    }

    P006* buildPage()
    {
        engine::Scene* scene = P006::createScene(nullptr);
        if (!scene || scene->getChildren().empty()) return nullptr;
        auto* page = dynamic_cast<P006*>(scene->getChildren().front());
        m_stage->runScene(scene);
        m_stage->stepFrame();
        return page;
    }

    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    // Turns the menu to `page` (from 0) as a finished swipe does.
    void showMenuPage(int page)
    {
        m_page->getMenuScroll()->showPage(page, false, false);
        m_stage->stepFrame();
    }

    // Taps the category button of `key` (its menu page must be showing).
    void pressCategory(const std::string& key)
    {
        KTSprite* button = m_page->getCategoryButton(key);
        ASSERT_NE(button, nullptr) << key;
        m_stage->tap(centreOf(button));
        m_stage->stepFrame();
    }

    // Taps thumbnail `number` (from 1) of the open strip of `type`.
    void tapThumb(int type, int number)
    {
        KTHScrollLayer* strip = m_page->getThumbStrip(type);
        ASSERT_NE(strip, nullptr) << type;
        KTScrollItem* item = strip->getItem(number - 1);
        ASSERT_NE(item, nullptr) << number;
        m_stage->tap(centreOf(item->getContentNode()));
        m_stage->stepFrame();
    }

    // Past the one-second guards of buttons and thumbnails.
    void waitPastGuards() { m_stage->stepSeconds(1.1f); }

    [[nodiscard]] KTSprite* sprite(const char* name) const { return m_page->getModelSprite(name); }
    [[nodiscard]] bool shown(const char* name) const
    {
        KTSprite* node = sprite(name);
        return node && node->isVisible();
    }
    // The item number the sprite's picture ends in ("03" for ".../fishWaist03.png").
    [[nodiscard]] std::string pictureNumber(const char* name) const
    {
        KTSprite* node = sprite(name);
        if (!node) return "";
        const std::string& file = node->getSpriteFileName();
        return file.size() < 6 ? "" : file.substr(file.size() - 6, 2);
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    P006* m_page = nullptr;
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_standIns;
};

} // namespace dressuptest
