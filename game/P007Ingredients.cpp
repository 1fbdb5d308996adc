// The magic room's ingredients: picking a flower or potion up, dragging its copy to the pot,
// flying back, and adding an accepted one to the brew.
#include "game/P007.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "skeleton/Animation.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float kHopSec = 0.3f;
const engine::Vec2 kHop(0.0f, 20.0f);
// Equal to the time the hidden ingredient takes to reach its drop place. If that move took longer,
// the falling copy would appear before the dragged one had arrived.
constexpr float kCopyDelaySec = 0.5f;
constexpr float kFlowerFallSec = 1.0f;
constexpr float kFlowerSoundDelaySec = 0.5f;
constexpr float kFlowerEndScale = 0.2f;
constexpr float kFlowerEndRotation = 80.0f;
constexpr float kFadeSec = 0.5f;
constexpr float kPourSoundDelaySec = 1.0f;
constexpr float kPourSoundSec = 1.5f;
constexpr float kEmptyTintDelaySec = 0.4f;
constexpr float kSlotTintDelaySec = 0.5f;
constexpr float kToPotSec = 0.5f;
constexpr float kNextStepDelaySec = 1.0f;
constexpr float kPromptLeaveSec = 1.0f;
constexpr float kPromptRise = 300.0f;
const engine::Size kTouchCorner(40.0f, 40.0f);

// The 40 x 40 square at the lower-left corner of the node's content on screen.
engine::Rect cornerSquare(engine::Node* node)
{
    KTBase* base = convertToKTBase(node);
    // A node that is not a KTBase has no content rectangle to ask for, so its position serves as
    // the corner.
    if (!base) return engine::Rect(MUtils::getWorldPosition(node), kTouchCorner);
    return engine::Rect(base->getContentRectInWorld().origin, kTouchCorner);
}

bool rectMeetsCircle(const engine::Rect& rect, const engine::Vec2& centre, float radius)
{
    // Clamping the centre to the rectangle gives the rectangle's nearest point, which is the
    // centre itself when it lies inside. For a square from (100, 50) to (140, 90) and a centre at
    // (200, 90), that point is (140, 90), 60 away, so a radius of 120 is met. Touching the circle
    // exactly counts.
    const float x = std::clamp(centre.x, rect.getMinX(), rect.getMaxX());
    const float y = std::clamp(centre.y, rect.getMinY(), rect.getMaxY());
    return engine::Vec2(x, y).distance(centre) <= radius;
}

std::string twoDigits(int number)
{
    return KTUtils::createFileName("", number, 2, "");
}

} // namespace

// ---------------------------------------------------------------------------------------------
void P007::initMagicMeterial()
{
    // Both are reset for each set-up, since the touch handler and the step counting depend on
    // them.
    m_busy = false;
    m_addedCount = 0;
    m_pot = getLayoutSprite("pot001");
    for (int i = 1; i <= kFlowerCount; ++i) {
        KTSprite* flower = getIngredient("f" + std::to_string(i));
        if (!flower) continue;
        initIngredient(flower, "f" + std::to_string(i));
        // The gray stand-in that shows on the shelf once the flower is in the pot.
        auto* gray = dynamic_cast<KTSprite*>(flower->clone(false, true));
        // Added at the flower's own depth and kept as its user reference, through which
        // addFlower() reveals it.
        if (gray && flower->getParent()) {
            gray->setColor(engine::Color3B::GRAY);
            gray->setVisible(false);
            flower->getParent()->addChild(gray, flower->getLocalZOrder());
            flower->setUserRef(gray);
        }
    }
    for (int i = 1; i <= kPotionCount; ++i) {
        KTSprite* potion = getIngredient("p" + std::to_string(i));
        if (!potion) continue;
        initIngredient(potion, "p" + std::to_string(i));
        KTSprite* emptied =
            getLayoutSprite("bottlemgwater" + KTUtils::createFileName("", i, 3, ""));
        if (emptied) {
            // Saved while the bottle stands at its place in the layout. addPotion() later shows it
            // over the pot and restores this status, which brings it home.
            saveBaseNodeStatus(emptied);
            emptied->setVisible(false);
            potion->setUserRef(emptied);
        }
        if (auto* pour =
                dynamic_cast<KTSkeletonAnimation*>(getLayoutNode("potion_ani_" + twoDigits(i)))) {
            // The offset is the one the two have in the layout: a potion at (200, 300) and its
            // skeleton at (230, 380) give (30, 80). When acceptIngredient() moves the hidden
            // potion to the pot, the skeleton arrives with it. Subtracting the positions needs
            // both in the same coordinate space.
            pour->followNode(potion, pour->getPosition() - potion->getPosition(), false, false);
            pour->setVisible(false);
        }
    }
}

void P007::initIngredient(KTSprite* node, const std::string& name)
{
    // The name is the key for everything later: the match with the recipe, the choice between
    // flower and potion, and the prompt slot to gray out.
    node->setUserString(name);
    // The shelf place saved here is where a refused ingredient returns to.
    saveBaseNodeStatus(node);
    node->noClickMoveEffect();
    node->setMoveAble(true);
    node->setOnTouchAble(
        [this](engine::Node* n, KTTouchEvent* e) { return onIngredientTouchAble(n, e); });
    node->setOnWillMoveTo(
        [this](engine::Node* n, KTTouchEvent* e) { return onIngredientWillMoveTo(n, e); });
    node->setOnTouchEnded(
        [this](engine::Node* n, KTTouchEvent* e) { onIngredientTouchEnded(n, e); });
}

bool P007::isIngredient(engine::Node* node) const
{
    KTBase* base = convertToKTBase(node);
    if (!base) return false;
    const std::string& name = base->getUserString();
    // A matching name is not enough: the node must be the very one the layout holds under it, so a
    // copy carrying the same name does not pass.
    return name.size() == 2 && (name[0] == 'f' || name[0] == 'p') && getIngredient(name) == node;
}

bool P007::isOverPot(engine::Node* node, float radius, const engine::Vec2& shift) const
{
    KTBase* pot = convertToKTBase(m_pot);
    if (!pot || !node) return false;
    const engine::Rect potRect = pot->getContentRectInWorld();
    // The shift moves the circle, not the node. A pot spanning x 400 to 700 and y 100 to 300 has
    // its centre at (550, 200), and a shift of (-30, 0) tests around (520, 200).
    const engine::Vec2 centre(potRect.getMidX() + shift.x, potRect.getMidY() + shift.y);
    return rectMeetsCircle(cornerSquare(node), centre, radius);
}

// ---------------------------------------------------------------------------------------------
bool P007::onIngredientTouchAble(engine::Node* node, KTTouchEvent* /*event*/)
{
    auto* sprite = dynamic_cast<KTSprite*>(node);
    // A touch is refused while an accepted ingredient is still being added, and whenever the
    // recipe column is hidden, as it is after the third.
    if (!sprite || !m_promptColumn || !m_promptColumn->isVisible() || m_busy) return false;
    hideTipArrow();
    Common::sound().play("MgRoom:mgRoom_008");
    // 1 means not moved yet; the move handler changes it to -1, and the end of the touch uses it
    // to tell a tap from a drag.
    sprite->setUserTag(1.0f);
    // What the player sees move is a copy on top of the page; the ingredient itself is
    // dragged hidden and the copy follows it.
    if (auto* old = dynamic_cast<engine::Node*>(sprite->getUserObject())) old->removeFromParent();
    // Cloned before the ingredient is hidden, or the copy could come out hidden as well.
    engine::Node* copy = sprite->cloneToNode(this, kZDraggedCopy, false, true);
    if (KTBase* follower = convertToKTBase(copy))
        follower->followNode(sprite, engine::Vec2::ZERO, true, false);
    sprite->setVisible(false);
    sprite->setUserObject(copy);
    m_droppedInPot = false;
    return true;
}

bool P007::onIngredientWillMoveTo(engine::Node* node, KTTouchEvent* event)
{
    auto* sprite = dynamic_cast<KTSprite*>(node);
    if (!sprite) return false;
    sprite->setUserTag(-1.0f);
    auto* copy = dynamic_cast<engine::Node*>(sprite->getUserObject());
    // The test uses the copy, since that is what the player sees. Once the drop is marked, later
    // moves of the same drag skip the work.
    if (m_droppedInPot || !copy || !isOverPot(copy, kPotRadius, engine::Vec2::ZERO)) return true;
    std::vector<std::string> needed;
    // Whole names are compared: with "f1,p1,p4", "p4" is found and "p2" is not. An ingredient
    // outside the recipe just keeps moving and goes back when released.
    Common::sound().split(m_ingredients, ",", needed);
    if (std::find(needed.begin(), needed.end(), sprite->getUserString()) == needed.end())
        return true;
    m_droppedInPot = true;
    // Ending the touch here means the player need not let go; onIngredientTouchEnded() reads the
    // mark and accepts the ingredient.
    if (event && event->touch) sprite->endThisTouch(event->touch);
    return true;
}

void P007::onIngredientTouchEnded(engine::Node* node, KTTouchEvent* event)
{
    auto* sprite = dynamic_cast<KTSprite*>(node);
    if (!sprite) return;
    if (m_droppedInPot) {
        m_droppedInPot = false;
        acceptIngredient(sprite);
        return;
    }
    // A drag that ends near its start may still count as a click, so the moved mark has to agree.
    // Without an event it is treated as a drag.
    const bool tapped = event && event->isClick() && sprite->getUserTag() != -1.0f;
    returnIngredient(sprite, tapped);
}

void P007::returnIngredient(KTSprite* node, bool tapped)
{
    node->stopAllActions();
    if (!tapped) {
        restoreBaseNodeStatus(node, kBackSec);
        return;
    }
    // For a tapped potion another sound replaces the pick-up sound; a flower keeps the one already
    // playing.
    if (node->getUserString()[0] == 'p') {
        Common::sound().stop("MgRoom:mgRoom_008");
        Common::sound().play("MgRoom:mgRoom_007");
    }
    // A tap makes the ingredient hop: 0.3 s to a point 20 above its saved place, then 0.3 s back
    // through the same restore a drag uses.
    node->runAction(engine::Sequence::create({
        engine::MoveTo::create(kHopSec, node->getSavedPosition() + kHop),
        engine::CallFunc::create([this, node] { restoreBaseNodeStatus(node, kHopSec); }),
    }));
}

// ---------------------------------------------------------------------------------------------
void P007::acceptIngredient(KTSprite* node)
{
    node->stopAllActions();
    // An ingredient in the pot must not be picked up again, or it would be counted twice.
    node->setEnabled(false, false);
    m_busy = true;
    const std::string name = node->getUserString();
    auto* copy = dynamic_cast<KTSprite*>(node->clone(false, true));
    engine::Node* potParent = m_pot ? m_pot->getParent() : nullptr;
    float stepSec = 1.0f;
    if (copy && potParent) {
        // One level below the pot, so that the pot covers what drops into it. This copy is
        // separate from the dragged one, which the callbacks of addFlower() and addPotion()
        // remove.
        potParent->addChild(copy, m_pot->getLocalZOrder() - 1);
        if (name[0] == 'f') {
            addFlower(node, copy);
        } else {
            stepSec = addPotion(node, copy);
        }
    } else {
        // With no copy there is no animation whose callback would clear the flag, and it would
        // block the remaining ingredients.
        m_busy = false;
    }
    // The ingredient itself goes to where its copy drops, out of sight.
    if (engine::Node* drop = getLayoutNode(name[0] == 'f' ? "flower_pos" : "potion_pos"))
        node->runAction(
            engine::MoveTo::create(kToPotSec, MUtils::getNodePosition(drop, node->getParent())));
    markPromptSlot(name);

    ++m_addedCount;
    // For a flower this is 1 + 1 = 2 s, after the flag is cleared at 1.5 s. A potion with an
    // animation of 3 s gives 4 s, with the flag cleared at 3.5 s.
    const float nextSec = stepSec + kNextStepDelaySec;
    if (m_addedCount < 3) {
        runAction(engine::Sequence::create({engine::DelayTime::create(nextSec),
                                            engine::CallFunc::create([this] { startTipLoop(); })}));
        return;
    }
    // After the third ingredient the column slides up by 300 and hides, which also closes the
    // shelf, because the touch handler needs a visible column.
    if (m_promptColumn) {
        m_promptColumn->stopAllActions();
        m_promptColumn->runAction(engine::Sequence::create({
            engine::MoveTo::create(kPromptLeaveSec, m_promptColumn->getSavedPosition() +
                                                        engine::Vec2(0.0f, kPromptRise)),
            engine::Hide::create(),
        }));
    }
    // Runs on the page beside the column's exit, and waits for the last ingredient's step before
    // the wand comes in.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(nextSec), engine::CallFunc::create([this] { makeFire(); })}));
}

void P007::addFlower(KTSprite* node, KTSprite* copy)
{
    if (engine::Node* drop = getLayoutNode("flower_pos"))
        copy->setPosition(MUtils::getNodePosition(drop, copy->getParent()));
    const float turn = KTUtils::randomInt(2) == 0 ? kFlowerEndRotation : -kFlowerEndRotation;
    // Timeline: 0.5 s of waiting, 1 s of falling, shrinking and turning, then the flag is cleared
    // at 1.5 s and the copy fades for 0.5 s. The pot's position can be used unconverted because
    // the copy shares the pot's parent.
    copy->runAction(engine::Sequence::create({
        engine::DelayTime::create(kCopyDelaySec),
        engine::CallFunc::create([this, node, copy] {
            // The falling copy appears in the same callback that removes the dragged one, so the
            // flower is neither doubled nor missing for a moment.
            copy->setVisible(true);
            if (auto* dragged = dynamic_cast<engine::Node*>(node->getUserObject()))
                dragged->removeFromParent();
            // Cleared so that nothing later reaches the removed copy through the node.
            node->setUserObject(nullptr);
            // A separate action, so the sound comes halfway through the fall without delaying it.
            copy->runAction(engine::Sequence::create(
                {engine::DelayTime::create(kFlowerSoundDelaySec),
                 engine::CallFunc::create([] { Common::sound().play("MgRoom:mgRoom_002"); })}));
        }),
        engine::Spawn::create({
            engine::MoveTo::create(kFlowerFallSec, m_pot->getPosition()),
            engine::ScaleTo::create(kFlowerFallSec, kFlowerEndScale),
            engine::RotateTo::create(kFlowerFallSec, turn),
        }),
        engine::CallFunc::create([this, node] {
            m_busy = false;
            if (auto* gray = dynamic_cast<engine::Node*>(node->getUserRef()))
                gray->setVisible(true);
        }),
        engine::FadeOut::create(kFadeSec),
        engine::Hide::create(),
    }));
}

// The pouring potion; returns the length of its step (its skeleton's animation).
float P007::addPotion(KTSprite* node, KTSprite* copy)
{
    // Skips the letter: "p3" gives 3, which picks both the skeleton and the poured bottle's
    // picture.
    const int number = std::atoi(node->getUserString().c_str() + 1);
    auto* pour =
        dynamic_cast<KTSkeletonAnimation*>(getLayoutNode("potion_ani_" + twoDigits(number)));
    const std::string animation = number == 1 ? "aniMgPotion02" : "aniMgPotion01";
    // Without the skeleton or its animation the length is 0, and the fixed sound times below still
    // apply.
    const skeleton::Animation* data = pour ? pour->getAnimation(animation) : nullptr;
    const float stepSec = data ? data->getDuration() : 0.0f;
    if (pour) pour->setVisible(false);
    if (engine::Node* drop = getLayoutNode("potion_pos"))
        copy->setPosition(MUtils::getNodePosition(drop, copy->getParent()));
    // Lets the fade at the end reach the copy's children too.
    copy->setCascadeOpacityEnabled(true);
    // After the first 0.5 s, 1 s and 1.5 s cover the sound, and the last wait fills up to the
    // animation's length. An animation of 4 s leaves 1.5 s, ending the step at 4.5 s; one of 2 s
    // would leave -0.5 s, which is raised to 0, ending it at 3 s.
    copy->runAction(engine::Sequence::create({
        engine::DelayTime::create(kCopyDelaySec),
        engine::CallFunc::create([node, copy, pour, animation, number] {
            if (pour) pour->setVisible(true);
            if (auto* dragged = dynamic_cast<engine::Node*>(node->getUserObject()))
                dragged->removeFromParent();
            node->setUserObject(nullptr);
            copy->loadSpriteTexture(MUtils::newImageFilePath(kPouredPotionFile, twoDigits(number)),
                                    false, true);
            if (pour) pour->playAnimation(animation, false);
        }),
        engine::DelayTime::create(kPourSoundDelaySec),
        engine::CallFunc::create([] { Common::sound().play("MgRoom:mgRoom_001"); }),
        engine::DelayTime::create(kPourSoundSec),
        engine::CallFunc::create([] { Common::sound().stop("MgRoom:mgRoom_001"); }),
        engine::DelayTime::create(std::max(0.0f, stepSec - kPourSoundDelaySec - kPourSoundSec)),
        engine::CallFunc::create([this, node, pour] {
            if (pour) pour->setVisible(false);
            m_busy = false;
            auto* emptied = dynamic_cast<KTSprite*>(node->getUserRef());
            if (!emptied) return;
            // The hidden potion stands at its drop place by now, so the emptied bottle appears
            // there and flies home from it in 0.3 s.
            emptied->setPosition(MUtils::getNodePosition(node, emptied->getParent()));
            emptied->setVisible(true);
            restoreBaseNodeStatus(emptied, kBackSec);
            // At 0.4 s the tint comes after the flight of 0.3 s, when the bottle is back in its
            // place.
            emptied->runAction(engine::Sequence::create(
                {engine::DelayTime::create(kEmptyTintDelaySec), engine::CallFunc::create([emptied] {
                     emptied->setColor(engine::Color3B::GRAY);
                 })}));
        }),
        engine::FadeOut::create(kFadeSec),
        engine::Hide::create(),
    }));
    // Leaves out the 0.5 s before the pour and the fade; the pause the caller adds makes up for
    // the former.
    return stepSec;
}

void P007::markPromptSlot(const std::string& name)
{
    for (int i = 1; i <= 3; ++i) {
        KTSprite* slot = getLayoutSprite("pos" + std::to_string(i));
        if (!slot || slot->getUserString() != name) continue;
        // An emptied name can no longer match an ingredient, so each slot is marked once.
        slot->setUserString("");
        // The slot turns gray after 0.5 s, about when the ingredient reaches the pot.
        slot->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kSlotTintDelaySec),
             engine::CallFunc::create([slot] { slot->setColor(engine::Color3B::GRAY); })}));
        return;
    }
}
