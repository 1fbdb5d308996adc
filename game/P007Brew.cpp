// The magic room after the ingredients: the wand lights the fire, the spoon stirs the brew
// and fills the bottle the dish brings.
#include "game/P007.h"

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"

namespace {

// Carries the brew from the lit fire to the filled bottle as a chain of timed action sequences,
// where the callback near the end of one step starts the next or makes the next drag possible. The
// player's drags join the steps: the move handlers detect arrival and end the touch, and the ended
// handlers start the step. Wand at the fire leads to the spoon, spoon over the pot to stirring and
// the dish, spoon at the bottle to pouring and the next button. The spoon exists twice, a
// draggable copy on the page and the layout's own, which follows it, and the steps switch which
// one is visible. initSpoon() has to run before moveInSpoon(), which does nothing without the
// copy.
constexpr float kSlideInSec = 1.0f;
constexpr float kBobSec = 0.3f;
const engine::Vec2 kBob(0.0f, 20.0f);
constexpr float kWandBobWaitSec = 2.0f;
constexpr float kSpoonBobWaitSec = 3.0f;
constexpr float kGrabSec = 0.2f;
// Added to the touch point, so the grabbed wand sits up and to the left of the finger. A touch at
// (400, 300) sends it to (350, 350).
const engine::Vec2 kWandGrab(-50.0f, 50.0f);
const engine::Vec2 kFireTarget(0.0f, 80.0f);
// This and the leave place go straight into MoveTo, so they are in the space of the wand's parent,
// unlike the slide-in corner, which is converted first.
const engine::Vec2 kWandCirclePlace(600.0f, 270.0f);
const engine::Vec2 kWandLeavePlace(1050.0f, 170.0f);
constexpr float kWandToCircleSec = 0.3f;
constexpr float kWandCircleSec = 3.5f;
constexpr float kWandLeaveSec = 1.0f;
// Counted from the moment the fire is lit. The spoon's slide of 1 s is over well before the wand
// disappears.
constexpr float kWandHideDelaySec = 3.0f;
constexpr float kCircleStepSec = 0.1f;
constexpr float kCircleSpeed = 5.0f;
constexpr float kWandRadius = 80.0f;
constexpr float kStirRadius = 45.0f;
// Subtracted from the touch point, while the wand's offset is added. A touch at (400, 300) sends
// the spoon to (350, 230).
const engine::Vec2 kSpoonGrab(50.0f, 70.0f);
constexpr float kSpoonInset = 20.0f;
constexpr float kSpoonDrop = 80.0f;
constexpr float kSpoonTipWaitSec = 5.0f;
constexpr float kSpoonTipPauseSec = 0.8f;
constexpr float kStirMoveSec = 0.5f;
const engine::Vec2 kStirPlace(20.0f, 100.0f); // below-left of the potion's place
constexpr float kStirSoundEverySec = 1.0f;
// Together with the interval above this also sets how long the spoon circles: 4 sounds, 1 s apart,
// make 4 s.
constexpr int kStirSounds = 4;
const engine::Vec2 kPourPlace(103.0f, 160.0f); // from the bottle
// Used twice in bottle(), for the copy's move and for the wait on the layout spoon, so that the
// pour begins just as the move ends.
constexpr float kPourMoveSec = 0.5f;
constexpr float kPourSec = 1.5f;
constexpr float kSpoonFadeSec = 1.0f;
constexpr float kDishDelaySec = 1.0f;
constexpr float kDishMoveSec = 1.0f;
constexpr const char* kSpoonStars = "particles/show_star2.plist";

KTSprite* childSprite(engine::Node* node, const char* name)
{
    // A null parent, a missing child and a child of another type all give null, so callers need a
    // single test.
    return node ? dynamic_cast<KTSprite*>(node->getChildByName(name)) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
void P007::initSpoon()
{
    m_stirred = false;
    m_layoutSpoon = getLayoutSprite("spoon");
    if (!m_layoutSpoon) return;
    // Read from the mixture, so the recipe must be drawn before this runs. For "m4" the spoon's
    // water gets the number "04" and the pouring water "04_1".
    const std::string water = getMagicWaterNumber();
    if (KTSprite* inSpoon = childSprite(m_layoutSpoon, "mgwater01"))
        inSpoon->loadSpriteTexture(MUtils::newImageFilePath(inSpoon->getSpriteFileName(), water),
                                   false, true);
    if (KTSprite* pouring = childSprite(m_layoutSpoon, "mgwater02"))
        pouring->loadSpriteTexture(
            MUtils::newImageFilePath(pouring->getSpriteFileName(), water + "_1"), false, true);
    // Cloned only after the water textures are set, so that the copy is made from a spoon that
    // already carries this recipe's water.
    m_spoon = dynamic_cast<KTSprite*>(m_layoutSpoon->cloneToNode(this, 1, false, true));
    if (!m_spoon) return;
    m_spoon->setUserObject(m_layoutSpoon);
    m_spoon->setVisible(false);
    m_layoutSpoon->setVisible(false);
    // Since the layout spoon follows the copy even while hidden, stir() and bottle() can swap the
    // two by visibility alone, with no repositioning.
    m_layoutSpoon->followNode(m_spoon, engine::Vec2::ZERO, false, false);
    m_spoon->noClickMoveEffect();
    m_spoon->setMoveAble(true);
    m_spoon->setRelativeMove(true);
    m_spoon->setOnTouchAble(
        [this](engine::Node* n, KTTouchEvent* e) { return onSpoonTouchAble(n, e); });
    m_spoon->setOnWillMoveTo(
        [this](engine::Node* n, KTTouchEvent* e) { return onSpoonWillMoveTo(n, e); });
    m_spoon->setOnTouchEnded([this](engine::Node* n, KTTouchEvent* e) { onSpoonTouchEnded(n, e); });
}

void P007::bobForEver(KTSprite* node, float waitSec)
{
    // One round is the wait, then 0.3 s up by 20 and 0.3 s down again, so the wand's takes 2.6 s
    // and the spoon's 3.6 s. The two moves cancel out and the node does not drift over many
    // rounds. The loop ends only when the node's actions are stopped, which the touch handlers do
    // before they move it.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(waitSec),
        engine::MoveBy::create(kBobSec, kBob),
        engine::MoveBy::create(kBobSec, -kBob),
    })));
}

// ---------------------------------------------------------------------------------------------
void P007::makeFire()
{
    Common::sound().play("npc_fire");
    m_wand = getLayoutSprite("mgWand");
    if (!m_wand) return;
    // Off during the slide-in: onWandTouchAble() refuses a disabled wand, and the last callback
    // below enables it again.
    m_wand->setEnabled(false, false);
    m_wand->noClickMoveEffect();
    m_wand->setMoveAble(true);
    m_wand->setRelativeMove(true);
    m_wand->setOnTouchAble(
        [this](engine::Node* n, KTTouchEvent* e) { return onWandTouchAble(n, e); });
    m_wand->setOnWillMoveTo(
        [this](engine::Node* n, KTTouchEvent* e) { return onWandWillMoveTo(n, e); });
    m_wand->setOnTouchEnded([this](engine::Node* n, KTTouchEvent* e) { onWandTouchEnded(n, e); });
    // Half the wand's size in from the right and bottom edges of the visible area. With an origin
    // of (0, 0), a visible width of 1000 and a wand of 200 x 100, the place is (900, 50).
    const engine::Size size = m_wand->getContentSize();
    const engine::Vec2 corner =
        m_visibleOrigin + engine::Vec2(m_visibleSize.width - size.width / 2.0f, size.height / 2.0f);
    m_wand->stopAllActions();
    m_wand->runAction(engine::Sequence::create({
        engine::MoveTo::create(kSlideInSec,
                               MUtils::getPositionFromTo(corner, m_wand->getParent(), this)),
        engine::CallFunc::create([this] {
            // Saved before the bob starts, so that the saved place is the resting one and not a
            // point halfway up.
            m_wand->saveCurrentPosition();
            bobForEver(m_wand, kWandBobWaitSec);
            m_wand->setEnabled(true, false);
        }),
    }));
}

bool P007::isWandAtFire() const
{
    // The distance is measured from a child at the wand's tip, not from the wand's own position.
    // If the tip or the fire is missing from the layout, the wand counts as not at the fire.
    engine::Node* tip = m_wand ? m_wand->getChildByName("star_pos") : nullptr;
    engine::Node* fire = getLayoutNode("fire");
    if (!tip || !fire) return false;
    // Both points are in world space, as the two nodes may have different parents. With the fire
    // at (500, 200) the target is (500, 280). A tip at (600, 380) is about 141 away and counts;
    // one at (620, 390) is about 163 away and does not.
    const engine::Vec2 target = MUtils::getWorldPosition(fire) + kFireTarget;
    return MUtils::getWorldPosition(tip).distance(target) < kWandFireDistance;
}

bool P007::onWandTouchAble(engine::Node* /*node*/, KTTouchEvent* event)
{
    if (!m_wand || !m_wand->isEnabled()) return false;
    // Ends the bob, which would otherwise go on shifting the wand during the drag.
    m_wand->stopAllActions();
    if (event) m_wand->runActionMoveTo(kGrabSec, event->point + kWandGrab);
    Common::sound().play("MgRoom:mgRoom_008");
    return true;
}

bool P007::onWandWillMoveTo(engine::Node* /*node*/, KTTouchEvent* event)
{
    // Only ends the touch; the lighting is left to onWandTouchEnded(), which tests the distance
    // again. That way a wand released at the fire by the player and one stopped here take the same
    // path.
    if (m_wand->isEnabled() && isWandAtFire() && event && event->touch)
        m_wand->endThisTouch(event->touch);
    return true;
}

void P007::onWandTouchEnded(engine::Node* /*node*/, KTTouchEvent* /*event*/)
{
    // Dropped anywhere else, the wand stays where it is.
    if (m_wand->isEnabled() && isWandAtFire()) lightFire();
}

void P007::lightFire()
{
    // Done first, since both wand handlers test the enabled state: once it is off, no further
    // touch can light the fire a second time.
    m_wand->setEnabled(false, false);
    m_wand->stopAllActions();
    // Timeline: 0.3 s to the circling place, 3.5 s of circling, 1 s to the leaving place. The fire
    // is therefore lit 4.8 s after the drop, and the wand is hidden 3 s later, at 7.8 s.
    m_wand->runAction(engine::Sequence::create({
        engine::MoveTo::create(kWandToCircleSec, kWandCirclePlace),
        engine::CallFunc::create([this] {
            MUtils::runActionCircle(m_wand, kCircleStepSec, kWandRadius, kCircleSpeed,
                                    engine::Vec2(-kWandRadius, 0.0f));
            Common::sound().play("MgRoom:mgRoom_005");
            // Kept as the wand's user reference so that the callback after the last move can find
            // the stars and stop them.
            m_wand->setUserRef(MUtils::createParticle(m_wand->getChildByName("star_pos"),
                                                      "particles/mgStar.plist", true,
                                                      engine::Vec2::ZERO, 0.0f));
        }),
        engine::DelayTime::create(kWandCircleSec),
        engine::CallFunc::create([this] {
            Common::sound().stop("MgRoom:mgRoom_005");
            // The circle runs beside this sequence, which merely waits for it. It has to stop
            // before the next MoveTo, or both would set the wand's position.
            MUtils::stopActionCircle(m_wand);
        }),
        engine::MoveTo::create(kWandLeaveSec, kWandLeavePlace),
        engine::CallFunc::create([this] {
            if (auto* stars = dynamic_cast<engine::ParticleSystem*>(m_wand->getUserRef()))
                stars->stopSystem();
            Common::sound().play("MgRoom:mgRoom_004");
            MUtils::createParticle(getLayoutNode("fire"), "particles/fire.plist", true,
                                   engine::Vec2::ZERO, 0.0f);
            MUtils::createParticle(getLayoutNode("streamer_pos"), "particles/mermaid001.plist",
                                   true, engine::Vec2::ZERO, 0.0f);
            // The spoon runs its own sequence from here on, while this one still waits to hide the
            // wand.
            moveInSpoon();
        }),
        engine::DelayTime::create(kWandHideDelaySec),
        engine::CallFunc::create([this] {
            m_wand->setVisible(false);
            Common::sound().play("hot_water");
        }),
    }));
}

// ---------------------------------------------------------------------------------------------
void P007::moveInSpoon()
{
    if (!m_spoon) return;
    m_spoon->setVisible(true);
    // The target is worked out in world space and then converted to the parent's. With an origin
    // of 0, a visible width of 1000 and a spoon 200 wide, x is 1000 - 100 - 20 = 880; y ends 80
    // below where the spoon stands now.
    const engine::Vec2 world = MUtils::getWorldPosition(m_spoon);
    const engine::Vec2 target(m_visibleOrigin.x + m_visibleSize.width -
                                  m_spoon->getContentSize().width / 2.0f - kSpoonInset,
                              world.y - kSpoonDrop);
    m_spoon->runAction(engine::Sequence::create({
        engine::MoveTo::create(kSlideInSec,
                               MUtils::getPositionFromTo(target, m_spoon->getParent(), nullptr)),
        engine::CallFunc::create([this] {
            m_spoon->saveCurrentPosition();
            bobForEver(m_spoon, kSpoonBobWaitSec);
        }),
    }));
}

void P007::showDraggedSpoon()
{
    // The reverse of the swap in stir(). The copy is on screen again, so the leave to be touched
    // while invisible, given by moveInDish(), is withdrawn.
    m_spoon->setVisible(true);
    if (m_layoutSpoon) m_layoutSpoon->setVisible(false);
    m_spoon->setInvisibleTouchAble(false);
}

bool P007::onSpoonTouchAble(engine::Node* /*node*/, KTTouchEvent* event)
{
    // Both arrival marks start afresh with each touch, so a mark can only come from the drag in
    // progress.
    m_spoonInPot = false;
    m_spoonAtBottle = false;
    m_spoon->stopAllActions();
    Common::sound().play("MgRoom:mgRoom_008");
    // Without an event the spoon moves to its own position, so the callback after the move still
    // runs.
    const engine::Vec2 to = event ? event->point - kSpoonGrab : m_spoon->getPosition();
    m_spoon->runAction(engine::Sequence::create({
        engine::MoveTo::create(kGrabSec, to),
        engine::CallFunc::create([this] {
            // Matters after the stir, when the copy is hidden: if the grab alone has pulled it
            // clear of the pot, the copy is shown at once. Before the stir the copy is visible and
            // nothing changes.
            if (!isOverPot(m_spoon, kSpoonAwayRadius, engine::Vec2(-30.0f, 0.0f)) &&
                !m_spoon->isVisible())
                showDraggedSpoon();
        }),
    }));
    // Until the brew is stirred, each touch starts the hint over: after 5 s the arrow points at
    // the pot, is hidden, and the round repeats. Reaching the pot ends it in onSpoonWillMoveTo().
    if (!m_stirred && m_tipArrow) {
        hideTipArrow();
        m_tipArrow->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::DelayTime::create(kSpoonTipWaitSec),
            tipAt(potPoint(), kSpoonTipPauseSec),
            engine::Hide::create(),
        })));
    }
    return true;
}

bool P007::onSpoonWillMoveTo(engine::Node* /*node*/, KTTouchEvent* event)
{
    engine::Touch* touch = event ? event->touch : nullptr;
    // The order of the cases follows the brew. Before the stir, reaching the pot ends the drag.
    // After it, the copy is hidden and must first leave the pot, which shows it again. Only a
    // visible copy is then tested against the bottle, so that test begins with the move after the
    // swap at the earliest.
    if (isOverPot(m_spoon, kPotRadius, engine::Vec2::ZERO) && !m_stirred) {
        m_spoonInPot = true;
        hideTipArrow();
        if (touch) m_spoon->endThisTouch(touch);
    } else if (!isOverPot(m_spoon, kSpoonAwayRadius, engine::Vec2(-30.0f, 0.0f)) &&
               !m_spoon->isVisible()) {
        showDraggedSpoon();
    } else if (m_stirred && m_spoon->isVisible() && !m_spoonAtBottle) {
        auto* target = dynamic_cast<KTBase*>(getLayoutSprite("bottle001"));
        // Just the lower-left 40 x 40 of the spoon's content has to touch the bottle. With its
        // origin at (300, 200) the square ends at (340, 240), so a bottle spanning x 330 to 400
        // and y 100 to 220 is hit.
        const engine::Rect corner(m_spoon->getContentRectInWorld().origin,
                                  engine::Size(40.0f, 40.0f));
        if (target && corner.intersectsRect(target->getContentRectInWorld())) {
            m_spoonAtBottle = true;
            if (touch) m_spoon->endThisTouch(touch);
        }
    }
    return true;
}

void P007::onSpoonTouchEnded(engine::Node* /*node*/, KTTouchEvent* /*event*/)
{
    // Each mark is cleared before its step starts, so one drag starts one step. Released
    // elsewhere, the spoon starts nothing, and its bob, stopped by the touch, is not resumed here.
    if (m_spoonInPot) {
        m_spoonInPot = false;
        stir();
    } else if (m_spoonAtBottle) {
        m_spoonAtBottle = false;
        bottle();
    }
}

// ---------------------------------------------------------------------------------------------
void P007::stir()
{
    // Set before any movement: from now on the pot no longer ends a drag and a touch no longer
    // starts the hint.
    m_stirred = true;
    // The grab move of 0.2 s may still be running when the spoon arrives, and would pull against
    // the moves below.
    m_spoon->stopAllActions();
    engine::Node* place = getLayoutNode("potion_pos");
    const engine::Vec2 potion =
        place ? MUtils::getNodePosition(place, m_spoon->getParent()) : m_spoon->getPosition();
    std::vector<engine::FiniteTimeAction*> steps = {
        engine::MoveTo::create(kStirMoveSec, potion),
        engine::CallFunc::create([this] {
            // From here the layout's spoon is the one seen, drawn at its own place in the layout's
            // order, while the copy moves on unseen and leads it.
            m_spoon->setVisible(false);
            if (m_layoutSpoon) m_layoutSpoon->setVisible(true);
        }),
        engine::MoveTo::create(kStirMoveSec, potion - kStirPlace),
        engine::CallFunc::create([this] {
            MUtils::runActionCircle(m_spoon, kCircleStepSec, kStirRadius, kCircleSpeed,
                                    engine::Vec2(-kStirRadius, 0.0f));
        }),
    };
    // These waits are also what keeps the circling going. With the two moves of 0.5 s before them,
    // the stir takes 5 s in all.
    for (int i = 0; i < kStirSounds; ++i) {
        steps.push_back(
            engine::CallFunc::create([] { Common::sound().play("MgRoom:mgRoom_003"); }));
        steps.push_back(engine::DelayTime::create(kStirSoundEverySec));
    }
    steps.push_back(engine::CallFunc::create([this] {
        MUtils::stopActionCircle(m_spoon);
        KTSprite* water = childSprite(m_spoon, "mgwater01");
        // Only the copy's stars are kept as a user reference, where bottle() looks for them. The
        // layout spoon gets stars and water too, because either spoon may be the visible one from
        // now on.
        m_spoon->setUserRef(
            MUtils::createParticle(m_spoon, water, kSpoonStars, true, engine::Vec2::ZERO, 0.0f));
        MUtils::createParticle(m_layoutSpoon, water, kSpoonStars, true, engine::Vec2::ZERO, 0.0f);
        if (water) water->setVisible(true);
        if (KTSprite* layoutWater = childSprite(m_layoutSpoon, "mgwater01"))
            layoutWater->setVisible(true);
        moveInDish();
        bobForEver(m_spoon, kSpoonBobWaitSec);
    }));
    m_spoon->runAction(engine::Sequence::create(steps));
}

void P007::moveInDish()
{
    Common::sound().play("npc_finish");
    if (!m_dish) return;
    // Half its width from the left edge, at its present height: a dish 300 wide goes to x = 150
    // when the visible area starts at 0.
    const engine::Vec2 world(m_visibleOrigin.x + m_dish->getContentSize().width / 2.0f,
                             MUtils::getWorldPosition(m_dish).y);
    m_dish->runAction(engine::Sequence::create({
        engine::DelayTime::create(kDishDelaySec),
        engine::CallFunc::create([] { Common::sound().play("dish_move"); }),
        engine::MoveTo::create(kDishMoveSec,
                               MUtils::getPositionFromTo(world, m_dish->getParent(), nullptr)),
        engine::CallFunc::create([this] {
            if (engine::Node* empty = getLayoutNode("bottle002")) empty->setVisible(false);
            if (engine::Node* open = getLayoutNode("bottle004")) open->setVisible(true);
            // The copy has been hidden since the stir, so it must accept touches while invisible
            // for the player to pick it up again. This waits until the dish stands, 2 s after the
            // call, so there is a bottle to go to.
            if (m_spoon) m_spoon->setInvisibleTouchAble(true);
        }),
    }));
}

void P007::bottle()
{
    m_spoon->stopAllActions();
    // Stops a new drag from interrupting the pour or starting it again.
    m_spoon->setEnabled(false, false);
    engine::Node* empty = getLayoutNode("bottle002");
    const engine::Vec2 to =
        (empty ? MUtils::getNodePosition(empty, m_spoon->getParent()) : m_spoon->getPosition()) +
        kPourPlace;
    m_spoon->runActionMoveTo(kPourMoveSec, to);
    // With no layout spoon there is no pour to show, and the brew is finished straight away.
    if (!m_layoutSpoon) {
        finishBottle();
        return;
    }
    // Runs on the layout spoon while the copy makes its own move. The number is set after 0.5 +
    // 1.5 = 2 s, and finishBottle() follows after the 1 s fade, at 3 s.
    m_layoutSpoon->runAction(engine::Sequence::create({
        engine::DelayTime::create(kPourMoveSec),
        engine::CallFunc::create([this] {
            m_spoon->setVisible(false);
            m_layoutSpoon->setVisible(true);
            Common::sound().play("MgRoom:mgRoom_006");
            if (KTSprite* pouring = childSprite(m_layoutSpoon, "mgwater02"))
                pouring->setVisible(true);
        }),
        engine::DelayTime::create(kPourSec),
        engine::CallFunc::create([this] {
            Common::sound().stop("MgRoom:mgRoom_006");
            // Set before the bottle's texture is loaded, because the file name is built from it.
            g_flagMagicWater = getMagicWaterNumber();
            if (m_resultBottle) {
                m_resultBottle->loadSpriteTexture(
                    MUtils::newImageFilePath(m_resultBottle->getSpriteFileName(), g_flagMagicWater),
                    false, true);
                m_resultBottle->setVisible(true);
            }
            Common::sound().play("MgRoom:mgRoom_009");
            MUtils::createParticle(m_resultBottle, "particles/dressup_star_01.plist", true,
                                   engine::Vec2::ZERO, 0.0f);
            if (auto* stars = dynamic_cast<engine::ParticleSystem*>(m_spoon->getUserRef()))
                stars->stopSystem();
        }),
        engine::FadeOut::create(kSpoonFadeSec),
        engine::Hide::create(),
        engine::CallFunc::create([this] { finishBottle(); }),
    }));
}

void P007::finishBottle()
{
    m_bottled = true;
    // The pour has normally set the number already. This fills an empty one when bottle() came
    // here without pouring; a value already present is kept.
    if (g_flagMagicWater.empty()) g_flagMagicWater = getMagicWaterNumber();
    if (engine::Node* empty = getLayoutNode("bottle002")) empty->setVisible(true);
    if (engine::Node* open = getLayoutNode("bottle004")) open->setVisible(false);
    if (m_nextButton) m_nextButton->setVisible(true);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // A missing key reads as true, so the first finished brew writes false and saves it, and later
    // ones leave the store alone.
    if (store->getBoolForKey(kFirstBrewKey, true)) {
        store->setBoolForKey(kFirstBrewKey, false);
        (void)store->flush();
    }
    if (m_skipButton) m_skipButton->setVisible(false);
}
