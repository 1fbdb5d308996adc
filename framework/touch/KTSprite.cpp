/*
 * Changes the picture of a live sprite by running the engine's init functions on it again, with
 * the look saved before and put back after. Loading works from a stored name and a loaded flag:
 * the suffix methods work out a new name, loadSpriteTexture stores it, clears the flag and fetches
 * the texture, and asyncLoadCallback puts it on the sprite. A counter bumped by picture changes
 * lets a background load find out on arrival that it is out of date. The stage, colour, camera and
 * draw overrides pair the engine's step with the same step on the protected node.
 */
#include "framework/touch/KTSprite.h"

#include <new>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PremultiplyOnLoadScope.h"

namespace {

constexpr uint8_t kOpaque = 255;

// What a picture change must not lose.
struct KeptLook {
    engine::Vec2 anchor;
    engine::Color3B color;
    uint8_t opacity = kOpaque;
    bool flippedX = false;
    bool flippedY = false;
};

// Takes the sprite's own colour and opacity, not the displayed ones, which already include the
// parents. With opacity 200 under a parent at 128 the displayed value is about 100; saving that
// would show about 50 after the restore.
KeptLook keepLook(const engine::Sprite* sprite)
{
    KeptLook look;
    look.anchor = sprite->getAnchorPoint();
    look.color = sprite->getColor();
    look.opacity = sprite->getOpacity();
    look.flippedX = sprite->isFlippedX();
    look.flippedY = sprite->isFlippedY();
    return look;
}

// Has to run after the engine's init function, which sets these values back to its defaults.
void restoreLook(engine::Sprite* sprite, const KeptLook& look)
{
    sprite->setAnchorPoint(look.anchor);
    sprite->setColor(look.color);
    sprite->setOpacity(look.opacity);
    sprite->setFlippedX(look.flippedX);
    sprite->setFlippedY(look.flippedY);
}

// Whether a suffix asks for a whole file name instead.
bool isWholeFileName(const std::string& suffix)
{
    // Only the first character counts, so "|" and "|abc" both pass, while an empty suffix does
    // not.
    return !suffix.empty() && suffix[0] == '|';
}

} // namespace

// ---------------------------------------------------------------------------------------
KTSprite::KTSprite()
{
    // Children take on the sprite's colour and opacity, so fading the sprite also fades what is
    // attached to it.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

KTSprite::~KTSprite()
{
}

// The new object starts with one reference. On success the autorelease pool takes it over, so a
// caller that keeps the sprite must retain it or add it to a parent; on failure release() frees
// it. The other creators follow the same pattern.
KTSprite* KTSprite::create()
{
    auto* sprite = new (std::nothrow) KTSprite();
    if (sprite && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

KTSprite* KTSprite::create(const std::string& file, bool premultiplied)
{
    auto* sprite = new (std::nothrow) KTSprite();
    if (sprite && sprite->initWithFile(file, premultiplied)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

KTSprite* KTSprite::spriteWithFile(const std::string& file)
{
    return create(file, true);
}

KTSprite* KTSprite::spriteWithoutLoad(const std::string& file)
{
    KTSprite* sprite = create();
    if (!sprite) return nullptr;
    // The placeholder init leaves the stored name alone and clears the loaded flag, which is what
    // lets a later loadSpriteTexture(async) do its work.
    sprite->loadLazySpriteTexture();
    sprite->m_spriteFileName = file;
    return sprite;
}

KTSprite* KTSprite::createWithSpriteFrame(engine::SpriteFrame* frame)
{
    auto* sprite = new (std::nothrow) KTSprite();
    // A null frame counts as a failed creation: the fresh sprite is released and the caller gets
    // null.
    if (sprite && frame && sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

KTSprite* KTSprite::createWithSpriteFrame()
{
    KTSprite* sprite = create();
    if (!sprite) return nullptr;
    // With this flag set, loadSpriteTexture(name, ...) looks the name up among the sprite frames
    // instead of opening a file.
    sprite->m_frameMode = true;
    return sprite;
}

KTSprite* KTSprite::createWithSpriteFrameName(const std::string& name)
{
    auto* sprite = new (std::nothrow) KTSprite();
    if (sprite && sprite->initWithSpriteFrameName(name)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

KTSprite* KTSprite::createWithTexture(engine::Texture2D* texture, const std::string& name)
{
    auto* sprite = new (std::nothrow) KTSprite();
    if (sprite && texture && sprite->initWithTexture(texture)) {
        // Without a name the stored one stays empty, and ordinary suffixes then have nothing to
        // build on and leave the picture as it is.
        if (!name.empty()) sprite->m_spriteFileName = name;
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

// ---------------------------------------------------------------------------------------
bool KTSprite::initWithFile(const std::string& file, bool premultiplied)
{
    invalidatePendingLoad();
    m_spriteLoaded = true;
    m_spriteFileName = file;
    // True keeps the current global setting rather than forcing it on; false turns it off for this
    // decode. The scope is a named local, so it lives until the return expression has been
    // evaluated and covers the whole load.
    engine::PremultiplyOnLoadScope decoding(premultiplied ? engine::Image::isPremultiplyOnLoad()
                                                          : false);
    return engine::Sprite::initWithFile(file);
}

bool KTSprite::initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied)
{
    invalidatePendingLoad();
    m_spriteLoaded = true;
    m_spriteFileName = file;
    engine::PremultiplyOnLoadScope decoding(premultiplied ? engine::Image::isPremultiplyOnLoad()
                                                          : false);
    return engine::Sprite::initWithFile(file, rect);
}

bool KTSprite::initWithSpriteFrameName(const std::string& name)
{
    invalidatePendingLoad();
    // Later loads of this sprite then treat its stored name as a frame name too.
    m_frameMode = true;
    m_spriteLoaded = true;
    m_spriteFileName = name;
    return engine::Sprite::initWithSpriteFrameName(name);
}

// A frame object brings no name here, so m_spriteFileName keeps whatever it held.
bool KTSprite::initWithSpriteFrame(engine::SpriteFrame* frame)
{
    invalidatePendingLoad();
    m_frameMode = true;
    m_spriteLoaded = true;
    return engine::Sprite::initWithSpriteFrame(frame);
}

// Keeps m_spriteFileName, so the real picture can be fetched from it later. The bump at the start
// makes a background load still under way drop its texture instead of covering the placeholder.
void KTSprite::loadLazySpriteTexture()
{
    invalidatePendingLoad();
    // Without the placeholder file the sprite is simply empty until it loads.
    if (!engine::Sprite::initWithFile(kPlaceholderFile)) (void)engine::Sprite::init();
    m_spriteLoaded = false;
}

void KTSprite::loadSpriteTexture(bool async)
{
    // A caller that wants a reload has to clear the flag first, as the overload taking a file name
    // does.
    if (m_spriteLoaded) return;
    invalidatePendingLoad();
    // Frame mode ignores `async`: the frame is looked up by name within this call.
    if (m_frameMode) {
        const KeptLook look = keepLook(this);
        if (!engine::Sprite::initWithSpriteFrameName(m_spriteFileName)) {
            engine::logDebug("KTSprite::loadSpriteTexture", "no sprite frame " + m_spriteFileName);
        }
        restoreLook(this, look);
    } else if (async) {
        // The sprite stays alive until its callback; a callback of a load that a later
        // picture change overtook only drops that reference.
        retain();
        // Read after the bump above, so it identifies this load. If this load holds 5 and another
        // picture is then requested, the counter becomes 6; when the first texture arrives, 5 no
        // longer matches and null is passed on.
        const uint64_t generation = m_loadGeneration;
        const std::string file = m_spriteFileName;
        // Both callbacks end in a release that matches the retain above; a new exit path needs one
        // too, or the sprite leaks.
        engine::TextureCache::getInstance()->addImageAsync(
            file,
            [this, generation, file](engine::Texture2D* texture) {
                // The name is compared as well because setSpriteFileName changes it without
                // bumping the counter.
                const bool current =
                    generation == m_loadGeneration && m_spriteLoaded && file == m_spriteFileName;
                asyncLoadCallback(current ? texture : nullptr, true);
            },
            [this]() { asyncLoadFailCallback(); });
    } else {
        // No reference was taken on this path, so the callback is told not to release one.
        asyncLoadCallback(engine::TextureCache::getInstance()->addImage(m_spriteFileName), false);
    }
    m_spriteLoaded = true;
}

void KTSprite::loadSpriteTexture(const std::string& file, bool async, bool premultiplied)
{
    m_spriteFileName = file;
    // Forces the load even when the name is the one already shown.
    m_spriteLoaded = false;
    // A scope around a background load would end before the file is decoded, so straight decoding
    // is set up only for a load that finishes inside this call.
    if (async || premultiplied) {
        loadSpriteTexture(async);
        return;
    }
    engine::PremultiplyOnLoadScope straight(false);
    loadSpriteTexture(false);
}

// A null texture leaves the current picture in place, yet the release still happens. An override
// has to keep to that, since outdated loads arrive here with null.
void KTSprite::asyncLoadCallback(engine::Texture2D* texture, bool release)
{
    if (texture) {
        const KeptLook look = keepLook(this);
        if (!engine::Sprite::initWithTexture(texture)) {
            engine::logDebug("KTSprite::asyncLoadCallback",
                             "texture refused for " + m_spriteFileName);
        }
        restoreLook(this, look);
    }
    // Last: it may free the sprite.
    if (release) this->release();
}

void KTSprite::asyncLoadFailCallback()
{
    // May free the sprite, so no member may be touched after it.
    this->release();
}

void KTSprite::unloadSpriteTexture()
{
    // An unloaded sprite already shows the placeholder, so repeated calls do not initialise it
    // again.
    if (!m_spriteLoaded) return;
    // The placeholder's init resets the anchor, which would shift the sprite on screen.
    const engine::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
    m_spriteLoaded = false;
}

// Compares names only, so a sprite still waiting with its placeholder is not loaded when the name
// is already the right one.
void KTSprite::loadIfDifferent(const std::string& file, bool async)
{
    if (file.empty() || file == m_spriteFileName) return;
    loadSpriteTexture(file, async, true);
}

// An ordinary suffix is worked into the current name, so "_selected" turns "play.png" into
// "play_selected.png". With "|" the name comes from `text` alone: "|" and "on.png" load "on.png".
void KTSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async)
{
    if (!suffix) return;
    // Copies: the callers' strings may be freed by the load.
    const std::string ownSuffix = suffix;
    // A std::string must not be built from a null pointer, so a missing text becomes an empty one.
    const std::string ownText = text ? text : "";
    if (isWholeFileName(ownSuffix)) {
        if (!ownText.empty()) loadSpriteTexture(ownText, async, true);
        return;
    }
    if (m_spriteFileName.empty()) return;
    loadIfDifferent(KTUtils::addFileSuffix(m_spriteFileName, ownSuffix, ownText), async);
}

void KTSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async)
{
    if (!suffix) return;
    const std::string ownSuffix = suffix;
    if (isWholeFileName(ownSuffix)) {
        // A whole-name swap leaves no trace of the earlier name in the current one, so it cannot
        // be derived by cutting a suffix and is asked for instead.
        const std::string normal = getNormalFileName();
        if (!normal.empty()) loadSpriteTexture(normal, async, true);
        return;
    }
    if (m_spriteFileName.empty()) return;
    loadIfDifferent(KTUtils::removeFileSuffix(m_spriteFileName, ownSuffix), async);
}

// ---------------------------------------------------------------------------------------
engine::Size KTSprite::getContentScaleSize()
{
    // Counts the sprite's own scale only: 100 by 40 at scales 2 and 0.5 gives 200 by 20, whatever
    // the parents' scales are.
    return engine::Size(getContentSize().width * getScaleX(),
                        getContentSize().height * getScaleY());
}

engine::Rect KTSprite::getContentRectInWorld()
{
    // Goes through the full node-to-world transform, so the parents' scales and positions are
    // included here.
    return getNodeToWorldAffineTransform().applyRect(getContentRectInNode());
}

engine::Rect KTSprite::getContentRectInNode()
{
    return engine::Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height);
}

void KTSprite::setEnabled(bool enabled, bool recursive)
{
    // The base state changes even when no disabled suffix is set; only the picture swap below
    // depends on one.
    KTBase::setEnabled(enabled, recursive);
    const char* disabledSuffix = getDisabledSuffix();
    if (!disabledSuffix) return;
    const std::string suffix = disabledSuffix;
    const std::string text = getDisabledSuffixText();
    if (enabled) {
        loadSpriteTextureRemoveSuffix(suffix.c_str(), false);
    } else {
        loadSpriteTextureAddSuffix(suffix.c_str(), text.c_str(), false);
    }
}

engine::Node* KTSprite::clone(bool withTouch, bool cloneEngineNodes)
{
    KTSprite* copy = create();
    if (!copy) return nullptr;
    // Shares the texture already in memory, with its rectangle and rotation, so no file is read
    // and a picture cut from a larger texture stays the same cut.
    if (getTexture() && !copy->engine::Sprite::initWithTexture(getTexture(), getTextureRect(),
                                                               isTextureRectRotated())) {
        engine::logDebug("KTSprite::clone", "texture refused for " + m_spriteFileName);
    }
    copy->m_spriteFileName = m_spriteFileName;
    copy->m_frameMode = m_frameMode;
    copy->m_spriteLoaded = m_spriteLoaded;
    copyProperties(this, copy, withTouch);
    // The look is set after initWithTexture, which would otherwise reset it.
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // Asks with get() because getProtectedNode() would create a node on a sprite that has none.
    if (m_protectedNode.get()) {
        cloneSubNodes(m_protectedNode.get(), copy->getProtectedNode(), withTouch, cloneEngineNodes);
    }
    cloneSubNodes(this, copy, withTouch, cloneEngineNodes);
    return copy;
}

// ---------------------------------------------------------------------------------------
engine::Node* KTSprite::getProtectedNode()
{
    // Calling this has a lasting effect: once the node exists, visit() takes its longer path. Use
    // hasProtectedNode() for a mere check.
    return m_protectedNode.getOrCreate(this);
}

void KTSprite::onEnter()
{
    engine::Sprite::onEnter();
    m_protectedNode.onEnter();
    doOnEnter();
}

void KTSprite::onEnterTransitionDidFinish()
{
    engine::Sprite::onEnterTransitionDidFinish();
    m_protectedNode.onEnterTransitionDidFinish();
}

void KTSprite::onExitTransitionDidStart()
{
    engine::Sprite::onExitTransitionDidStart();
    m_protectedNode.onExitTransitionDidStart();
}

// Runs in the reverse order of onEnter, so doOnExit still finds the sprite and its protected node
// on stage.
void KTSprite::onExit()
{
    doOnExit();
    m_protectedNode.onExit();
    engine::Sprite::onExit();
}

void KTSprite::cleanup()
{
    doCleanup();
    m_protectedNode.cleanup();
    engine::Sprite::cleanup();
}

void KTSprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Comes first because the protected node is then given the displayed opacity this call has
    // just worked out. The colour version depends on the same order.
    engine::Sprite::updateDisplayedOpacity(parentOpacity);
    m_protectedNode.passDisplayedOpacity(this);
}

void KTSprite::updateDisplayedColor(const engine::Color3B& parentColor)
{
    engine::Sprite::updateDisplayedColor(parentColor);
    m_protectedNode.passDisplayedColor(this);
}

void KTSprite::disableCascadeOpacity()
{
    engine::Sprite::disableCascadeOpacity();
    // The protected node is handled apart from the ordinary children, so it needs its own reset to
    // stop showing the sprite's opacity.
    m_protectedNode.resetDisplayedOpacity();
}

void KTSprite::disableCascadeColor()
{
    engine::Sprite::disableCascadeColor();
    m_protectedNode.resetDisplayedColor();
}

void KTSprite::setCameraMask(unsigned short mask, bool applyChildren)
{
    engine::Sprite::setCameraMask(mask, applyChildren);
    m_protectedNode.setCameraMask(mask, applyChildren);
}

void KTSprite::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                     uint32_t parentFlags)
{
    // Without a protected node the engine's own visit is enough.
    if (!m_protectedNode.get()) {
        engine::Sprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Copied after processParentFlags, which brings m_modelViewTransform up to date; an earlier
    // copy would draw at the previous position.
    const engine::Mat4 transform = m_modelViewTransform;
    // The lambda captures locals by reference, so it has to run before visit() returns.
    m_protectedNode.visitAround(this, renderer, transform, flags,
                                [&]() { draw(renderer, transform, flags); });
}

