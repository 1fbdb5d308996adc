/*
 * Takes a plain snapshot of the page, offers it for mail, sharing or the album, and holds the hide
 * and restore steps the framed photo uses too. showSnapshot hides the controls, adds an optional
 * picture and a watermark, lets m_snapshotLayer capture, and takes both off again. After a success
 * the controls stay hidden until the close button leads to onSnapshotClosed; after a failure they
 * return at once and no advert is requested. m_framedSnapshot, set at the start of either kind,
 * tells requestAdvertAfterSnapshot which one is being closed.
 */
#include "game/PBase.h"

#include <string>

#include "app/AppGlobals.h"
#include "app/CommonTemplate.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTButton.h"
#include "game/Common.h"
#include "widgets/QNPopupMenu.h"
#include "widgets/QNSnapshotLayer.h"

namespace {

constexpr float kWatermarkInset = 20.0f; // from the visible right and bottom edges
constexpr float kFacebookScale = 0.8f;   // times TO_SCALE_HEIGHT
constexpr float kShareScale = 0.7f;      // times TO_SCALE_HEIGHT
constexpr const char* kAlbumName = "Mermaid";
// The program's public identifier on the social network, handed to the share dialog.
constexpr const char* kSocialAppId = "1532460713705642";

std::string commonValue(const char* key)
{
    const CommonTemplate* record = CommonTemplate::Tem(key);
    return record ? record->value : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------
void PBase::initSnapshot()
{
    // A page gets one layer, so a second call changes nothing. If creation fails the pointer stays
    // null, and showSnapshot then only logs and returns.
    if (m_snapshotLayer) return;
    QNSnapshotLayer* layer = QNSnapshotLayer::create(
        [this](engine::Node* node, KTTouchEvent* event) { onSnapshotClick(node, event); });
    if (!layer) return;
    const float facebookScale = TO_SCALE_HEIGHT * kFacebookScale;
    const float shareScale = TO_SCALE_HEIGHT * kShareScale;
    layer->addButton("button/snapshot/close.png", kTagSnapshotClose, 1.0f);
    layer->addButton("button/snapshot/facebook.png", kTagFacebook, facebookScale, 0.0f, 0.0f, "_",
                     "selected");
    layer->addButton("button/snapshot/email.png", kTagEmail, shareScale, 0.0f, 0.0f, "_",
                     "selected");
    layer->addButton("button/snapshot/photos.png", kTagPhotos, shareScale, 0.0f, 0.0f, "_",
                     "selected");
    addChild(layer, kZSnapshot);
    m_snapshotLayer = layer;
}

// ---------------------------------------------------------------------------------------------
void PBase::showSnapshot(const char* picture)
{
    if (!m_snapshotLayer) {
        engine::logDebug("PBase::showSnapshot", "the page has no snapshot layer");
        return;
    }
    m_framedSnapshot = false;
    onSnapshotBefore();
    Common::sound().play("Common:camera");

    engine::Sprite* shown = addSnapshotPicture(picture);
    // A given picture limits the capture to its own bounding box; otherwise an empty rect is
    // passed.
    const engine::Rect area = shown ? shown->getBoundingBox() : engine::Rect();

    engine::Sprite* watermark = engine::Sprite::create("appIcon.png");
    if (watermark) {
        watermark->setScale(TO_SCALE_HEIGHT);
        // Anchored at its bottom-right corner, the icon ends 20 units inside the edges: with the
        // visible right edge at 768 its own right edge is at 748.
        watermark->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
        watermark->setPosition(engine::Vec2(m_visibleRect.getMaxX() - kWatermarkInset,
                                            m_visibleRect.getMinY() + kWatermarkInset));
        addChild(watermark, kZSnapshot);
    }

    // A given picture shows at once; a capture of the page comes with the camera flash.
    m_snapshotLayer->snapShow(this, area, picture == nullptr, true);

    // Icon and picture are there for the capture only, so snapShow must have finished capturing
    // when it returns.
    if (watermark) watermark->removeFromParent();
    removeSnapshotPicture(shown);
    // A layer that is not visible after snapShow is taken as a failed capture.
    if (!m_snapshotLayer->isVisible()) restoreAfterFailedSnapshot();
    onSnapshotAfter();
}

// Returns null for a null or empty name and for a file that does not load; both snapshot kinds
// then capture the page itself.
engine::Sprite* PBase::addSnapshotPicture(const char* picture)
{
    if (!picture || !*picture) return nullptr;
    engine::Sprite* sprite = engine::Sprite::create(picture);
    if (!sprite) return nullptr; // the engine has logged which file
    const float width = sprite->getContentSize().width;
    // Fits the width and lets the height follow: a picture 1536 wide on a visible width of 768
    // gets scale 0.5. A zero width keeps the scale as it is, which avoids dividing by zero.
    if (width > 0.0f) sprite->setScale(m_visibleSize.width / width);
    sprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    sprite->setPosition(m_visibleOrigin);
    addChild(sprite, kZSnapshot);
    return sprite;
}

// Takes the picture off the page and its texture out of the cache, so that a large image does not
// stay in memory. The extra reference keeps the texture valid after the sprite has gone and is
// given back last. Null is accepted, as callers pass on whatever addSnapshotPicture returned.
void PBase::removeSnapshotPicture(engine::Sprite* sprite)
{
    if (!sprite) return;
    engine::Texture2D* texture = sprite->getTexture();
    if (texture) texture->retain();
    sprite->removeFromParent();
    if (texture) {
        engine::TextureCache::getInstance()->removeTexture(texture);
        texture->release();
    }
}

// ---------------------------------------------------------------------------------------------
void PBase::onSnapshotClick(engine::Node* node, KTTouchEvent*)
{
    if (!node) return;
    switch (node->getTag()) {
    case kTagEmail:
        Common::sound().play("Common:button");
        // Plain snapshots are saved with the jpg flag set; the framed photo's buttons pass false.
        mailScreenShot(true);
        return;
    case kTagFacebook:
        Common::sound().play("Common:button");
        shareScreenShot(true);
        return;
    case kTagPhotos:
        if (!KTUtils::canClick("photos", kThrottleMs)) return;
        Common::sound().play("Common:button");
        saveScreenShotToAlbum(true);
        return;
    case kTagSnapshotClose:
        Common::sound().play("Common:close");
        onSnapshotClosed();
        return;
    default:
        return;
    }
}

// The share mail: the mail text with the store link put in, then the saved picture as the
// attachment. A failed save sends the mail without one.
void PBase::mailScreenShot(bool jpg)
{
    std::string mail = commonValue("Google:EMAIL_SHARE");
    // The link goes in before the path is appended, so the replacement cannot touch the path.
    KTUtils::replaceAll(mail, "%s", commonValue("Google:THIS_APP_STORE_URL_LONG"));
    const std::string path = KTUtils::saveLastScreenShot(jpg, false);
    if (path.empty()) engine::logDebug("PBase::mailScreenShot", "no picture saved to attach");
    mail += path;
    KTUtils::callaction_void(JavaAction::kSendEMail, mail.c_str());
}

void PBase::shareScreenShot(bool jpg)
{
    const std::string path = KTUtils::saveLastScreenShot(jpg, false);
    // Unlike the mail, sharing has nothing to send without a picture and stops here.
    if (path.empty()) {
        engine::logDebug("PBase::shareScreenShot", "no picture saved to share");
        return;
    }
    KTUtils::sharePhoto(path.c_str(), "", kSocialAppId);
}

void PBase::saveScreenShotToAlbum(bool jpg)
{
    KTUtils::saveLastScreenShotToSystemAlbum(kAlbumName, jpg, false);
}

// ---------------------------------------------------------------------------------------------
void PBase::onSnapshotBefore()
{
    // A page may lack the menu or the strip, but m_uiLayer is used unchecked and must exist.
    if (m_popupMenu) m_popupMenu->setVisible(false);
    if (m_adBar) m_adBar->setVisible(false);
    m_uiLayer->setVisible(false);
    KTUtils::hideAds();
    // Runs after hideAds so that it sees the banner's new state; with true, strip and control
    // layer jump to their places instead of sliding while the capture is made.
    if (m_adBar) refreshAdBar(true);
}

// Does nothing here. Both snapshot kinds call it as their last step, after a success as well as
// after a failed capture.
void PBase::onSnapshotAfter() {}

void PBase::onSnapshotClosed()
{
    // Whatever onSnapshotBefore hides must be shown again here and in restoreAfterFailedSnapshot;
    // a new control has to be added in all three.
    if (m_popupMenu) m_popupMenu->setVisible(true);
    if (m_adBar) m_adBar->setVisible(true);
    m_uiLayer->setVisible(true);
    showGameAds();
    requestAdvertAfterSnapshot();
}

void PBase::restoreAfterFailedSnapshot()
{
    engine::logDebug("PBase::restoreAfterFailedSnapshot", "the capture failed");
    if (m_popupMenu) m_popupMenu->setVisible(true);
    if (m_adBar) m_adBar->setVisible(true);
    m_uiLayer->setVisible(true);
    showGameAds();
}

// Plain snapshots bring an advert every time; the framed photo only the first time in the
// run on each dress-up page.
void PBase::requestAdvertAfterSnapshot()
{
    // A framed photo starts as not due. The first one closed on the DressMermaid page finds its
    // flag set, clears it and becomes due; the second finds it false and brings nothing.
    // DressHuman has its own flag, so the two pages do not use up each other's turn.
    bool due = !m_framedSnapshot;
    if (m_framedSnapshot) {
        if (getGameNumber() == GameNumber::DressMermaid && s_isFramedAdvertDueMermaid) {
            s_isFramedAdvertDueMermaid = false;
            due = true;
        } else if (getGameNumber() == GameNumber::DressHuman && s_isFramedAdvertDueHuman) {
            s_isFramedAdvertDueHuman = false;
            due = true;
        }
    }
    if (due) KTUtils::showChartboost(1, false, false, 0);
}
