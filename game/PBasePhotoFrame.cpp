#include "game/PBase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/AppGlobals.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"

namespace {

constexpr float kDesignWidth = 768.0f;
constexpr float kTallAreaHeight = 1363.0f;
constexpr float kAreaHeight = 1024.0f;
constexpr float kPhoneRatio = 0.5625f; // 9:16
constexpr float kTallRatioTolerance = 0.1f;
constexpr int kFrameCount = 3;
constexpr int kShiftedFrame = 3; // on normal screens its photo sits lower
constexpr float kShiftedFrameDrop = 50.0f;
// The photo shows only where the stencil's alpha is above this, so the half-transparent rim of the
// picture is cut off.
constexpr float kStencilAlphaThreshold = 0.95f;
constexpr float kBackdropSide = 10.0f;   // white square behind the photo ...
constexpr float kBackdropScale = 150.0f; // ... scaled to 1500 x 1500
constexpr float kFlashScale = 1000.0f;
constexpr const char* kFlashFile = "snapshotEffect.png";
constexpr const char* kAlbumName = "Mermaid";
constexpr const char* kFrameButtons[] = {"close", "email", "photos", "share"};

} // namespace

// ---------------------------------------------------------------------------------------------
bool PBase::isTallScreen() const
{
    // Without a height there is no ratio to take, and the page counts as a normal screen.
    if (m_visibleSize.height <= 0.0f) return false;
    // Ratios between 0.4625 and 0.6625 count as tall: 768 x 1365 gives about 0.563 and passes, 768
    // x 1024 gives 0.75 and does not.
    return std::fabs(m_visibleSize.width / m_visibleSize.height - kPhoneRatio) <
           kTallRatioTolerance;
}

engine::Rect PBase::getFramedCaptureArea() const
{
    const float height = isTallScreen() ? kTallAreaHeight : kAreaHeight;
    // Centres the area vertically in whole units: a tall screen 1365 high gives (1365 - 1363) / 2
    // = 1, a normal one 1024 high gives 0. If the visible part is lower than the area, the offset
    // is negative and the area reaches past both edges.
    const int offset = (static_cast<int>(m_visibleSize.height) - static_cast<int>(height)) / 2;
    return engine::Rect(m_visibleOrigin.x, m_visibleOrigin.y + static_cast<float>(offset),
                        kDesignWidth, height);
}

// A photo in one of the three frames, never the frame used last:
//   capture    the page over the capture area at screen resolution goes into the frame
//   screenshot the frame alone (without its buttons) becomes the picture the buttons share
//   flash      with a picture the frame shows at once; else the flash fades (0.25 s) and
//              the frame shows 0.3 s later
void PBase::showSnapshot2(const char* picture)
{
    // A photo that arrives while a frame is open (the AR camera's answer) takes its place:
    // the page knows one frame only, and a second one over it could never be closed.
    if (m_photoFrame) closePhotoFrame();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    m_framedSnapshot = true;
    onSnapshotBefore();

    const bool tall = isTallScreen();
    engine::Sprite* shown = addSnapshotPicture(picture);
    const engine::Rect area = shown ? shown->getBoundingBox() : getFramedCaptureArea();

    const int index = chooseFrameIndex();
    KTLayerJson* frame = createPhotoFrame(index, tall);
    if (!frame || !fillPhotoArea(frame, area, index, tall)) {
        if (frame) frame->removeFromParent();
        removeSnapshotPicture(shown);
        restoreAfterFailedSnapshot();
        onSnapshotAfter();
        return;
    }
    m_photoFrame = frame;
    captureFrame(frame);
    flashAndShowFrame(frame, shown != nullptr);
    removeSnapshotPicture(shown);
    onSnapshotAfter();
}

// Returns 1 to 3 and remembers it. A last index outside that range means no frame to avoid, so the
// first draw stands. After frame 3 the second draw gives 1 + (3 + 0) % 3 = 1 or 1 + (3 + 1) % 3 =
// 2, so 3 cannot come twice in a row.
int PBase::chooseFrameIndex()
{
    int index = 1 + KTUtils::randomInt(kFrameCount);
    if (m_lastFrameIndex >= 1 && m_lastFrameIndex <= kFrameCount) {
        // One of the other two, with equal chances.
        index = 1 + (m_lastFrameIndex + KTUtils::randomInt(kFrameCount - 1)) % kFrameCount;
    }
    m_lastFrameIndex = index;
    return index;
}

KTLayerJson* PBase::createPhotoFrame(int index, bool tall)
{
    const std::string file =
        KTUtils::createFileName(tall ? "json/bigPhotoFrame" : "json/photoFrame", index, 3, ".json");
    KTLayerJson* frame = KTLayerJson::create(file);
    if (!frame) return nullptr; // the loader has logged which file
    if (tall) frame->setScale(TO_SCALE_HEIGHT);
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    frame->setPosition(engine::Vec2(m_winSize.width / 2.0f, m_winSize.height / 2.0f));
    // The open frame takes every touch of the window.
    frame->setCustomizeTouchRect(engine::Rect(engine::Vec2::ZERO, m_winSize), false);
    frame->setTouchSwallowsTouches(true);
    frame->setOnClick([](engine::Node*, KTTouchEvent*) {});
    frame->noClickMoveEffect();
    for (const char* name : kFrameButtons) {
        KTBase* button = frame->getSubBase(name);
        if (!button) continue;
        button->setOnClick(
            [this](engine::Node* node, KTTouchEvent* event) { onPhotoFrameClick(node, event); });
    }
    if (engine::Node* close = frame->getSubNode("close")) close->setTag(kTagClose);
    addChild(frame, kZPhotoFrame);
    keepFrameButtonsOnScreen(frame);
    frame->setVisible(false);
    frame->setEnabled(false, true);
    return frame;
}

// The frames are drawn for the design's width. The phones taller than 16:9 by more than the
// tall-screen tolerance take the frame of the 4:3 shape, whose sides their screen cuts: a
// button the screen would cut is moved in just far enough to stand whole on it, so the close
// button is always there to leave the photo.
void PBase::keepFrameButtonsOnScreen(KTLayerJson* frame)
{
    const engine::Rect visible(m_visibleOrigin, m_visibleSize);
    for (const char* name : kFrameButtons) {
        engine::Node* button = frame->getSubNode(name);
        if (!button) continue;
        MUtils::moveInWorld(button, MUtils::shiftInto(KTUtils::calculateAABBInWorld(button), visible));
    }
}

// The photo area: a clipping node in place of the frame's "photoArea" picture, stencilled by
// that picture, holding a white backdrop and the capture of the page.
bool PBase::fillPhotoArea(KTLayerJson* frame, const engine::Rect& area, int index, bool tall)
{
    KTSprite* photoArea = frame->getSubSprite("photoArea");
    if (!photoArea) {
        engine::logDebug("PBase::fillPhotoArea", "no photoArea in " + frame->getJsonFileName());
        return false;
    }
    photoArea->setVisible(false);
    // The clipping node itself stays unscaled, so the picture's scale goes into the size: 300 x
    // 400 at scale 2 gives 600 x 800 with the centre at (300, 400).
    const engine::Size areaSize(photoArea->getContentSize().width * photoArea->getScaleX(),
                                photoArea->getContentSize().height * photoArea->getScaleY());
    const engine::Vec2 centre(areaSize.width / 2.0f, areaSize.height / 2.0f);

    // The stencil is a sprite of its own; a picture without a file name lends its texture instead.
    engine::Sprite* stencil = photoArea->getSpriteFileName().empty()
                                  ? engine::Sprite::createWithTexture(photoArea->getTexture())
                                  : engine::Sprite::create(photoArea->getSpriteFileName());
    auto* clip = stencil ? engine::ClippingNode::create(stencil) : nullptr;
    if (!clip) {
        engine::logDebug("PBase::fillPhotoArea", "no stencil for the photo area");
        return false;
    }
    stencil->setScale(photoArea->getScaleX(), photoArea->getScaleY());
    stencil->setPosition(centre);
    clip->setAlphaThreshold(kStencilAlphaThreshold);
    clip->setContentSize(areaSize);
    clip->setIgnoreAnchorPointForPosition(false);
    // Anchor, position, parent and z order are those of the hidden picture, so the photo lies
    // where the layout placed it.
    clip->setAnchorPoint(photoArea->getAnchorPoint());
    clip->setPosition(photoArea->getPosition());
    engine::Node* areaParent = photoArea->getParent();
    if (!areaParent) return false;
    areaParent->addChild(clip, photoArea->getLocalZOrder());

    // Gives white wherever the capture leaves the area uncovered, such as a gap above the lowered
    // photo of frame 3.
    auto* backdrop = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, kBackdropSide,
                                                kBackdropSide);
    if (backdrop) {
        backdrop->setIgnoreAnchorPointForPosition(false);
        backdrop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        backdrop->setScale(kBackdropScale);
        backdrop->setPosition(centre);
        clip->addChild(backdrop);
    }

    engine::Texture2D* capture = KTUtils::captureScreen(this, area, true);
    const engine::Size captureSize = capture ? capture->getContentSize() : engine::Size();
    // A null capture leaves the size at zero, so this test catches failed and empty captures alike
    // and guards the divisions below.
    if (captureSize.width <= 0.0f || captureSize.height <= 0.0f) {
        engine::logDebug("PBase::fillPhotoArea", "the page could not be captured");
        return false;
    }
    engine::Sprite* photo = engine::Sprite::createWithTexture(capture);
    if (!photo) return false;
    // The larger ratio fills the area and lets the excess be clipped: an 800 x 800 capture in a
    // 400 x 500 area takes max(0.5, 0.625) and becomes 500 x 500.
    photo->setScale(
        std::max(areaSize.width / captureSize.width, areaSize.height / captureSize.height));
    photo->setPosition(centre);
    if (!tall && index == kShiftedFrame) photo->setPositionY(centre.y - kShiftedFrameDrop);
    clip->addChild(photo);
    return true;
}

// The frame alone, without its buttons, becomes the last screenshot.
void PBase::captureFrame(KTLayerJson* frame)
{
    for (const char* name : kFrameButtons) {
        if (engine::Node* button = frame->getSubNode(name)) button->setVisible(false);
    }
    frame->setVisible(true);
    // A failure is only logged; the frame is still shown afterwards.
    if (!KTUtils::captureScreen(frame, engine::Rect(), true)) {
        engine::logDebug("PBase::captureFrame", "the frame could not be captured");
    }
    frame->setVisible(false);
    for (const char* name : kFrameButtons) {
        if (engine::Node* button = frame->getSubNode(name)) button->setVisible(true);
    }
}

// Shows the frame at once if a picture was given or the flash cannot be loaded. Otherwise it waits
// for the fade plus the delay, 0.55 s in all with the times named at showSnapshot2.
void PBase::flashAndShowFrame(KTLayerJson* frame, bool withPicture)
{
    auto showFrame = [frame] {
        frame->setVisible(true);
        frame->setEnabled(true, true);
    };
    engine::Sprite* flash = engine::Sprite::create(kFlashFile);
    if (flash) {
        flash->setPosition(engine::Vec2(m_winSize.width / 2.0f, m_winSize.height / 2.0f));
        flash->setScale(kFlashScale);
        addChild(flash, kZFlash);
    }
    Common::sound().play("Common:camera");
    if (withPicture || !flash) {
        if (flash) flash->removeFromParent();
        showFrame();
        return;
    }
    flash->runAction(engine::Sequence::create({
        engine::FadeOut::create(kFlashFadeSec),
        engine::RemoveSelf::create(),
    }));
    // Run on the frame, so the step goes with it.
    frame->runAction(engine::Sequence::create({
        engine::DelayTime::create(kFlashFadeSec + kFrameShowDelaySec),
        engine::CallFunc::create(showFrame),
    }));
}

// ---------------------------------------------------------------------------------------------
void PBase::onPhotoFrameClick(engine::Node* node, KTTouchEvent*)
{
    if (!node || !m_photoFrame) return;
    const char* key = m_photoFrame->getSubKeyByNode(node);
    const std::string name = key ? key : "";
    if (name == "close") {
        Common::sound().play("Common:close");
        onSnapshotClosed();
        closePhotoFrame();
    } else if (name == "email") {
        Common::sound().play("Common:button");
        mailScreenShot(false);
    } else if (name == "photos") {
        // A tap that canClick turns down is dropped without a sound.
        if (!KTUtils::canClick("photos", kThrottleMs)) return;
        Common::sound().play("Common:button");
        KTUtils::saveLastScreenShotToSystemAlbum(kAlbumName, false, false);
    } else if (name == "share") {
        Common::sound().play("Common:button");
        shareScreenShot(false);
    }
}

// Needs m_photoFrame to be set, which onPhotoFrameClick has checked. The call comes from the
// frame's own close button, so the frame is only disabled and hidden now and removes itself after
// a delay. With m_photoFrame cleared, a further click does nothing.
void PBase::closePhotoFrame()
{
    KTLayerJson* frame = m_photoFrame;
    m_photoFrame = nullptr;
    frame->setEnabled(false, true);
    frame->setVisible(false);
    frame->runAction(engine::Sequence::create({
        engine::DelayTime::create(kFrameRemoveDelaySec),
        engine::RemoveSelf::create(),
    }));
}
