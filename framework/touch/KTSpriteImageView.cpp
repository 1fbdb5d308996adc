/*
 * Draws its picture through a nine-slice sprite held in the protected node, while the base sprite
 * supplies the node, the size, the file name and the loaded flag. Each picture load builds a new
 * nine-slice sprite, gives it the mode and cap insets stored in the view, and then
 * refreshScale9Sprite fits it to the content size. Loads finish inside the call, as the async
 * arguments are ignored. m_scale9Sprite is null when it could not be made, so code using it tests
 * it first.
 */
#include "framework/touch/KTSpriteImageView.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Scale9Sprite.h"

namespace {

constexpr uint8_t kOpaque = 255;

// Both sides have to be 0, so 0 by 30 counts as a real size.
bool isZero(const engine::Size& size)
{
    return size.width == 0.0f && size.height == 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------
KTSpriteImageView* KTSpriteImageView::create()
{
    auto* view = new (std::nothrow) KTSpriteImageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    if (view) view->release();
    return nullptr;
}

KTSpriteImageView* KTSpriteImageView::create(const std::string& file, bool premultiplied)
{
    auto* view = new (std::nothrow) KTSpriteImageView();
    if (view && view->initWithFile(file, premultiplied)) {
        view->autorelease();
        return view;
    }
    if (view) view->release();
    return nullptr;
}

// Succeeds only with a nine-slice sprite in place, so a view handed out by create() has one to
// draw with.
bool KTSpriteImageView::init()
{
    if (!KTSprite::init()) return false;
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return m_scale9Sprite != nullptr;
}

bool KTSpriteImageView::initWithFile(const std::string& file, bool premultiplied)
{
    if (!init()) return false;
    invalidatePendingLoad();
    // A picture that does not load fails the whole initialisation, and create() then returns null;
    // loadSpriteTexture on an existing view falls back to the placeholder instead.
    if (!loadScale9Picture(file, premultiplied)) return false;
    loadTextureAfter(file);
    return true;
}

bool KTSpriteImageView::initWithFile(const std::string& file, const engine::Rect& /*rect*/,
                                     bool premultiplied)
{
    // The nine-slice sprite always shows the whole picture.
    return initWithFile(file, premultiplied);
}

void KTSpriteImageView::loadLazySpriteTexture()
{
    invalidatePendingLoad();
    if (!loadScale9Picture(kPlaceholderFile, true)) {
        engine::logDebug("KTSpriteImageView::loadLazySpriteTexture", "no placeholder picture");
    }
    // Calls the base version so that the placeholder's size is not remembered as the kept size.
    if (m_scale9Sprite) KTSprite::setContentSize(m_scale9Sprite->getOriginalSize());
    refreshScale9Sprite();
    setSpriteLoaded(false);
}

void KTSpriteImageView::loadSpriteTexture(bool /*async*/)
{
    if (isSpriteLoaded()) return;
    // The argument refers to the stored name itself, so the overload must not clear that name
    // before it has finished with `file`.
    loadSpriteTexture(getSpriteFileName(), false, true);
}

void KTSpriteImageView::loadSpriteTexture(const std::string& file, bool /*async*/,
                                          bool premultiplied)
{
    invalidatePendingLoad();
    setSpriteFileName(file);
    setSpriteLoaded(false);
    // A picture that does not load shows the placeholder in its place.
    if (!loadScale9Picture(file, premultiplied)) (void)loadScale9Picture(kPlaceholderFile, true);
    loadTextureAfter(file);
}

// The common last step of a load: marks the view loaded, settles the size and resets the
// nine-slice sprite's tint. It relies on loadScale9Picture having run, since the size comes from
// the new picture.
void KTSpriteImageView::loadTextureAfter(const std::string& file)
{
    setSpriteLoaded(true);
    setSpriteFileName(file);
    if (!m_keepContentSize || isZero(m_keptContentSize)) {
        // The override of setContentSize would record the picture's size as the kept one; the base
        // call leaves the kept size untouched, so the next picture can bring its own.
        if (m_scale9Sprite) KTSprite::setContentSize(m_scale9Sprite->getOriginalSize());
        refreshScale9Sprite();
    } else {
        setContentSize(m_keptContentSize);
    }
    if (m_scale9Sprite) {
        // The view's colour and opacity come down through the protected node, so a tint on the
        // nine-slice sprite itself would be applied on top of them.
        m_scale9Sprite->setColor(engine::Color3B::WHITE);
        m_scale9Sprite->setOpacity(kOpaque);
    }
}

// Starts from a fresh nine-slice sprite each time. An empty name or a failed load returns false
// with that sprite in place but without the picture, and the caller decides what to show.
bool KTSpriteImageView::loadScale9Picture(const std::string& file, bool premultiplied)
{
    initScale9Sprite();
    if (!m_scale9Sprite || file.empty()) return false;
    if (!m_scale9Sprite->initWithFile(file, premultiplied)) return false;
    // A fresh initialisation may reset what this view decides.
    m_scale9Sprite->setAnchorPoint(engine::Vec2::ZERO);
    m_scale9Sprite->setPosition(engine::Vec2::ZERO);
    m_scale9Sprite->setScale9Enabled(m_scale9Enabled);
    m_scale9Sprite->setCapInsets(m_capInsets);
    return true;
}

// ---------------------------------------------------------------------------------------
void KTSpriteImageView::initScale9Sprite()
{
    // The old sprite leaves the protected node first, or both would be drawn. The pointer is
    // cleared before the creation below, so a failure leaves null rather than a pointer to the
    // removed sprite.
    if (m_scale9Sprite) m_scale9Sprite->removeFromParent();
    m_scale9Sprite = nullptr;
    engine::Node* holder = getProtectedNode();
    engine::Scale9Sprite* nine = engine::Scale9Sprite::create();
    if (!holder || !nine) return;
    nine->setAnchorPoint(engine::Vec2::ZERO);
    nine->setScale9Enabled(m_scale9Enabled);
    nine->setCapInsets(m_capInsets);
    nine->setCascadeColorEnabled(true);
    nine->setCascadeOpacityEnabled(true);
    holder->addChild(nine);
    m_scale9Sprite = nine;
}

// Fits the nine-slice sprite to the content size. For a 40 by 20 picture in a 100 by 50 view,
// nine-slice mode keeps scale 1 and asks for 100 by 50, so the slicing does the stretching; plain
// mode keeps 40 by 20 and scales by 2.5 both ways.
void KTSpriteImageView::refreshScale9Sprite()
{
    if (!m_scale9Sprite) return;
    const engine::Size& size = getContentSize();
    if (m_scale9Enabled) {
        // Undoes a scale left from plain mode, which would otherwise stretch the preferred size
        // again.
        m_scale9Sprite->setScale(1.0f);
        m_scale9Sprite->setPreferredSize(size);
        return;
    }
    const engine::Size picture = m_scale9Sprite->getOriginalSize();
    m_scale9Sprite->setPreferredSize(picture);
    // A picture without pixels is not scaled: nothing to divide by.
    const float scaleX = picture.width > 0.0f ? size.width / picture.width : 1.0f;
    const float scaleY = picture.height > 0.0f ? size.height / picture.height : 1.0f;
    m_scale9Sprite->setScale(scaleX, scaleY);
}

void KTSpriteImageView::setScale9Enabled(bool enabled)
{
    // Stored in the view as well, because every load replaces the nine-slice sprite and sets up
    // the new one from this value. The cap insets are stored for the same reason.
    m_scale9Enabled = enabled;
    if (m_scale9Sprite) m_scale9Sprite->setScale9Enabled(enabled);
    refreshScale9Sprite();
}

void KTSpriteImageView::setCapInsets(const engine::Rect& insets)
{
    m_capInsets = insets;
    if (m_scale9Sprite) m_scale9Sprite->setCapInsets(insets);
}

// With m_keepContentSize set, the first non-zero size wins: after 200 by 80, a call with 50 by 50
// changes nothing and only refits the picture. Without the flag each call takes effect.
void KTSpriteImageView::setContentSize(const engine::Size& size)
{
    if (!m_keepContentSize || isZero(m_keptContentSize)) {
        m_keptContentSize = size;
        KTSprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

void KTSpriteImageView::setBlendFunc(const engine::BlendFunc& blend)
{
    // The visible picture belongs to the nine-slice sprite, so the blend function goes there;
    // clone() reads it back from the same place.
    if (m_scale9Sprite) m_scale9Sprite->setBlendFunc(blend);
}

void KTSpriteImageView::setGrayEnabled(bool gray, bool recursive)
{
    if (m_scale9Sprite) m_scale9Sprite->setGrayEnabled(gray);
    KTBase::setGrayEnabled(gray, recursive);
}

// The nine-slice sprite is not cloned: the copy makes its own and loads the picture by name,
// within this call.
engine::Node* KTSpriteImageView::clone(bool withTouch, bool cloneEngineNodes)
{
    KTSpriteImageView* copy = create();
    if (!copy) return nullptr;
    // Set before the picture loads, so the nine-slice sprite built by that load already has the
    // right mode and insets.
    copy->m_keepContentSize = m_keepContentSize;
    copy->m_scale9Enabled = m_scale9Enabled;
    copy->m_capInsets = m_capInsets;
    const std::string& file = getSpriteFileName();
    if (!file.empty()) {
        if (isSpriteLoaded()) {
            if (!copy->initWithFile(file, true)) {
                engine::logDebug("KTSpriteImageView::clone", "picture did not load: " + file);
            }
        } else {
            // The copy of an unloaded view stays unloaded, with the name ready for a later
            // loadSpriteTexture.
            copy->loadLazySpriteTexture();
            copy->setSpriteFileName(file);
        }
    }
    // The same size and kept size as this view, whatever the picture's own size.
    copy->m_keptContentSize = m_keptContentSize;
    // The base call avoids the kept-size test, which could refuse the size. It does not refit the
    // picture; setScale9Enabled further down does that.
    copy->KTSprite::setContentSize(getContentSize());
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (m_scale9Sprite) copy->setBlendFunc(m_scale9Sprite->getBlendFunc());
    copy->setCapInsets(m_capInsets);
    copy->setScale9Enabled(m_scale9Enabled);
    cloneSubNodes(this, copy, withTouch, cloneEngineNodes);
    return copy;
}
