// The human dress-up page's first phase: the mermaid beside the bottle of magic water, the
// bottle dragged to her or the magic button, and the transformation into the human.
#include "game/P008.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"
#include "game/dressup/Outfit.h"

#include <algorithm>
#include <functional>

namespace {

// Origin and size, tested against the bottle's world position: x from 195 to 545 and y from 500 to
// 1000.
const engine::Rect kDropRect(195.0f, 500.0f, 350.0f, 500.0f);
const engine::Vec2 kPourPoint(120.0f, 900.0f);
const engine::Vec2 kPourParticleOffset(115.0f, 65.0f);
constexpr const char* kBottleStars = "particles/dressup_star_01.plist";
constexpr const char* kTrailParticle = "particles/dressup_m004.plist";
constexpr const char* kChangeStars = "particles/dress_star05.plist";
constexpr int kLifted = 100;
constexpr float kHopSec = 0.3f;
const engine::Vec2 kHop(0.0f, 20.0f);
constexpr float kBackSec = 0.3f;
constexpr float kPourMoveSec = 0.3f;
constexpr float kPourTurnSec = 0.2f;
constexpr float kPourAngle = 60.0f;
// The four times count from the same playMagic call and must keep this order, since later steps
// stop the particles that earlier ones left on the model. Moving and tilting the bottle take 0.3 +
// 0.2 seconds, so the stream starts at 0.5, just as the bottle is tilted.
constexpr float kPourParticleAtSec = 0.5f;
constexpr float kTrailsAtSec = 2.0f;
constexpr float kChangeAtSec = 3.0f;
constexpr float kFinishAtSec = 4.0f;
constexpr float kCurveSec = 2.0f;
constexpr float kFadeSec = 1.0f;
constexpr float kLeaveSec = 0.3f;
constexpr float kMenuDelaySec = 0.2f;
const engine::Vec2 kBottleLeave(-300.0f, 0.0f);
const engine::Vec2 kControlsLeave(0.0f, -200.0f);
constexpr long kMagicButtonGuardMs = 1000;

// Gives null for a null node, a missing child or a child that is not a KTSprite, so callers need a
// single test.
KTSprite* childSprite(engine::Node* node, const char* name)
{
    return node ? dynamic_cast<KTSprite*>(node->getChildByName(name)) : nullptr;
}

void fadeOutAndHide(engine::Node* node)
{
    // Hidden nodes are skipped, which lets changeBody pass the mermaid's whole wardrobe without
    // checking what she wears. A node that should fade must be visible before the call.
    if (!node || !node->isVisible()) return;
    node->runAction(
        engine::Sequence::create({engine::FadeOut::create(kFadeSec), engine::Hide::create()}));
}

} // namespace

std::string P008::pourParticleFile()
{
    // The record is inserted as it stands: "02" gives "particles/mgR002.plist". initMagicScene
    // runs putDefault on it beforehand.
    return "particles/mgR0" + g_flagMagicWater + ".plist";
}

// ---------------------------------------------------------------------------------------------
void P008::initMagicScene()
{
    m_dropRect = kDropRect;
    m_pourPoint = kPourPoint;
    m_magicDone = false;
    Outfit::putDefault(g_flagHair);
    Outfit::dressHair(m_model, g_flagHair);
    // Must come before initPotion, which loads the bottle's picture from this record.
    Outfit::putDefault(g_flagMagicWater);
    const std::pair<const char*, std::string*> kAccessories[] = {{"tiara", &g_flagTiara},
                                                                 {"necklace", &g_flagNecklace},
                                                                 {"earring", &g_flagEarings},
                                                                 {"bracelet", &g_flagBracelet},
                                                                 {"prop", &g_flagProp}};
    // Accessories appear here only if something was chosen earlier; no default is put on, in
    // contrast to dressHuman.
    for (const auto& [name, record] : kAccessories) {
        if (!record->empty()) Outfit::showItem(getModelSprite(name), *record);
    }
    dressMermaid();
    initPotion();
    initMagicControls();
}

// The mermaid's clothes as the mermaid page left them.
void P008::dressMermaid()
{
    // The first items are put on only when all three records are empty. A single filled one, such
    // as the waist alone, is taken as a deliberate outfit and left unchanged.
    if (g_flagFishWaist.empty() && g_flagFishDress.empty() && g_flagFishSeries.empty()) {
        g_flagFishWaist = Outfit::kFirstItem;
        g_flagFishDress = Outfit::kFirstItem;
    }
    // A series outfit wins over the separate pieces: with series "03" the "fishDress" sprite is
    // shown, and the waist and short dress records are not looked at.
    if (!g_flagFishSeries.empty()) {
        Outfit::showItem(getModelSprite("fishDress"), g_flagFishSeries);
    } else {
        Outfit::showItem(getModelSprite("fishWaist"), g_flagFishWaist);
        Outfit::showItem(getModelSprite("fishShortDress"), g_flagFishDress);
    }
    // Without a chosen tail the layout's own "oldTail" is shown in its place.
    if (!g_flagFishTail.empty()) {
        Outfit::showItem(getModelSprite("fishTail"), g_flagFishTail);
    } else if (KTSprite* own = getModelSprite("oldTail")) {
        own->setVisible(true);
    }
    if (KTSprite* mermaid = getModelSprite("girl02")) mermaid->setVisible(true);
}

// A shown copy of the character layout's sprite, on the page where it looks the same.
KTSprite* P008::copyToPage(const char* name)
{
    KTSprite* original = getModelSprite(name);
    if (!original) {
        engine::logDebug("P008::copyToPage", std::string("no sprite ") + name);
        return nullptr;
    }
    // The copy belongs to the page and can be dragged and moved off without touching the character
    // layout. It is made visible explicitly, whatever the state of the original.
    auto* copy = dynamic_cast<KTSprite*>(original->cloneToNode(this, kZBottle, false, true));
    if (copy) copy->setVisible(true);
    return copy;
}

void P008::initPotion()
{
    m_disc = copyToPage("disc");
    m_potion = copyToPage("mgPotion");
    // Without a bottle the page still works through the magic button, because the later steps test
    // m_potion before using it.
    if (!m_potion) return;
    for (const char* child : {"bottle001", "bottle002"}) {
        if (KTSprite* part = childSprite(m_potion, child)) part->setVisible(true);
    }
    Outfit::loadItemPicture(m_potion, g_flagMagicWater);
    m_potionStars = MUtils::createParticle(m_potion, kBottleStars, true, engine::Vec2::ZERO, 0.0f);
    // The saved position and z-order are the bottle's home for the bobbing, the hop, the lift and
    // the way back, so they must be stored before anything moves it.
    saveBaseNodeStatus(m_potion);
    m_potion->noClickMoveEffect();
    m_potion->setMoveAble(true);
    m_potion->setRelativeMove(true);
    m_potion->setOnTouchAble(
        [this](engine::Node* n, KTTouchEvent* e) { return onPotionTouchAble(n, e); });
    m_potion->setOnWillMoveTo(
        [this](engine::Node* n, KTTouchEvent* e) { return onPotionWillMoveTo(n, e); });
    m_potion->setOnTouchEnded(
        [this](engine::Node* n, KTTouchEvent* e) { onPotionTouchEnded(n, e); });
}

void P008::initMagicControls()
{
    // This layout only supplies templates: its sprites are cloned onto the page and the layout
    // itself is not added.
    KTLayerJson* controls = KTLayerJson::create(kMagicLayout);
    if (!controls) {
        engine::logDebug("P008::initMagicControls",
                         std::string("no controls from ") + kMagicLayout);
        return;
    }
    auto place = [this, controls](const char* name) -> KTSprite* {
        KTSprite* original = controls->getSubSprite(name);
        auto* copy = original ? dynamic_cast<KTSprite*>(original->clone(false, true)) : nullptr;
        if (!copy) return nullptr;
        // Layout positions do not include the visible origin, so it is added here: a sprite at
        // (320, 60) with an origin of (0, 20) lands at (320, 80).
        copy->setPosition(original->getPosition() + m_visibleOrigin);
        addChild(copy, kZMagicControls);
        return copy;
    };
    m_magicBar = place("bottomBar");
    m_magicButton = place("magic");
    if (m_magicButton) {
        m_magicButton->setOnClick([this](engine::Node*, KTTouchEvent*) {
            // The guard keeps quick repeated presses from replaying the sound; playMagic has its
            // own test against running twice.
            if (!KTUtils::canClick("magicbtn", kMagicButtonGuardMs)) return;
            Common::sound().play("Common:choose_01");
            playMagic();
        });
    }
}

// ---------------------------------------------------------------------------------------------
bool P008::onPotionTouchAble(engine::Node* /*node*/, KTTouchEvent* /*event*/)
{
    // Once the transformation has begun, the bottle belongs to its timed steps and can no longer
    // be picked up.
    if (m_magicDone) return false;
    // A bob still running would pull the bottle away from the finger.
    m_potion->stopActionByTag(kTagBob);
    // Counted from the saved z-order and not the current one, so repeated touches do not add up.
    // From z 3 the bottle goes to 103, above the magic controls at 4.
    m_potion->setLocalZOrder(m_potion->getSavedZOrder() + kLifted);
    Common::sound().play("MgRoom:mgRoom_008");
    m_inDropRect = false;
    return true;
}

bool P008::onPotionWillMoveTo(engine::Node* /*node*/, KTTouchEvent* event)
{
    // The flag is set before the touch is ended, because onPotionTouchEnded reads it to choose
    // between pouring and going home. Ending the touch here starts the pouring without waiting for
    // the finger to lift.
    m_inDropRect = m_dropRect.containsPoint(m_potion->getPositionWorld());
    if (m_inDropRect && event && event->touch) m_potion->endThisTouch(event->touch);
    return true;
}

void P008::onPotionTouchEnded(engine::Node* /*node*/, KTTouchEvent* event)
{
    // A tap only makes the bottle hop, 0.3 seconds up and 0.3 down. It is disabled meanwhile so
    // that a drag cannot compete with the hop, and the closing callback enables it again.
    if (event && event->isClick()) {
        Common::sound().play("MgRoom:mgRoom_007");
        const engine::Vec2 home = m_potion->getSavedPosition();
        m_potion->setEnabled(false, false);
        m_potion->runAction(engine::Sequence::create({
            engine::MoveTo::create(kHopSec, home + kHop),
            engine::MoveTo::create(kHopSec, home),
            engine::CallFunc::create([this] { m_potion->setEnabled(true, false); }),
        }));
        return;
    }
    if (m_inDropRect) {
        m_inDropRect = false;
        playMagic();
        return;
    }
    // A drop outside the area sends the bottle home; onRestoreBaseNodeComplete then puts the cork
    // back.
    restoreBaseNodeStatus(m_potion, kBackSec);
}

void P008::onRestoreBaseNodeComplete(engine::Node* node)
{
    // The bottle back on the saucer with its cork on; after the pouring it stays empty.
    if (node != m_potion || m_magicDone) return;
    if (KTSprite* cork = childSprite(m_potion, "bottle002")) cork->setVisible(true);
    if (KTSprite* put = childSprite(m_disc, "bottle003")) put->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
void P008::playMagic()
{
    // The button and the drag both end here, and whichever comes first wins.
    if (m_magicDone) return;
    if (m_potion) m_potion->stopActionByTag(kTagBob);
    // Set before any step runs, since the touch handler and onRestoreBaseNodeComplete rely on it
    // to leave the bottle alone from now on.
    m_magicDone = true;
    // The steps run as separate delayed actions on the page, so each time is measured from now and
    // not from the end of the previous step.
    auto at = [this](float seconds, const std::function<void()>& step) {
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(seconds), engine::CallFunc::create(step)}));
    };
    pourPotion();
    at(kPourParticleAtSec, [this] { startPourParticle(); });
    at(kTrailsAtSec, [this] { flyTrails(); });
    at(kChangeAtSec, [this] { changeBody(); });
    at(kFinishAtSec, [this] { finishMagic(); });
}

void P008::pourPotion()
{
    if (!m_potion) return;
    // Clears a hop or a return still under way, which would otherwise move the bottle against the
    // pouring.
    m_potion->stopAllActions();
    m_potion->runAction(engine::Sequence::create({
        engine::MoveTo::create(kPourMoveSec, m_pourPoint),
        engine::CallFunc::create([this] {
            if (KTSprite* cork = childSprite(m_potion, "bottle002")) cork->setVisible(false);
            if (KTSprite* put = childSprite(m_disc, "bottle003")) put->setVisible(true);
        }),
        engine::RotateTo::create(kPourTurnSec, kPourAngle),
    }));
}

void P008::startPourParticle()
{
    if (!m_model) return;
    // The model's user reference serves as the slot for the current particle effect. flyTrails
    // stops the stream through it and then stores the change stars there, which finishMagic stops
    // in turn.
    m_model->setUserRef(MUtils::createParticle(this, m_potion, pourParticleFile(), false,
                                               kPourParticleOffset, 0.0f));
    Common::sound().play("Dressup:dressup_mgWater");
}

void P008::flyTrails()
{
    // Has to happen before the slot is overwritten further down, or the stream could no longer be
    // reached through it. The cast gives null when nothing was stored.
    if (auto* pour =
            dynamic_cast<engine::ParticleSystem*>(m_model ? m_model->getUserRef() : nullptr))
        pour->stopSystem();
    // Only the curves the file has make trails.
    const std::vector<MUtils::MovementList> curves =
        MUtils::readBezierActionPlist(kCurveFile, kCurveSec, false);
    // A file with two curves gives two trails at most, one with five is cut to kTrailCount, 3.
    // Empty curves are skipped, so m_trails may be shorter still.
    const size_t count = std::min(curves.size(), static_cast<size_t>(kTrailCount));
    for (size_t i = 0; i < count; ++i) {
        engine::Node* trail = engine::Node::create();
        if (!trail || curves[i].empty()) continue;
        addChild(trail, kZTrail);
        engine::ParticleSystem* sparkle =
            MUtils::createParticle(this, trail, kTrailParticle, true, engine::Vec2::ZERO, 0.0f);
        // Kept on the node so that the callback at the end of the flight can find its own sparkle
        // and stop it.
        trail->setUserObject(sparkle);
        std::vector<engine::FiniteTimeAction*> steps(curves[i].begin(), curves[i].end());
        // Runs as the last action of the trail itself, so the captured pointer is still valid. The
        // node is hidden but remains a child of the page and an entry of m_trails.
        steps.push_back(engine::CallFunc::create([trail] {
            if (auto* done = dynamic_cast<engine::ParticleSystem*>(trail->getUserObject()))
                done->stopSystem();
            trail->setVisible(false);
        }));
        trail->runAction(engine::Sequence::create(steps));
        m_trails.push_back(trail);
    }
    if (m_model)
        m_model->setUserRef(
            MUtils::createParticle(m_model, kChangeStars, false, engine::Vec2::ZERO, 0.0f));
    Common::sound().play("Dressup:dressup_star01");
    if (m_potion) {
        // The size is kept across the change to the blank picture and set again afterwards, so the
        // bottle's geometry does not shrink to that of the new texture.
        const engine::Size size = m_potion->getContentSize();
        m_potion->loadSpriteTexture("base/none.png", false, true);
        m_potion->setContentSize(size);
        // The emptied bottle goes home within 0.3 seconds, well before finishMagic moves it off.
        // As m_magicDone is set, the cork is not put back on arrival.
        restoreBaseNodeStatus(m_potion, kBackSec);
    }
    if (m_potionStars) m_potionStars->stopSystem();
}

void P008::changeBody()
{
    // Comes first because it switches the bodies at once and dresses the human; the lines below
    // then rewind the visible state so that the change can be seen as a cross-fade.
    showScene(2);
    if (KTSprite* mermaid = getModelSprite("girl02")) {
        // showScene has just hidden the mermaid, and fadeOutAndHide ignores hidden nodes, so
        // without this line she would vanish at once.
        mermaid->setVisible(true);
        // With cascading off, the body's fading is not passed on to its child nodes; the clothes
        // get their own fades below.
        mermaid->setCascadeOpacityEnabled(false);
        fadeOutAndHide(mermaid);
    }
    for (const char* name : {"fishWaist", "fishShortDress", "fishDress", "fishTail", "oldTail"})
        fadeOutAndHide(getModelSprite(name));
    if (KTSprite* human = getModelSprite("girl01")) {
        human->setCascadeOpacityEnabled(false);
        // The human is already visible at this point, so she must start fully transparent for the
        // fade-in to show.
        human->setOpacity(0);
        human->runAction(engine::FadeIn::create(kFadeSec));
    }
    // init emptied both dress records, so dressHuman normally puts on the short dress, and that is
    // the one faded in here.
    for (const char* name : {"shoe", "shortDress"}) {
        if (KTSprite* sprite = getModelSprite(name)) {
            sprite->setOpacity(0);
            sprite->runActionFadeIn(kFadeSec);
        }
    }
}

void P008::finishMagic()
{
    if (auto* stars =
            dynamic_cast<engine::ParticleSystem*>(m_model ? m_model->getUserRef() : nullptr))
        stars->stopSystem();
    for (KTSprite* node : {m_potion, m_disc}) {
        if (node)
            node->runAction(engine::Sequence::create(
                {engine::MoveBy::create(kLeaveSec, kBottleLeave), engine::Hide::create()}));
    }
    // Set before the slide begins, so that a photo finishing during these 0.3 seconds does not
    // make the controls visible again.
    m_magicControlsGone = true;
    for (KTSprite* node : {m_magicButton, m_magicBar}) {
        if (node)
            node->runAction(engine::Sequence::create(
                {engine::MoveBy::create(kLeaveSec, kControlsLeave), engine::Hide::create()}));
    }
    // Waits 0.3 + 0.2 = 0.5 seconds so that the bottle and controls are gone first; the menu thus
    // starts about 4.5 seconds after playMagic.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kLeaveSec + kMenuDelaySec),
        engine::CallFunc::create([this] {
            moveScrollMenuIn();
            rebuildPopupMenu();
        }),
    }));
}
