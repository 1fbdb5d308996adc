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
#include "engine/scene/Scene.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/P007.h"
#include "game/PBase.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace magictest {

// The magic room on a small headless phone with the build's content and fresh run state; the
// human dress-up page it leads to is a stand-in that counts its visits. The room is built
// and run, and its recipe column has slid in when a test starts.
class MagicRoomFixture : public ::testing::Test {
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
        P007::s_prevMagicCombo = -1;
        g_flagMagicWater.clear();
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        m_standIns.push_back(std::make_unique<PLoader::ScopedOverride>(
            GameNumber::DressHuman,
            [this](void*) {
                ++m_humanPageVisits;
                return engine::Scene::create();
            },
            PLoader::AsyncLoadFunction()));
        openRoom();
    }

    void TearDown() override
    {
        m_page = nullptr;
        m_game.stop([this] { m_standIns.clear(); });
        PBase::resetRunState();
        P007::s_prevMagicCombo = -1;
        g_flagMagicWater.clear();
    }

    // A new room on the stage (a new visit), its column slid in.
    void openRoom()
    {
        engine::Scene* scene = P007::createScene(nullptr);
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(scene->getChildren().empty());
        m_page = dynamic_cast<P007*>(scene->getChildren().front());
        ASSERT_NE(m_page, nullptr);
        m_stage->runScene(scene);
        m_stage->stepSeconds(1.2f);
    }

    // The centre of a node on screen (design units).
    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    // A finger on the node's centre, moved to `to` in `moves` steps of 0.05 s, then lifted.
    void drag(engine::Node* node, const engine::Vec2& to, int moves = 10)
    {
        const engine::Vec2 from = centreOf(node);
        m_stage->touchDown(from);
        m_stage->stepSeconds(0.3f);
        for (int i = 1; i <= moves; ++i) {
            m_stage->touchMove(from + (to - from) * (static_cast<float>(i) / moves));
            m_stage->stepSeconds(0.05f);
        }
        m_stage->touchUp(to);
        m_stage->stepSeconds(0.05f);
    }

    // Where the finger goes so that the dragged node's lower-left corner covers the pot's
    // middle.
    engine::Vec2 overThePot(engine::Node* node) const
    {
        const engine::Size size = node->getContentSize();
        return centreOf(m_page->getLayoutNode("pot001")) +
               engine::Vec2(size.width / 2.0f - 20.0f, size.height / 2.0f - 20.0f);
    }

    [[nodiscard]] std::vector<std::string> recipeNames() const
    {
        std::vector<std::string> names;
        Common::sound().split(m_page->getIngredients(), ",", names);
        return names;
    }

    // The first flower (`kind` 'f') or potion ('p') the drawn recipe does not need.
    [[nodiscard]] std::string unneeded(char kind) const
    {
        const std::vector<std::string> names = recipeNames();
        const int count = kind == 'f' ? P007::kFlowerCount : P007::kPotionCount;
        for (int i = 1; i <= count; ++i) {
            const std::string name = std::string(1, kind) + std::to_string(i);
            if (std::find(names.begin(), names.end(), name) == names.end()) return name;
        }
        return "";
    }

    // Drags the named ingredient into the pot and waits until it is in.
    void addToPot(const std::string& name)
    {
        KTSprite* node = m_page->getIngredient(name);
        ASSERT_NE(node, nullptr) << name;
        drag(node, overThePot(node));
        m_stage->stepSeconds(3.5f);
    }

    // The three ingredients in, the fire step started and the wand arrived.
    void collectAll()
    {
        for (const std::string& name : recipeNames())
            addToPot(name);
        m_stage->stepSeconds(1.5f);
    }

    // Drags the wand so that its tip comes to the fire.
    void wandToFire()
    {
        KTSprite* wand = m_page->getWand();
        ASSERT_NE(wand, nullptr);
        const engine::Vec2 tip = m_page->getLayoutNode("mgWand")
                                     ->getChildByName("star_pos")
                                     ->convertToWorldSpace(engine::Vec2::ZERO);
        const engine::Vec2 fire =
            m_page->getLayoutNode("fire")->convertToWorldSpace(engine::Vec2::ZERO) +
            engine::Vec2(0.0f, 80.0f);
        // The wand first jumps to the finger plus (-50, 50).
        drag(wand, centreOf(wand) + (fire - tip) + engine::Vec2(50.0f, -50.0f));
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    P007* m_page = nullptr;
    int m_humanPageVisits = 0;
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_standIns;
};

} // namespace magictest
