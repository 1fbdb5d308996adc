#include "engine/scene/LayerColor.h"
#include "tests/game/PBaseTestFixture.h"

namespace pbase_test {
namespace {

class PBaseBanner : public PBaseFixture {};

// The strip follows the banner: shown, it slides into the top of the screen and pushes the
// controls down by its height and a gap; gone, both go back. Pages without a banner leave
// the strip above the screen.
TEST_F(PBaseBanner, StripAndControlsFollowTheBanner)
{
    struct Case {
        const char* name;
        int page;
        bool banner;
    };
    const Case cases[] = {{"spa page shows the banner", 3, true},
                          {"mermaid show has none", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PBase* page =
            c.page == 3 ? static_cast<PBase*>(showPage<3>()) : static_cast<PBase*>(showPage<9>());
        ASSERT_NE(page, nullptr);
        engine::LayerColor* bar = page->getAdBar();
        ASSERT_NE(bar, nullptr);
        const float top = engine::Director::getInstance()->getVisibleRect().getMaxY();
        const float height = bar->getContentSize().height;
        ASSERT_GT(height, 0.0f);

        m_stage->stepSeconds(0.5f); // a refresh and its slide
        EXPECT_EQ(page->isAdBarShown(), c.banner);
        if (c.banner) {
            EXPECT_NEAR(bar->getPosition().y, top, 0.01f);
            EXPECT_NEAR(page->getUiLayer()->getPosition().y, -(height + 10.0f), 0.01f);
        } else {
            EXPECT_NEAR(bar->getPosition().y, top + height + 5.0f, 0.01f);
            EXPECT_NEAR(page->getUiLayer()->getPosition().y, 0.0f, 0.01f);
        }

        // A snapshot hides the banner: strip and controls are home at once, for the capture.
        page->onSnapshotBefore();
        EXPECT_FALSE(page->isAdBarShown());
        EXPECT_NEAR(bar->getPosition().y, top + height + 5.0f, 0.01f);
        EXPECT_NEAR(page->getUiLayer()->getPosition().y, 0.0f, 0.01f);
        page->onSnapshotClosed();
    }
}

TEST_F(PBaseBanner, LeavingThePageHidesTheBanner)
{
    ASSERT_NE(showPage<3>(), nullptr);
    ASSERT_TRUE(m_java->isBannerShown());
    m_stage->runScene();
    EXPECT_FALSE(m_java->isBannerShown());
}

} // namespace
} // namespace pbase_test
