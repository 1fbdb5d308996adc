/*
 * Saves a node's placement, look and enabled state into fields of KTBase, puts them back at once
 * or over time, and builds timed action sequences for that node. A restore gives back whatever the
 * latest matching save stored. The action methods assemble their steps and hand them to runOn,
 * which turns a missing node or action into a null result. Fades go further: runActionFadeTo and
 * runActionFadeOut walk down the tree themselves wherever a node does not cascade its opacity.
 * Saved opacity can also be a fade target, which ties the two halves together.
 */
#include <functional>
#include <vector>

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTActionSetEnabled.h"
#include "framework/touch/KTBase.h"

// Saved node values and the ready-made actions of KTBase (moves, delays, fades).

namespace {

// Both values lie outside the 0 to 255 range, so one int parameter can carry either a plain target
// or a rule that is worked out separately for each node.
constexpr int kCurrentOpacity = -1; // fade targets below 0: from 0 up to ...
constexpr int kSavedOpacity = -2;
constexpr uint8_t kOpaque = 255;

// Calls `fn` on every framework node below `node`, through plain nodes too.
void forEachFrameworkDescendant(engine::Node* node, const std::function<void(KTBase*)>& fn)
{
    // The starting node itself is not visited, so callers deal with it first. Null ends the walk,
    // which lets them pass nodeInstance() unchecked.
    if (!node) return;
    // Taken as a copy, so the loop stays valid if `fn` changes this node's child list.
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        if (KTBase* base = convertToKTBase(child)) fn(base);
        forEachFrameworkDescendant(child, fn);
    }
}

// A wait of `delaySec`, then the call (just the wait when there is nothing to call).
engine::FiniteTimeAction* waitThenCall(float delaySec, const std::function<void()>& callback)
{
    engine::FiniteTimeAction* wait = engine::DelayTime::create(delaySec);
    // Invoking an empty std::function throws, so one is never wrapped in a CallFunc.
    if (!callback || !wait) return wait;
    engine::FiniteTimeAction* call = engine::CallFunc::create(callback);
    if (!call) return wait;
    return engine::Sequence::create({wait, call});
}

// Takes null for either argument, so callers can pass nodeInstance() and a freshly created action
// without checks. A null result means nothing was started.
engine::Action* runOn(engine::Node* node, engine::Action* action)
{
    if (!node || !action) return nullptr;
    return node->runAction(action);
}

// Where a fade goes and whether it starts from 0, for the fade-in targets.
struct FadeTarget {
    uint8_t opacity = kOpaque;
    bool fromZero = false;
};

// With current 180 and saved 90, an opacity of -1 gives 180 from zero, -2 gives 90 from zero, 120
// gives 120 from wherever the node stands, and 300 is cut to 255.
FadeTarget resolveFade(int opacity, uint8_t current, uint8_t saved)
{
    if (opacity == kCurrentOpacity) return {current, true};
    if (opacity == kSavedOpacity) return {saved, true};
    // Other negatives use their low eight bits: -56 & 0xff is 200, so the fade climbs from 0 to
    // 200.
    if (opacity < 0) return {static_cast<uint8_t>(opacity & 0xff), true};
    return {static_cast<uint8_t>(opacity > kOpaque ? kOpaque : opacity), false};
}

// Wait, show (or a zero wait), fade to the target.
engine::Action* runFade(engine::Node* node, float durationSec, const FadeTarget& target,
                        float delaySec, bool show, bool stopActions)
{
    // Has to come before the new sequence is run, or it would end that one too. It clears
    // everything running on the node, including moves and repeats started by other methods here.
    if (stopActions) node->stopAllActions();
    // Happens at once, so a visible node is blank through the whole delay. The target was resolved
    // before this call, so writing 0 cannot spoil one taken from the current opacity.
    if (target.fromZero) node->setOpacity(0);
    // The zero wait keeps the sequence at three steps when nothing is to be shown. With a delay of
    // 1 and a duration of 0.5, the node turns visible at 1 second and reaches its target at 1.5.
    engine::FiniteTimeAction* showStep =
        show ? static_cast<engine::FiniteTimeAction*>(engine::Show::create())
             : engine::DelayTime::create(0.0f);
    engine::FiniteTimeAction* fade = engine::FadeTo::create(durationSec, target.opacity);
    engine::FiniteTimeAction* wait = engine::DelayTime::create(delaySec);
    if (!showStep || !fade || !wait) return nullptr;
    return runOn(node, engine::Sequence::create({wait, showStep, fade}));
}

// Wait, fade out, hide when asked.
engine::Action* runFadeOut(engine::Node* node, float durationSec, float delaySec, bool hide,
                           bool stopActions)
{
    if (stopActions) node->stopAllActions();
    std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(delaySec),
                                                 engine::FadeOut::create(durationSec)};
    // Hiding goes last, at delay plus duration; any earlier and the fade would run on an invisible
    // node.
    if (hide) steps.push_back(engine::Hide::create());
    return runOn(node, engine::Sequence::create(steps));
}

} // namespace

// ---------------------------------------------------------------------------------------
void KTBase::saveCurrentPosition()
{
    // This is a local position, so after a change of parent the same saved value means another
    // spot on screen.
    if (engine::Node* node = nodeInstance()) m_savedPosition = node->getPosition();
}

void KTBase::restoreSavedPosition(float durationSec)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    // A duration of zero or less writes the value within this call. Otherwise the node gets there
    // over later frames, and reading the position right after the call does not yet give the saved
    // one.
    if (durationSec > 0.0f) {
        runOn(node, engine::MoveTo::create(durationSec, m_savedPosition));
    } else {
        node->setPosition(m_savedPosition);
    }
}

// Unlike the shorter overload, this one goes through actions even for a zero duration. The first
// switch comes before the wait, so `enabledBefore` holds for delaySec plus durationSec. The second
// comes before the callback, which therefore runs with `enabledAfter` in force.
void KTBase::restoreSavedPosition(float durationSec, bool enabledBefore, bool enabledAfter,
                                  bool recursive, float delaySec,
                                  const std::function<void()>& callback)
{
    std::vector<engine::FiniteTimeAction*> steps{
        KTActionSetEnabled::create(enabledBefore, recursive),
        engine::DelayTime::create(delaySec),
        engine::MoveTo::create(durationSec, m_savedPosition),
        KTActionSetEnabled::create(enabledAfter, recursive),
    };
    if (callback) steps.push_back(engine::CallFunc::create(callback));
    runOn(nodeInstance(), engine::Sequence::create(steps));
}

// The axes are kept apart, so a node mirrored with scale X -1 and Y 1 comes back mirrored.
void KTBase::saveCurrentScale()
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    m_savedScaleX = node->getScaleX();
    m_savedScaleY = node->getScaleY();
}

void KTBase::restoreSavedScale(float durationSec)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    if (durationSec > 0.0f) {
        runOn(node, engine::ScaleTo::create(durationSec, m_savedScaleX, m_savedScaleY));
    } else {
        node->setScaleX(m_savedScaleX);
        node->setScaleY(m_savedScaleY);
    }
}

void KTBase::saveCurrentRotation()
{
    if (engine::Node* node = nodeInstance()) m_savedRotation = node->getRotationSkewX();
}

void KTBase::restoreSavedRotation(float durationSec)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    if (durationSec > 0.0f) {
        runOn(node, engine::RotateTo::create(durationSec, m_savedRotation));
    } else {
        node->setRotation(m_savedRotation);
    }
}

void KTBase::saveCurrentZOrder()
{
    if (engine::Node* node = nodeInstance()) m_savedZOrder = node->getLocalZOrder();
}

void KTBase::restoreSavedZOrder()
{
    if (engine::Node* node = nodeInstance()) node->setLocalZOrder(m_savedZOrder);
}

void KTBase::saveCurrentGlobalZOrder()
{
    if (engine::Node* node = nodeInstance())
        m_savedGlobalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void KTBase::restoreSavedGlobalZOrder()
{
    if (engine::Node* node = nodeInstance())
        node->setGlobalZOrder(static_cast<float>(m_savedGlobalZOrder));
}

void KTBase::saveCurrentVisible()
{
    if (engine::Node* node = nodeInstance()) m_savedVisible = node->isVisible();
}

void KTBase::restoreSavedVisible()
{
    if (engine::Node* node = nodeInstance()) node->setVisible(m_savedVisible);
}

void KTBase::saveCurrentOpacity()
{
    if (engine::Node* node = nodeInstance()) m_savedOpacity = node->getOpacity();
}

void KTBase::restoreSavedOpacity(float durationSec)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    if (durationSec > 0.0f) {
        runOn(node, engine::FadeTo::create(durationSec, m_savedOpacity));
    } else {
        node->setOpacity(m_savedOpacity);
    }
}

void KTBase::saveCurrentEnabled(bool recursive)
{
    // Each object keeps its flag in itself, so a mixed group can be restored as mixed: with one
    // child on and another off, both states survive whatever is set in between.
    m_savedEnabled = isEnabled();
    if (!recursive) return;
    forEachFrameworkDescendant(nodeInstance(),
                               [](KTBase* base) { base->m_savedEnabled = base->isEnabled(); });
}

void KTBase::restoreSavedEnabled(bool recursive)
{
    // Written object by object from each one's own flag, not by spreading this object's value
    // down. Use the same `recursive` as in the save, or descendants go back to an older flag.
    setEnabled(m_savedEnabled, false);
    if (!recursive) return;
    forEachFrameworkDescendant(nodeInstance(),
                               [](KTBase* base) { base->setEnabled(base->m_savedEnabled, false); });
}

void KTBase::setSavedEnabled(bool enabled, bool recursive)
{
    m_savedEnabled = enabled;
    engine::Node* node = nodeInstance();
    if (!recursive || !node) return;
    // Goes one level down, to direct framework children, and touches stored flags alone. Nothing
    // is enabled or disabled until a restore.
    for (engine::Node* child : node->getChildren()) {
        if (KTBase* base = convertToKTBase(child)) base->m_savedEnabled = enabled;
    }
}

void KTBase::saveCurrentProperties()
{
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Descendants are left out, so their saved flags keep what an earlier recursive save or
    // setSavedEnabled gave them.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// ---------------------------------------------------------------------------------------
engine::Action* KTBase::runActionMoveTo(float durationSec, const engine::Vec2& position,
                                        float delaySec)
{
    engine::FiniteTimeAction* move = engine::MoveTo::create(durationSec, position);
    // Without a delay the bare move is run, so the returned action may be a MoveTo or a Sequence.
    // Callers should rely on neither.
    if (delaySec <= 0.0f) return runOn(nodeInstance(), move);
    return runOn(nodeInstance(),
                 engine::Sequence::create({engine::DelayTime::create(delaySec), move}));
}

engine::Action* KTBase::runActionMoveIn(float durationSec, const engine::Vec2& offset,
                                        float delaySec)
{
    engine::Node* node = nodeInstance();
    if (!node) return nullptr;
    // Home is wherever the node is now, so a call made during another move takes that halfway
    // point as the destination.
    const engine::Vec2 home = node->getPosition();
    // The jump and the hiding take effect before the wait. From (100, 50) with offset (0, -200),
    // the node waits unseen at (100, -150), is shown there and slides back to (100, 50).
    node->setPosition(home + offset);
    node->setVisible(false);
    return runOn(
        node, engine::Sequence::create({engine::DelayTime::create(delaySec), engine::Show::create(),
                                        engine::MoveTo::create(durationSec, home)}));
}

engine::Action* KTBase::runActionMoveOut(float durationSec, const engine::Vec2& offset,
                                         float delaySec)
{
    engine::Node* node = nodeInstance();
    if (!node) return nullptr;
    const engine::Vec2 home = node->getPosition();
    // Hide precedes Place so the jump home is not seen. With home (100, 50) and offset (300, 0),
    // the node travels to (400, 50), vanishes and ends hidden at (100, 50), where a later
    // runActionMoveIn finds the right home.
    return runOn(node,
                 engine::Sequence::create({engine::DelayTime::create(delaySec),
                                           engine::MoveTo::create(durationSec, home + offset),
                                           engine::Hide::create(), engine::Place::create(home)}));
}

engine::Action* KTBase::runActionDelayRemoveSelf(float delaySec)
{
    return runOn(nodeInstance(), engine::Sequence::create({engine::DelayTime::create(delaySec),
                                                           engine::RemoveSelf::create(true)}));
}

engine::Action* KTBase::runActionDelay(float delaySec, const std::function<void()>& callback)
{
    return runOn(nodeInstance(), waitThenCall(delaySec, callback));
}

engine::Action* KTBase::runActionRepeat(float delaySec, unsigned times,
                                        const std::function<void()>& callback)
{
    // The wait is part of what repeats, so even the first call is delayed: 0.5 seconds and 3 times
    // give calls at 0.5, 1.0 and 1.5.
    return runOn(nodeInstance(), engine::Repeat::create(waitThenCall(delaySec, callback), times));
}

engine::Action* KTBase::runActionRepeatForever(float delaySec,
                                               const std::function<void()>& callback)
{
    // Goes on until stopped, for instance through the returned action or by a fade on this node
    // with `stopActions` set.
    return runOn(nodeInstance(), engine::RepeatForever::create(waitThenCall(delaySec, callback)));
}

// ---------------------------------------------------------------------------------------
engine::Action* KTBase::runActionFadeIn(float durationSec, float delaySec, bool show, int depth,
                                        bool stopActions)
{
    // kOpaque is a plain target, for which resolveFade asks for no start at zero, so the zero
    // start has to be set here first.
    setOpacityAndChildren(0);
    return runActionFadeTo(durationSec, kOpaque, delaySec, show, depth, stopActions);
}

engine::Action* KTBase::runActionFadeInCurrentOpacity(float durationSec, float delaySec, bool show,
                                                      int depth, bool stopActions)
{
    // Each node that fades itself climbs back to the opacity it has at the time of the call, so a
    // child at 128 ends at 128, not at full.
    return runActionFadeTo(durationSec, kCurrentOpacity, delaySec, show, depth, stopActions);
}

engine::Action* KTBase::runActionFadeInSavedOpacity(float durationSec, float delaySec, bool show,
                                                    int depth, bool stopActions)
{
    // Relies on saveCurrentOpacity having been called on this object and on each framework child
    // that fades itself, since every one reads its own m_savedOpacity.
    return runActionFadeTo(durationSec, kSavedOpacity, delaySec, show, depth, stopActions);
}

engine::Action* KTBase::runActionFadeTo(float durationSec, int opacity, float delaySec, bool show,
                                        int depth, bool stopActions)
{
    engine::Node* node = nodeInstance();
    if (!node) return nullptr;
    // Decides who does the work: a cascading node passes its opacity on to its children, so fading
    // them as well would dim them twice.
    const bool cascades = node->isCascadeOpacityEnabled();
    // Stays null for a non-cascading layer that needs no showing, though its children may still
    // fade, so null does not always mean that nothing runs.
    engine::Action* own = nullptr;

    // A layer that does not cascade has nothing of its own to fade: it is only shown.
    if (getKTInstanceType() != KTInstanceType::Layer || cascades) {
        own = runFade(node, durationSec, resolveFade(opacity, node->getOpacity(), m_savedOpacity),
                      delaySec, show, stopActions);
    } else if (show && !node->isVisible()) {
        own = runOn(node, engine::Sequence::create(
                              {engine::DelayTime::create(delaySec), engine::Show::create()}));
    }
    if (cascades) return own;

    // Children fade themselves; `depth` says how far down they are shown.
    const bool showChildren = show && depth >= 1;
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        if (KTBase* base = convertToKTBase(child)) {
            // The opacity code is passed on unresolved, so each child works out its own target.
            // With `show` set and depth 1, direct children are shown, while grandchildren fade
            // without being shown.
            base->runActionFadeTo(durationSec, opacity, delaySec, showChildren, depth - 1,
                                  stopActions);
            continue;
        }
        // A plain child has no saved opacity: it comes up to full.
        const FadeTarget target = opacity == kSavedOpacity
                                      ? FadeTarget{kOpaque, true}
                                      : resolveFade(opacity, child->getOpacity(), kOpaque);
        runFade(child, durationSec, target, delaySec, showChildren, stopActions);
    }
    return own;
}

engine::Action* KTBase::runActionFadeOut(float durationSec, float delaySec, bool hide, int depth,
                                         bool stopActions)
{
    engine::Node* node = nodeInstance();
    if (!node) return nullptr;
    const bool cascades = node->isCascadeOpacityEnabled();
    engine::Action* own = nullptr;

    if (getKTInstanceType() != KTInstanceType::Layer || cascades) {
        own = runFadeOut(node, durationSec, delaySec, hide, stopActions);
    } else if (hide) {
        // The layer has to stay visible until its children have faded, so it waits for both times:
        // delay 0.5 and duration 1 hide it at 1.5 seconds.
        own =
            runOn(node, engine::Sequence::create({engine::DelayTime::create(delaySec + durationSec),
                                                  engine::Hide::create()}));
    }
    if (cascades) return own;

    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        if (KTBase* base = convertToKTBase(child)) {
            // The fade carries on below `depth`, but the hiding does not: at depth 1 framework
            // children fade and hide, and framework grandchildren just fade.
            base->runActionFadeOut(durationSec, delaySec, depth > 0 ? hide : false, depth - 1,
                                   stopActions);
        } else if (child->isVisible()) {
            // An invisible plain child is passed over, so its opacity and running actions stay as
            // they are.
            runFadeOut(child, durationSec, delaySec, hide, stopActions);
        }
    }
    return own;
}
