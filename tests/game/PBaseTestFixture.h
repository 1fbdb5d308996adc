#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/CommonSound.h"
#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTBase.h"
#include "game/GameFlags.h"
#include "game/PBase.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"
#include "widgets/QNToolbar.h"

namespace pbase_test {

// A page of the given number with nothing but what the page base gives it. It counts the
// resets the popup menu asks for.
template <int N> class NumberedPage : public PBase {
public:
    static engine::Scene* createScene(void* data) { return createPageScene<NumberedPage<N>>(data); }
    [[nodiscard]] GameNumber getGameNumber() const override { return static_cast<GameNumber>(N); }
    void resetGame() override { ++m_resetCount; }
    [[nodiscard]] int getResetCount() const { return m_resetCount; }

protected:
    friend class PBase;
    NumberedPage() = default;

private:
    int m_resetCount = 0;
};

// A page change the flow asked for: the number built and the page data handed over.
struct BuiltPage {
    int number = 0;
    int data = 0;
};

// The game environment on a small phone-shaped frame with the build's content root, fresh
// run state, and page changes that fade straight to the next page. Every page number is
// taken over by a recorder that notes what was built and shows an empty scene, so a test
// sees exactly which page the flow asked for.
class PBaseFixture : public ::testing::Test {
protected:
    static constexpr int kPhoneWidth = 96; // 9:16, the phone's shape, cheap to draw
    static constexpr int kPhoneHeight = 170;

    void SetUp() override { startStage(kPhoneWidth, kPhoneHeight); }

    void TearDown() override { stopStage(); }

    // A new stage of that frame size (the previous one goes first).
    void startStage(int width, int height)
    {
        stopStage();
        m_stage = m_game.start(width, height);
        m_java = m_game.java();
        KTUtils::start();

        engine::Director* director = engine::Director::getInstance();
        TO_SCALE_WIDTH = director->getVisibleSize().width / engine::Director::kDefaultDesignWidth;
        TO_SCALE_HEIGHT =
            director->getVisibleSize().height / engine::Director::kDefaultDesignHeight;

        PBase::resetRunState();
        g_flagScene = 0;
        forgetChosenFriend();
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        m_built.clear();
        for (int number = 1; number <= 11; ++number)
            recordPage(number);
        m_stage->runScene();
    }

    void stopStage()
    {
        if (!m_game.isStarted()) return;
        m_game.stop([this] { m_recorders.clear(); });
        m_stage = nullptr;
        m_java = nullptr;
        TO_SCALE_WIDTH = 1.0f;
        TO_SCALE_HEIGHT = 1.0f;
        PBase::resetRunState();
    }

    void recordPage(int number)
    {
        auto create = [this, number](void* data) -> engine::Scene* {
            m_built.push_back({number, PBase::numberFromData(data)});
            return engine::Scene::create();
        };
        m_recorders.push_back(std::make_unique<PLoader::ScopedOverride>(
            static_cast<GameNumber>(number), create, nullptr));
    }

    // Builds page N with `data` in a scene, runs it and lets it enter the stage.
    template <int N> NumberedPage<N>* showPage(int data = 0)
    {
        engine::Scene* scene = NumberedPage<N>::createScene(PBase::dataFromNumber(data));
        if (!scene || scene->getChildren().empty()) return nullptr;
        auto* page = dynamic_cast<NumberedPage<N>*>(scene->getChildren().front());
        m_stage->runScene(scene);
        // Past the fade-free replacement: the page has finished entering.
        m_stage->stepFrame();
        return page;
    }

    // Page N built and initialised, not on stage (autoreleased: use it within the frame).
    template <int N> NumberedPage<N>* buildPage(int data = 0)
    {
        engine::Scene* scene = NumberedPage<N>::createScene(PBase::dataFromNumber(data));
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<NumberedPage<N>*>(scene->getChildren().front());
    }

    // The world position of a node's centre.
    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    // Clicks a framework node as a finger would, without the touch machinery (for nodes the
    // test reaches directly).
    static void click(engine::Node* node)
    {
        KTBase* base = convertToKTBase(node);
        ASSERT_NE(base, nullptr);
        base->doEventClick(node, nullptr);
    }

    [[nodiscard]] size_t advertRequests() const
    {
        return m_java->countRequests(JavaAction::kChartboost);
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr; // owned by m_game
    JavaSideStandIn* m_java = nullptr;  // owned by m_game
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_recorders;
    std::vector<BuiltPage> m_built;
};

} // namespace pbase_test
