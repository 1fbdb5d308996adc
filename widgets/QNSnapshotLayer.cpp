/*
 * Shows a captured texture in a framed layer, hides it again and passes button clicks to one
 * handler. The snapShow overloads end in show, which swaps the picture sprite, has layOut size and
 * place the parts from the texture's shape, and then turns the controls on, at once or through
 * playCameraEffect when the flash is over. setControlVisibleEnabled is the common switch for
 * touch, buttons, frame and picture. The row is placed only during a show, so a button added while
 * a picture is up stays disabled and unplaced by layOut until the next one.
 */
#include "widgets/QNSnapshotLayer.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "bridge/KTUtils.h"
#include "framework/touch/KTButton.h"
#include "widgets/QNToolbar.h"

#include <new>

namespace {

// Multiplies the flash picture's own size, so a small picture is enough: one 4 points wide is
// drawn 4000 wide.
constexpr float kFlashScale = 1000.0f;
constexpr float kFlashFadeSec = 0.25f;
constexpr float kFlashPauseSec = 0.3f;

// Width of a node as drawn in its parent.
float scaledWidth(const engine::Node* node)
{
    // The content size leaves out the node's own scale: a button 100 wide at scale 0.8 takes up 80
    // of the row.
    return node->getContentSize().width * node->getScaleX();
}

} // namespace

// ---------------------------------------------------------------------------------------
QNSnapshotLayer::QNSnapshotLayer() = default;

QNSnapshotLayer* QNSnapshotLayer::create(const KTTouchCallback& handler)
{
    auto* layer = new (std::nothrow) QNSnapshotLayer();
    if (layer && layer->initWithHandler(handler)) {
        // The caller gets a reference it does not own: it must add the layer to a parent or retain
        // it to keep it.
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool QNSnapshotLayer::initWithHandler(const KTTouchCallback& handler)
{
    if (!KTLayer::init()) return false;
    m_clickHandler = handler;

    // While shown the layer takes every touch on the window.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, win.width, win.height), false);
    setVisible(false);
    // Starts disabled, so that the window-wide touch area holds back nothing until a show turns it
    // on.
    setEnabled(false, false);

    // Without its picture the frame has size 0 and show does nothing.
    m_background = engine::Sprite::create(kBackgroundFile);
    if (!m_background) {
        engine::logDebug("QNSnapshotLayer::init", std::string("no picture ") + kBackgroundFile);
        // An empty sprite keeps m_background non-null, which show, layOut and
        // setControlVisibleEnabled rely on without testing it.
        m_background = engine::Sprite::create();
        if (!m_background) return false;
    }
    addChild(m_background, kZBackground);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Size frame = m_background->getContentSize();
    // Guards the divisions. The two factors stretch the frame to the visible size independently: a
    // 480 x 400 frame on a 960 x 640 screen gives 2.0 and 1.6.
    if (frame.width > 0.0f && frame.height > 0.0f) {
        m_scaleToWidth = visible.width / frame.width;
        m_scaleToHeight = visible.height / frame.height;
    }

    // The back key acts as the close button.
    QNToolbar* backKey = QNToolbar::createBackKey([this]() { hide(true); });
    // This toolbar has no buttons of its own, so a back key runs just the callback.
    if (backKey) addChild(backKey, -1);
    return true;
}

// ---------------------------------------------------------------------------------------
KTButton* QNSnapshotLayer::addButton(const std::string& file, int tag, float scale, float x,
                                     float y, const char* suffix, const char* selectedName,
                                     int priority)
{
    KTButton* button = KTButton::create(file);
    if (!button) {
        engine::logDebug("QNSnapshotLayer::addButton", "no picture " + file, tag);
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    // A selectedName without a suffix is ignored.
    if (suffix) button->setSelectedSpriteSuffix(suffix, selectedName, false);
    button->setTouchPriority(priority);
    button->setTouchSwallowsTouches(true);
    button->setOnClick(
        [this](engine::Node* node, KTTouchEvent* event) { onButtonClick(node, event); });
    // A pressed picture replaces the grey press look.
    if (suffix && selectedName) button->noClickMoveEffect();
    button->setEnabled(false, false);
    // The close button stays out of m_buttons: layOut puts it at the frame's corner, and the saved
    // visibility of the row does not apply to it.
    if (tag == QNToolbar::kTagSnapshotClose) {
        m_closeButton = button;
    } else {
        m_buttons.push_back(button);
        // Made after the first entering: shown with the others.
        if (!m_firstEnter) m_buttonsVisible.push_back(true);
    }
    // A position given here lasts until the next show, when layOut places the close button and the
    // row again.
    if (x != 0.0f || y != 0.0f) button->setPosition(engine::Vec2(x, y));
    addChild(button, kZButtons);
    return button;
}

// ---------------------------------------------------------------------------------------
void QNSnapshotLayer::snapShow(engine::Node* node, const engine::Rect& area, bool flash,
                               bool frameSize)
{
    // A null capture is turned away by show, which leaves the screen as it was.
    show(KTUtils::captureScreen(node, area, frameSize), flash);
}

void QNSnapshotLayer::snapShow(engine::Node* node, bool flash, bool frameSize)
{
    snapShow(node, engine::Rect(), flash, frameSize);
}

void QNSnapshotLayer::snapShow(const char* file, bool flash)
{
    show(KTUtils::captureScreenFromFile(file), flash);
}

void QNSnapshotLayer::show(engine::Texture2D* texture, bool flash)
{
    // Checked before anything changes, so a refused texture leaves the former picture in place.
    // layOut also divides by both sizes.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        engine::logDebug("QNSnapshotLayer::show", "no picture to show");
        return;
    }
    const engine::Size frame = m_background->getContentSize();
    if (frame.width <= 0.0f || frame.height <= 0.0f) {
        engine::logDebug("QNSnapshotLayer::show", "no frame picture");
        return;
    }
    engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
    if (!picture) return;
    // The old sprite goes only once the new one exists. Removing it drops the parent's reference,
    // so the pointer has to be replaced right after.
    if (m_snapshotSprite) m_snapshotSprite->removeFromParent();
    m_snapshotSprite = picture;
    addChild(m_snapshotSprite, kZPicture);

    layOut(engine::Size(static_cast<float>(texture->getPixelsWide()),
                        static_cast<float>(texture->getPixelsHigh())));

    // Needed in both cases: the flash is a child of this layer and would not be drawn while the
    // layer is invisible.
    setVisible(true);
    if (flash) {
        playCameraEffect();
    } else {
        setControlVisibleEnabled(true);
    }
}

// The frame follows the picture's shape; W x H is the window, V the visible size:
//   portrait   frame as wide as V, as high as the picture at that width minus 15;
//              picture 0.8 of V wide, centred across the frame's inner width
//   landscape  frame as high as V, as wide as the picture at that height minus 20;
//              picture 0.775 of V high, 0.4 of the spare height from the frame's top
// The row of buttons sits halfway between the picture's bottom and the frame's.
void QNSnapshotLayer::layOut(const engine::Size& textureSize)
{
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float tw = textureSize.width;
    const float th = textureSize.height;
    const float bw = m_background->getContentSize().width;
    const float bh = m_background->getContentSize().height;
    const bool portrait = win.height > win.width;

    // Frame.
    float frameScaleX = m_scaleToWidth;
    float frameScaleY = m_scaleToHeight;
    if (portrait) {
        // With V 640 wide, a 320 x 480 frame and a 640 x 960 texture, the frame becomes 640 wide
        // and 640 * 960 / 640 - 15 = 945 high, so frameScaleY is 945 / 480, about 1.97.
        frameScaleY = (bw * m_scaleToWidth * th / tw - 15.0f) / bh;
    } else {
        frameScaleX = (bh * m_scaleToHeight * tw / th - 20.0f) / bw;
    }
    m_background->setScale(frameScaleX, frameScaleY);
    m_background->setPosition(engine::Vec2(win.width * 0.5f, win.height * 0.5f));
    // Read after scale and position are set, since the close button, picture and row are all
    // placed from this box.
    const engine::Rect frame = m_background->getBoundingBox();

    // Close button in the frame's top right corner.
    if (m_closeButton) {
        if (portrait) {
            m_closeButton->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
            m_closeButton->setPosition(engine::Vec2(frame.getMaxX() - 5.0f, frame.getMaxY()));
        } else {
            // The offsets count in the unscaled frame picture, so the button keeps its spot on the
            // artwork: at scale 1.5 on both axes it sits 99 left of the corner and 63 below it.
            m_closeButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            m_closeButton->setPosition(engine::Vec2(frame.getMaxX() - 66.0f * frameScaleX,
                                                    frame.getMaxY() - 42.0f * frameScaleY));
        }
    }

    // Picture, hanging from its top centre.
    const float pictureScale = portrait ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
    // Portrait, V 640 wide, texture 1280 wide: 640 / 1280 * 0.8 = 0.4, which draws a sprite 1280
    // wide at 512.
    m_snapshotSprite->setScale(pictureScale);
    m_snapshotSprite->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    const float pictureWidth = m_snapshotSprite->getContentSize().width * pictureScale;
    const float pictureHeight = m_snapshotSprite->getContentSize().height * pictureScale;
    // In portrait the top margin equals the side margin: (640 - 16 * 2 - 512) * 0.5 = 48 at frame
    // scale 2. In landscape a 640 high frame holds a 496 high picture; of the spare 144, 57.6 go
    // above it and 86.4 stay below for the buttons.
    const float pictureTop =
        portrait ? frame.getMaxY() - (frame.size.width - 16.0f * frameScaleX - pictureWidth) * 0.5f
                 : frame.getMaxY() - (frame.size.height - pictureHeight) * 0.4f;
    m_snapshotSprite->setPosition(engine::Vec2(win.width * 0.5f, pictureTop));
    const engine::Rect shown = m_snapshotSprite->getBoundingBox();

    // The row under the picture: one button at its right, several with equal gaps.
    const float rowY =
        shown.getMinY() - (shown.getMinY() - (frame.getMinY() + 34.0f * frameScaleY)) * 0.5f;
    if (m_buttons.size() == 1) {
        KTButton* button = m_buttons.front();
        button->setPosition(
            engine::Vec2(shown.getMaxX() - scaledWidth(button) * 0.5f - 20.0f, rowY));
    } else if (m_buttons.size() > 1) {
        float widths = 0.0f;
        for (KTButton* button : m_buttons)
            widths += scaledWidth(button);
        // Gaps also go at both ends, hence the + 1: three buttons of 100 under a 500 wide picture
        // get gaps of 50 and centres at 100, 250 and 400 from its left. Invisible buttons keep
        // their place, and a row wider than the picture gets a negative gap and overlaps.
        const float gap = (shown.size.width - widths) / static_cast<float>(m_buttons.size() + 1);
        float x = shown.getMinX();
        for (KTButton* button : m_buttons) {
            const float width = scaledWidth(button);
            x += gap;
            button->setPosition(engine::Vec2(x + width * 0.5f, rowY));
            x += width;
        }
    }

    // A frame larger than the visible screen shrinks the whole layer.
    float layerScale = 1.0f;
    if (frame.size.width > visible.width) {
        layerScale = visible.width / frame.size.width;
    } else if (frame.size.height > visible.height) {
        layerScale = visible.height / frame.size.height;
    }
    // Set on every layout, also at 1, to undo the shrinking of an earlier show. A 1200 high frame
    // on a 960 high screen gives 0.8.
    setScale(layerScale);
}

void QNSnapshotLayer::hide(bool notify)
{
    // A flash still running would bring the controls back.
    if (m_cameraEffect) {
        m_cameraEffect->stopAllActions();
        m_cameraEffect->setVisible(false);
    }
    setVisible(false);
    setControlVisibleEnabled(false);
    // The local copy stays valid if the handler replaces m_clickHandler, and no member is used
    // after the call. The event is null here, so handlers must not count on one.
    const KTTouchCallback handler = m_clickHandler;
    if (notify && m_closeButton && handler) handler(m_closeButton, nullptr);
}

void QNSnapshotLayer::onButtonClick(engine::Node* node, KTTouchEvent* event)
{
    if (!node) return;
    // The handler may remove the layer: keep it to the end.
    retain();
    // Hides without notifying, because the handler gets this same click just below; hide(true)
    // would report it twice.
    if (node->getTag() == QNToolbar::kTagSnapshotClose) hide(false);
    const KTTouchCallback handler = m_clickHandler;
    if (handler) handler(node, event);
    // May destroy the layer, so nothing may use a member after this.
    release();
}

void QNSnapshotLayer::setControlVisibleEnabled(bool on)
{
    setEnabled(on, false);
    if (m_closeButton) {
        m_closeButton->setEnabled(on, false);
        m_closeButton->setVisible(on);
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // Before the first entering the list may be empty, and a missing entry counts as visible.
        // A row button saved as invisible stays so in each show.
        const bool saved = i < m_buttonsVisible.size() ? m_buttonsVisible[i] : true;
        m_buttons[i]->setEnabled(on, false);
        m_buttons[i]->setVisible(on && saved);
    }
    m_background->setVisible(on);
    if (m_snapshotSprite) m_snapshotSprite->setVisible(on);
}

// ---------------------------------------------------------------------------------------
// A white flash over everything: full at once, faded out in 0.25 s, then after 0.3 s the
// controls appear.
void QNSnapshotLayer::playCameraEffect()
{
    if (!m_cameraEffect) {
        m_cameraEffect = engine::Sprite::create(kFlashFile);
        if (!m_cameraEffect) {
            engine::logDebug("QNSnapshotLayer::playCameraEffect",
                             std::string("no picture ") + kFlashFile);
            // Without a flash picture the controls come on at once; otherwise the layer would stay
            // up with everything off.
            setControlVisibleEnabled(true);
            return;
        }
        m_cameraEffect->setScale(kFlashScale);
        addChild(m_cameraEffect, kZFlash);
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_cameraEffect->setPosition(engine::Vec2(win.width * 0.5f, win.height * 0.5f));
    // Frame, picture and buttons stay off for 0.25 + 0.3 = 0.55 s, until onCameraEffectEnded.
    setControlVisibleEnabled(false);
    // A sequence left from an earlier flash would turn the controls on too soon. A finished one
    // left the sprite hidden and transparent, so visibility and opacity are both set again.
    m_cameraEffect->stopAllActions();
    m_cameraEffect->setVisible(true);
    m_cameraEffect->setOpacity(255);
    m_cameraEffect->runAction(engine::Sequence::create({
        engine::FadeOut::create(kFlashFadeSec),
        engine::Hide::create(),
        engine::DelayTime::create(kFlashPauseSec),
        engine::CallFunc::create([this]() { onCameraEffectEnded(); }),
    }));
}

void QNSnapshotLayer::onCameraEffectEnded()
{
    setControlVisibleEnabled(true);
}

void QNSnapshotLayer::onEnter()
{
    KTLayer::onEnter();
    // Saved once only: hide makes every row button invisible, so reading the states at a later
    // entering could store false for all of them.
    if (!m_firstEnter) return;
    m_firstEnter = false;
    m_buttonsVisible.clear();
    for (KTButton* button : m_buttons)
        m_buttonsVisible.push_back(button->isVisible());
}
