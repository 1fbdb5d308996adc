#include <functional>
#include <string>

#include "engine/3d/Camera.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "framework/effects/DrawNode3D.h"
#include "framework/effects/KTSprite3D.h"
#include "framework/effects/KTSpriteShader.h"
#include "framework/effects/KTSpriteShaderGray.h"
#include "game/EffectsTestPage.h"
#include "game/TestGameMenu.h"
#include "tests/game/PBaseTestFixture.h"
#include "widgets/QNModalDialog.h"

namespace pbase_test {
namespace {

using EffectsDebugPage = PBaseFixture;

void forEachNode(engine::Node* node, const std::function<void(engine::Node*)>& visit)
{
    visit(node);
    for (engine::Node* child : node->getChildren())
        forEachNode(child, visit);
}

// The debug menu's "Effects" entry goes to the effects page.
TEST_F(EffectsDebugPage, TheDebugMenuEntryGoesToThePage)
{
    recordPage(EffectsTestPage::kPageNumber);
    TestGameMenu::show();
    m_stage->stepSeconds(1.0f);
    engine::MenuItemLabel* effects = nullptr;
    forEachNode(engine::Director::getInstance()->getRunningScene(), [&effects](engine::Node* node) {
        auto* label = dynamic_cast<engine::MenuItemLabel*>(node);
        if (label && label->getString() == "Effects") effects = label;
    });
    ASSERT_NE(effects, nullptr);
    m_built.clear();
    effects->activate();
    ASSERT_EQ(m_built.size(), 1u);
    EXPECT_EQ(m_built[0].number, EffectsTestPage::kPageNumber);
}

// Every effect sprite is made (its program compiled), and the figure waves with its outline,
// which a tap switches.
TEST_F(EffectsDebugPage, ThePageShowsEveryEffectAndTheWavingFigure)
{
    engine::Scene* page = EffectsTestPage::createScene(nullptr);
    ASSERT_NE(page, nullptr);
    m_stage->runScene(page);
    m_stage->stepFrame();
    int shaders = 0;
    int grey = 0;
    KTSprite3D* figure = nullptr;
    forEachNode(page, [&](engine::Node* node) {
        if (dynamic_cast<KTSpriteShader*>(node)) ++shaders;
        if (dynamic_cast<KTSpriteShaderGray*>(node)) ++grey;
        if (auto* found = dynamic_cast<KTSprite3D*>(node)) figure = found;
    });
    EXPECT_EQ(shaders, 11); // the mask blends, colour HSL, the blurs and the mosaic
    EXPECT_EQ(grey, 1);
    EXPECT_FALSE(m_stage->logContains("EffectsTestPage::addEffects"));
    ASSERT_NE(figure, nullptr);
    EXPECT_NE(page->getDefaultCamera(), nullptr);
    EXPECT_TRUE(figure->isDebugDrawEnabled());
    EXPECT_EQ(figure->getNumberOfRunningActions(), 1u);

    // Tap its body (x 384, from y 150 up 2.2 x 87).
    m_stage->tap(engine::Vec2(384, 230));
    m_stage->stepFrame();
    EXPECT_FALSE(figure->isDebugDrawEnabled());
}

} // namespace
} // namespace pbase_test
