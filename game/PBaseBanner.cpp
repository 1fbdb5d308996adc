#include "game/PBase.h"

#include "bridge/KTUtils.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Color.h"
#include "engine/scene/LayerColor.h"

namespace {

constexpr const char* kRefreshKey = "PBase::refreshAdBar";
constexpr int kTagSlide = 8101;       // the strip's and the control layer's slide
constexpr float kHiddenGap = 5.0f;    // the hidden strip waits this far above the screen
constexpr float kControlsGap = 10.0f; // the controls keep this far below the shown strip
constexpr char kBannerType = '5';

// Moves `node` to `position` over `seconds`, at once with 0; replaces a slide under way.
void slide(engine::Node* node, const engine::Vec2& position, float seconds)
{
    node->stopActionByTag(kTagSlide);
    if (seconds <= 0.0f) {
        node->setPosition(position);
        return;
    }
    engine::Action* move = engine::MoveTo::create(seconds, position);
    if (!move) return;
    move->setTag(kTagSlide);
    node->runAction(move);
}

} // namespace

// The black strip that keeps the banner's place free at the top of the screen:
//   banner visible   the strip slides down into the screen, the controls below it
//   banner gone      the strip slides back above the screen, the controls home
// It follows the banner every 0.2 s for as long as the page lives.
void PBase::initAdsBanner()
{
    if (m_adBar) return;
    m_adBannerHeight = KTUtils::getAdsSize(kBannerType).height;
    const float visibleTop = m_visibleRect.getMaxY();
    auto* bar = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, m_winSize.width,
                                           m_adBannerHeight);
    if (!bar) return;
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    bar->setPosition(engine::Vec2(0.0f, visibleTop + m_adBannerHeight + kHiddenGap));
    addChild(bar, kZAdBar);
    m_adBar = bar;
    refreshAdBar(true);
    schedule([this](float) { refreshAdBar(false); }, kAdBarRefreshSec, kRefreshKey);
}

float PBase::getControlsDropUnderBanner() const
{
    return m_adBar ? m_adBannerHeight + kControlsGap : 0.0f;
}

void PBase::refreshAdBar(bool first)
{
    if (!m_adBar) return;
    const float seconds = first ? 0.0f : kAdBarRefreshSec;
    const float visibleTop = m_visibleRect.getMaxY();
    const engine::Vec2 home = m_uiLayer->getSavedPosition();
    const bool bannerVisible = KTUtils::isAdsReallyVisible();
    if (bannerVisible && !m_adBarShown) {
        m_adBarShown = true;
        slide(m_adBar, engine::Vec2(0.0f, visibleTop), seconds);
        slide(m_uiLayer, home - engine::Vec2(0.0f, m_adBannerHeight + kControlsGap), seconds);
    } else if (!bannerVisible && m_adBarShown) {
        m_adBarShown = false;
        slide(m_adBar, engine::Vec2(0.0f, visibleTop + m_adBannerHeight + kHiddenGap), seconds);
        slide(m_uiLayer, home, seconds);
    }
}
