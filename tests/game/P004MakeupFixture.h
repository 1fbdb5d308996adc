#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTVScrollLayer.h"
#include "game/GameFlags.h"
#include "game/P004.h"
#include "game/PBase.h"
#include "game/face/FaceModel.h"
#include "tests/support/BlankPages.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace makeuptest {

// Pixels of a render texture (or, with a colour test, those that pass it).
template <class Test>
int countPixels(engine::RenderTexture* texture, Test test)
{
    engine::Image* image = texture ? texture->newImage(true) : nullptr;
    if (!image) return -1;
    int count = 0;
    const size_t pixels = static_cast<size_t>(image->getWidth()) * image->getHeight();
    const unsigned char* data = image->getData();
    for (size_t i = 0; i < pixels; ++i)
        count += test(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]) ? 1 : 0;
    image->release();
    return count;
}

inline int paintedPixels(engine::RenderTexture* texture)
{
    return countPixels(texture, [](int, int, int, int a) { return a > 0; });
}

// The makeup page on a small headless phone with the build's content, fresh run state and
// stand-ins for the pages it leads to. The first visit's menu slide has finished when a
// test starts.
class MakeupPageFixture : public ::testing::Test {
protected:
    // The phone's frame; a fixture of another screen shape says so here.
    [[nodiscard]] virtual engine::Size frameSize() const { return {96.0f, 170.0f}; }

    void SetUp() override
    {
        const engine::Size frame = frameSize();
        m_stage = m_game.start(static_cast<int>(frame.width), static_cast<int>(frame.height));
        KTUtils::start();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        PBase::resetRunState();
        P004::resetRunFlags();
        clearMakeup();
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        test::addBlankPages(m_standIns, {GameNumber::Spa, GameNumber::Choise, GameNumber::DressMermaid});
        m_page = buildPage();
        ASSERT_NE(m_page, nullptr);
        m_stage->stepSeconds(1.2f); // the menu slides to its first page
    }

    void TearDown() override
    {
        m_page = nullptr;
        m_game.stop([this] { m_standIns.clear(); });
        PBase::resetRunState();
        P004::resetRunFlags();
        clearMakeup();
    }

    static void clearMakeup()
    {
        for (engine::Ref* layer : g_makeUpVector)
            layer->release();
        g_makeUpVector.clear();
        g_flagEye.clear();
        g_flagHair.clear();
    }

    P004* buildPage()
    {
        engine::Scene* scene = P004::createScene(nullptr);
        if (!scene || scene->getChildren().empty()) return nullptr;
        auto* page = dynamic_cast<P004*>(scene->getChildren().front());
        m_stage->runScene(scene);
        return page;
    }

    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    void showMenuPage(int page)
    {
        KTHScrollLayer* menu = m_page->getScrollLayer();
        const int shown = menu->getCurrentPage();
        menu->showPage(page, false, false);
        m_stage->stepSeconds(0.2f);
        if (m_page->getCurrentPage() != page) m_page->onScrollPageChange(page, shown);
    }

    // A finger picks `tool`, waits until it has lifted out of the menu, then moves its tip
    // through `points` (design units), 10 steps of 0.05 s between two points, and lifts unless told
    // not to.
    void paintWith(engine::Node* tool, const std::vector<engine::Vec2>& points, bool lift = true)
    {
        const engine::Vec2 from = centreOf(tool);
        m_stage->touchDown(from);
        m_stage->stepSeconds(0.45f);
        // The tool paints at its tip: the finger goes where the tip passes the points.
        engine::Vec2 tip = from;
        if (engine::Node* draw = m_page->getToolDrawPoint(tool))
            tip = draw->getParent()->convertToWorldSpace(draw->getPosition());
        const engine::Vec2 reach = tip - from;
        engine::Vec2 last = from;
        for (const engine::Vec2& target : points) {
            const engine::Vec2 point = target - reach;
            for (int i = 1; i <= 10; ++i) {
                m_stage->touchMove(last + (point - last) * (static_cast<float>(i) / 10.0f));
                m_stage->stepSeconds(0.05f);
            }
            last = point;
        }
        m_stage->stepSeconds(0.15f);
        if (lift) {
            m_stage->touchUp(last);
            m_stage->stepSeconds(0.5f);
        }
    }

    // Taps thumbnail `number` (from 1) of a shown list.
    void tapThumb(P004::ScrollThumbType type, int number)
    {
        KTVScrollLayer* list = m_page->getThumbList(type);
        ASSERT_NE(list, nullptr);
        KTScrollItem* item = list->getItem(number - 1);
        ASSERT_NE(item, nullptr);
        m_stage->tap(centreOf(item->getContentNode()));
        m_stage->stepSeconds(0.1f);
    }

    [[nodiscard]] KTSprite* tool(int page, const char* name) const
    {
        return m_page->getPageSprite(page, name);
    }

    [[nodiscard]] engine::RenderTexture* layer(RenderType type) const
    {
        return m_page->getFaceModel()->getRenderTexture(type);
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    P004* m_page = nullptr;
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_standIns;
};

} // namespace makeuptest
