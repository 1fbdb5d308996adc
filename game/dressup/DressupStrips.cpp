// The dress-up frame's strip row (one thumbnail strip per category, sliding up above the
// menu) and the common part of choosing an item: the one-second guard of each item number,
// the sounds, the stars and the count toward the encouragement.
#include "game/dressup/DressupFrame.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/touch/KTActionSetEnabled.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "game/dressup/Outfit.h"

namespace {

// 0.55 of the 130-high strip puts each thumbnail's y at 71.5, a little above the middle.
constexpr float kThumbY = DressupFrame::kStripHeight * 0.55f;
constexpr float kThumbBarY = -12.0f;

} // namespace

void DressupFrame::initScrollThumb()
{
    m_thumbRow = KTLayer::create();
    if (!m_thumbRow) return;
    m_thumbRow->setName(kThumbLayerName);
    m_thumbRow->setIgnoreAnchorPointForPosition(false);
    m_thumbRow->setAnchorPoint(engine::Vec2::ZERO);
    m_thumbRow->setContentSize(engine::Size(m_visibleSize.width, kStripHeight));
    m_thumbRow->setPosition(m_visibleOrigin + engine::Vec2(0.0f, kThumbRowY));
    addChild(m_thumbRow, kZThumbRow);
    if (KTSprite* bar = KTSprite::create(kThumbBarFile)) {
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        bar->setPosition(m_visibleSize.width * 0.5f, kThumbBarY);
        m_thumbRow->addChild(bar);
    }
    for (const Category& category : getCategories()) {
        KTHScrollLayer* strip = buildStrip(category);
        // A category without a strip gets no map entry, so getThumbStrip gives null for it and
        // pressing its button opens nothing.
        if (!strip) continue;
        strip->setVisible(false);
        m_thumbRow->addChild(strip);
        // The map keeps its own reference beside the row's, so its pointers don't depend on the
        // strips staying children of the row.
        strip->retain();
        m_thumbStrips[category.type] = strip;
    }
    m_thumbRow->setVisible(false);
    // The open place must be saved before the row is lowered, because every later slide is
    // measured from the saved position. With a visible origin of 0, the row is open at y 130 and
    // starts closed at 130 - 400 = -270.
    m_thumbRow->saveCurrentPosition();
    m_thumbRow->setPosition(m_thumbRow->getSavedPosition() - engine::Vec2(0.0f, kRowClosedDrop));
}

// Thumbnail n is prefix + n (two digits) + ".png", up to the first one that is missing.
KTHScrollLayer* DressupFrame::createThumbStrip(const std::string& prefix, const std::string& key,
                                               float width)
{
    KTHScrollLayer* strip = KTHScrollLayer::create();
    if (!strip) return nullptr;
    strip->setContentSize(engine::Size(width, kStripHeight));
    std::vector<KTScrollItem*> items;
    for (int n = 1; n <= kMaxThumbs; ++n) {
        const std::string file = KTUtils::createFileName(prefix.c_str(), n, 2, ".png");
        // Numbering must have no gaps: if 07 is missing, 08 and later never appear even when their
        // files exist.
        if (!engine::FileUtils::getInstance()->isFileExist(file)) break;
        KTSprite* thumb = KTSprite::create(file);
        if (!thumb) break;
        // This two-digit name is the item's identity: onThumbClick reads it back as the guard's
        // key and as the number that ends up in the outfit record.
        thumb->setName(KTUtils::createFileName("", n, 2, ""));
        thumb->setUserString(key);
        thumb->setPositionY(kThumbY);
        if (KTScrollItem* item = KTScrollItem::create(thumb, kThumbWidth, kThumbHeight))
            items.push_back(item);
    }
    // An empty strip is only logged; it is still initialised and returned, so the category keeps a
    // strip that opens with nothing in it.
    if (items.empty()) engine::logDebug("DressupFrame::createThumbStrip", "no thumbnails at " + prefix);
    strip->initWithItems(items, strip->getBoundingBox(), nullptr, false, 255, engine::Color3B::GRAY,
                         true, false, true, kThumbSpacing, 0.0f);
    return strip;
}

KTHScrollLayer* DressupFrame::buildStrip(const Category& category)
{
    KTHScrollLayer* strip = createThumbStrip(category.thumbPrefix, category.key, m_visibleSize.width);
    if (!strip) return nullptr;
    // The type is copied so that the click handler, which outlives this call, holds no reference
    // to the category.
    const int type = category.type;
    strip->setOnItemClick([this, type](engine::Node* item, KTTouchEvent*) { onThumbClick(type, item); });
    return strip;
}

KTHScrollLayer* DressupFrame::getThumbStrip(int type) const
{
    const auto found = m_thumbStrips.find(type);
    return found == m_thumbStrips.end() ? nullptr : found->second;
}

// Opens the strip of `type`. An empty previousKey means no category was open, so the row only has
// to come up; otherwise it first goes down with the old strip still showing, and moveScrollThumbIn
// swaps strips in the callback, once the row is at its lowest. That takes 0.3 s down and 0.3 s up.
void DressupFrame::refreshScrollThumb(int type, const std::string& previousKey)
{
    if (!getThumbStrip(type) || !m_thumbRow) return;
    m_thumbRow->setVisible(true);
    if (previousKey.empty()) {
        moveScrollThumbIn(type);
        return;
    }
    // Another category was open: the row slides down, then up with the new strip.
    m_thumbRow->stopAllActions();
    // A slide cut short may have left the row halfway, so it is put at its open place first and
    // covers the full 400 in the same time.
    const engine::Vec2 saved = m_thumbRow->getSavedPosition();
    m_thumbRow->setPosition(saved);
    m_thumbRow->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kSlideSec, saved - engine::Vec2(0.0f, kRowClosedDrop)),
         engine::CallFunc::create([this, type] { moveScrollThumbIn(type); })}));
}

void DressupFrame::moveScrollThumbIn(int type)
{
    KTHScrollLayer* strip = getThumbStrip(type);
    if (!strip || !m_thumbRow) return;
    // Hiding comes before showing, so reopening the current strip still leaves it visible.
    if (m_currentStrip) m_currentStrip->setVisible(false);
    strip->setVisible(true);
    m_thumbRow->restoreSavedPosition(kSlideSec);
    // Drops what is left of an earlier opening, whose last step would otherwise enable the strip
    // in the middle of this one.
    strip->stopAllActions();
    if (isFirstOpening(type)) {
        // The first opening in the run: the strip runs from its last page to its first.
        strip->showLast(false, false);
        strip->setFirstPageLoaded(true);
        // Touches stay off until the closing KTActionSetEnabled, here 0.3 + 1.0 = 1.3 s, so a drag
        // can't compete with the MoveTo. The other branch waits only the 0.3 s of the row's slide.
        strip->setEnabled(false, false);
        strip->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kSlideSec),
             engine::MoveTo::create(kStripFirstSlideSec, strip->getFirstPagePosition()),
             KTActionSetEnabled::create(true, false)}));
        clearFirstOpening(type);
    } else {
        strip->showPage(0, false, false);
        strip->setEnabled(false, false);
        strip->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kSlideSec), KTActionSetEnabled::create(true, false)}));
    }
    m_currentStrip = strip;
}

// With an empty previousKey the row vanishes at once and stays where it is; otherwise it slides
// down and the strip is hidden at the end. m_currentStrip keeps pointing at the strip either way.
void DressupFrame::hideScrollThumb(const std::string& previousKey)
{
    if (!m_currentStrip || !m_thumbRow) return;
    if (previousKey.empty()) {
        m_thumbRow->setVisible(false);
        return;
    }
    m_thumbRow->stopAllActions();
    const engine::Vec2 saved = m_thumbRow->getSavedPosition();
    m_thumbRow->setPosition(saved);
    // The callback gets the strip that is closing now, since m_currentStrip may name another one
    // by the time the slide ends.
    KTHScrollLayer* strip = m_currentStrip;
    m_thumbRow->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kSlideSec, saved - engine::Vec2(0.0f, kRowClosedDrop)),
         engine::CallFunc::create([strip] { strip->setVisible(false); })}));
}

void DressupFrame::showScrollThumb()
{
    if (m_thumbRow) m_thumbRow->setVisible(true);
}

bool DressupFrame::isScrollThumbVisible() const
{
    return m_currentStrip && m_thumbRow && m_thumbRow->isVisible();
}

// ---------------------------------------------------------------------------------------------
void DressupFrame::onThumbClick(int type, engine::Node* thumb)
{
    if (!thumb) return;
    // One guard per item number, across categories.
    const std::string number = thumb->getName();
    // Clicking "03" in one category also holds back "03" in another for a second, while "04"
    // passes. Direct calls to chooseItem skip this guard.
    if (!KTUtils::canClick(number.c_str(), kThumbGuardMs)) return;
    chooseItem(type, number);
}

// A quietFirst category ignores the worn item completely. Any other category plays its sound and
// runs applyItem again for the worn item, but gives stars and a count only for a new one.
void DressupFrame::chooseItem(int type, const std::string& number)
{
    const Category* category = findCategory(type);
    if (!category || !category->record || number.empty()) return;
    // Compared before applyItem, which may change records. The record itself is written last, so
    // applyItem still finds the previous number there and can't wipe the new one.
    const bool fresh = *category->record != number;
    if (category->quietFirst && !fresh) return; // the worn item again: nothing at all
    if (!category->quietFirst) Common::sound().play(kChooseSound);
    applyItem(*category, number);
    engine::ParticleSystem* stars = starsFor(*category);
    if (category->quietFirst) {
        Common::sound().play(kChooseSound);
        // Going back to the first item ends a burst that may still be running and does not count
        // toward the encouragement.
        if (number == Outfit::kFirstItem) {
            if (stars) stars->stopSystem();
        } else {
            if (stars) stars->resetSystem();
            countChoice();
        }
    } else if (fresh) {
        if (stars) stars->resetSystem();
        countChoice();
    }
    *category->record = number;
}

// Creates the star system on first use and keeps it as the sprite's user reference. Categories
// that name the same sprite therefore share one system, with the file, offset and duration of
// whichever was chosen first. It is stopped on creation, so it bursts only when chooseItem resets
// it.
engine::ParticleSystem* DressupFrame::starsFor(const Category& category)
{
    KTSprite* sprite = getModelSprite(category.sprite);
    if (!sprite) return nullptr;
    if (auto* stars = dynamic_cast<engine::ParticleSystem*>(sprite->getUserRef())) return stars;
    engine::ParticleSystem* stars =
        MUtils::createParticle(this, sprite, category.starFile, false, category.starOffset, 0.0f);
    if (!stars) return nullptr;
    if (category.starDurationSec > 0.0f) stars->setDuration(category.starDurationSec);
    sprite->setUserRef(stars);
    stars->stopSystem();
    return stars;
}

// Only looks the system up and, unlike starsFor, never creates one.
engine::ParticleSystem* DressupFrame::getStars(int type) const
{
    const Category* category = findCategory(type);
    KTSprite* sprite = category ? getModelSprite(category->sprite) : nullptr;
    return sprite ? dynamic_cast<engine::ParticleSystem*>(sprite->getUserRef()) : nullptr;
}

void DressupFrame::countChoice()
{
    setChooseCount(getChooseCount() + 1);
    // Counting from zero, the first three choices give 1, 2 and 3 and stay without encouragement;
    // the fourth gives 4 and plays it.
    if (getChooseCount() > 3) playChooseRandomSound();
}
