/*
 * Gives a scene node touch handling by mixing this class into it and reaching the node part
 * through nodeInstance(). Setting a callback recomputes the click and move flags; entering the
 * scene, or switching a flag on while the node runs, turns the flags into registered listeners,
 * whose lambdas pass the touches to this object's handlers. The doEvent methods then call the
 * stored callbacks. Leaving the scene drops the listeners again, unless automatic registration is
 * off. The pressed look goes from setIsSelected() through setEffect() to the node and its
 * children.
 */
#include "framework/touch/KTBase.h"

#include "engine/base/ClassCast.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerTouchAllAtOnce.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

// Listener set-up, flags, callbacks and looks. The touch algorithms are in KTBaseTouch.cpp,
// saved values and ready-made actions in KTBaseActions.cpp, spaces, following and cloning
// in KTBaseSpace.cpp.

int KTBase::s_globalMovingTouchId = -1;
unsigned KTBase::s_endTouchCount = 0;

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kDefaultEffectOpacity = 180; // the ready-made press look (a fresh node has 200)
constexpr engine::Color3B kEffectGrey(166, 166, 166);

engine::EventDispatcher* dispatcher()
{
    return engine::Director::getInstance()->getEventDispatcher();
}

// Unregisters and releases a listener this object registered.
template <typename L> void dropListener(L*& listener)
{
    // The pointer is taken by reference and nulled below, so dropping the same slot twice, on exit
    // and again in the destructor, does nothing the second time.
    if (!listener) return;
    dispatcher()->removeEventListener(listener);
    listener->release();
    listener = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
KTBase::KTBase() = default;

KTBase::~KTBase()
{
    // The node part is still alive here (it is the first base), but the cross-cast no
    // longer works: only what needs no node is undone; the node's own destructor drops its
    // schedules and scene-graph listeners.
    if (m_touching && m_touchId == s_globalMovingTouchId) s_globalMovingTouchId = -1;
    // The listeners' lambdas capture this, so they must be unregistered before the object is gone.
    // With automatic registration off, doOnExit() leaves them in place and they can still be here.
    dropListener(m_advertListener);
    dropListener(m_oneByOneListener);
    dropListener(m_allAtOnceListener);
    if (m_followingNode) m_followingNode->release();
    m_followingNode = nullptr;
    if (m_userRef) m_userRef->release();
    m_userRef = nullptr;
}

engine::Node* KTBase::nodeInstance() const
{
    // The cast is made on first use and its result cached. An object without a node part gives
    // null, which the callers in this file check before using the node.
    if (!m_node) m_node = engine::classCast<engine::Node>(const_cast<KTBase*>(this));
    return m_node;
}

KTBase* convertToKTBase(engine::Node* node)
{
    return engine::classCast<KTBase>(node);
}

KTInstanceType KTBase::nodeKTInstanceType(engine::Node* node)
{
    const KTBase* base = convertToKTBase(node);
    return base ? base->getKTInstanceType() : KTInstanceType::None;
}

// ---------------------------------------------------------------------------------------
void KTBase::setOnClick(const KTTouchCallback& callback)
{
    m_onClick = callback;
    // The flag is worked out from the two callbacks alone: clearing the click callback keeps the
    // node clickable while a double-click callback remains, and a value set directly with
    // setClickAble() is overwritten.
    setClickAble(m_onClick || m_onDoubleClick);
}

void KTBase::setOnDoubleClick(const KTTouchCallback& callback)
{
    m_onDoubleClick = callback;
    setClickAble(m_onClick || m_onDoubleClick);
}

void KTBase::setOnMoving(const KTTouchCallback& callback)
{
    m_onMoving = callback;
    // The three move callbacks share one flag, so clearing one of them leaves the node movable as
    // long as another is set.
    setMoveAble(m_onMoving || m_onMoveEnded || m_onWillMoveTo);
}

void KTBase::setOnMoveEnded(const KTTouchCallback& callback)
{
    m_onMoveEnded = callback;
    setMoveAble(m_onMoving || m_onMoveEnded || m_onWillMoveTo);
}

void KTBase::setOnWillMoveTo(const KTTouchFilter& callback)
{
    m_onWillMoveTo = callback;
    setMoveAble(m_onMoving || m_onMoveEnded || m_onWillMoveTo);
}

void KTBase::setOnTouchAble(const KTTouchFilter& callback)
{
    // Unlike the click and move setters, this one changes no flag, so the filter alone does not
    // get a listener registered. The same holds for the ended, cancelled and selected callbacks
    // below.
    m_onTouchAble = callback;
}

void KTBase::setOnTouchEnded(const KTTouchCallback& callback)
{
    m_onTouchEnded = callback;
}

void KTBase::setOnTouchCancelled(const KTTouchCallback& callback)
{
    m_onTouchCancelled = callback;
}

void KTBase::setOnSelected(const KTSelectCallback& callback)
{
    m_onSelected = callback;
}

// Each event calls a copy of its slot: the callback may replace the slot while it runs.
// ---------------------------------------------------------------------------------------
bool KTBase::doEventTouchAble(engine::Node* node, KTTouchEvent* event)
{
    // Without a filter the answer is yes, so a node needs no callback to be touchable.
    if (!m_onTouchAble) return true;
    const KTTouchFilter callback = m_onTouchAble;
    return callback(node, event);
}

void KTBase::doEventClick(engine::Node* node, KTTouchEvent* event)
{
    if (!m_onClick) return;
    const KTTouchCallback callback = m_onClick;
    callback(node, event);
}

void KTBase::doEventDblClick(engine::Node* node, KTTouchEvent* event)
{
    if (!m_onDoubleClick) return;
    const KTTouchCallback callback = m_onDoubleClick;
    callback(node, event);
}

bool KTBase::doEventWillMoveTo(engine::Node* node, KTTouchEvent* event)
{
    // A missing filter allows the move, as in doEventTouchAble().
    if (!m_onWillMoveTo) return true;
    const KTTouchFilter callback = m_onWillMoveTo;
    return callback(node, event);
}

void KTBase::doEventMoving(engine::Node* node, KTTouchEvent* event)
{
    if (!m_onMoving) return;
    const KTTouchCallback callback = m_onMoving;
    callback(node, event);
}

void KTBase::doEventMoveEnded(engine::Node* node, KTTouchEvent* event)
{
    if (!m_onMoveEnded) return;
    const KTTouchCallback callback = m_onMoveEnded;
    callback(node, event);
}

void KTBase::doEventSelected(engine::Node* node, bool selected)
{
    if (!m_onSelected) return;
    const KTSelectCallback callback = m_onSelected;
    callback(node, selected);
}

void KTBase::doEventTouchEnded(engine::Node* node, KTTouchEvent* event)
{
    if (!m_onTouchEnded) return;
    const KTTouchCallback callback = m_onTouchEnded;
    callback(node, event);
}

void KTBase::doEventTouchCancelled(engine::Node* node, KTTouchEvent* event)
{
    if (!m_onTouchCancelled) return;
    const KTTouchCallback callback = m_onTouchCancelled;
    callback(node, event);
}

// ---------------------------------------------------------------------------------------
void KTBase::doOnEnter()
{
    autoAddTouchEventListener();
}

void KTBase::doOnExit()
{
    // With automatic registration off, both the touch state and the listeners survive the exit;
    // whoever added the listeners by hand removes them with removeTouchEventListener().
    if (!m_autoRegisterTouchEventListener) return;
    resetVariable();
    removeTouchEventListener();
}

void KTBase::doCleanup()
{
    // Covers a node cleaned up in the middle of a touch; without one there is no touch state to
    // reset.
    if (m_touching) resetVariable();
}

// ---------------------------------------------------------------------------------------
void KTBase::setClickAble(bool clickAble)
{
    m_clickAble = clickAble;
    engine::Node* node = nodeInstance();
    // A node not yet running gets its listener later from doOnEnter(). Switching the flag off
    // leaves a registered listener in place.
    if (clickAble && node && node->isRunning()) autoAddTouchEventListener();
}

void KTBase::setMoveAble(bool moveAble)
{
    m_moveAble = moveAble;
    engine::Node* node = nodeInstance();
    if (moveAble && node && node->isRunning()) autoAddTouchEventListener();
}

void KTBase::setZoomAble(bool zoomAble, bool aroundFingers)
{
    m_zoomAble = zoomAble;
    // Zoom and rotation share this setting, so the later call wins: setZoomAble(true, true)
    // followed by setRotateAble(true, false) leaves it false.
    m_pinchAroundFingers = aroundFingers;
    // Pinching also needs the one-by-one listener, which the click flag asks for. As m_zoomAble is
    // already set, a running node gets both listeners from this call. Switching zoom off later
    // does not take the click flag back.
    if (zoomAble) setClickAble(true);
    engine::Node* node = nodeInstance();
    if (zoomAble && node && node->isRunning()) autoAddTouchEventListener();
}

void KTBase::setRotateAble(bool rotateAble, bool aroundFingers)
{
    m_rotateAble = rotateAble;
    m_pinchAroundFingers = aroundFingers;
    if (rotateAble) setClickAble(true);
    engine::Node* node = nodeInstance();
    if (rotateAble && node && node->isRunning()) autoAddTouchEventListener();
}

void KTBase::setEnabled(bool enabled, bool recursive)
{
    m_enabled = enabled;
    if (!recursive) return;
    engine::Node* node = nodeInstance();
    if (!node) return;
    // A copy: a child's override may change the tree.
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        // The walk continues through KTBase children; a plain child ends it on its branch, so
        // KTBase nodes below that child keep their state.
        if (KTBase* base = convertToKTBase(child)) base->setEnabled(enabled, true);
    }
}

void KTBase::noClickMoveEffect()
{
    m_moveEffect = false;
    m_clickEffect = false;
    // With both switches off, setEffect() leaves colour and opacity alone; the neutral values
    // below matter once a switch is turned on again.
    m_effectOpacityEnabled = false;
    m_effectColorEnabled = false;
    m_effectColor = engine::Color3B::WHITE;
    m_effectOpacity = kOpaque;
}

void KTBase::defaultClickMoveEffect()
{
    m_moveEffect = true;
    m_clickEffect = true;
    m_effectOpacityEnabled = true;
    m_effectColorEnabled = true;
    m_effectColor = kEffectGrey;
    m_effectOpacity = kDefaultEffectOpacity;
}

void KTBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace)
{
    // The switch records that a rect was given, whatever its size, so an empty rect turns it on
    // too.
    m_customizeTouchRectEnabled = true;
    m_customizeTouchRectInNodeSpace = inNodeSpace;
    m_customizeTouchRect = rect;
}

void KTBase::setCustomizeHollowTouchRect(const engine::Rect& rect)
{
    m_customizeHollowTouchRectEnabled = true;
    m_customizeHollowTouchRect = rect;
}

// ---------------------------------------------------------------------------------------
void KTBase::setTouchPriority(int priority)
{
    // A listener registered in drawing order cannot take a fixed priority, so the call is dropped
    // and the old value kept. To go from 0 to -5, remove the listeners, set the priority, then add
    // them again.
    if (m_touchPriority == 0 && (m_oneByOneListener || m_allAtOnceListener)) return;
    m_touchPriority = priority;
    // 0 is the drawing-order place, which a registered fixed listener cannot move to.
    if (priority == 0) return;
    // Listeners registered with a fixed priority are moved in place, both to the same value, so
    // single and multi touch keep one rank.
    if (m_oneByOneListener) dispatcher()->setPriority(m_oneByOneListener, priority);
    if (m_allAtOnceListener) dispatcher()->setPriority(m_allAtOnceListener, priority);
}

void KTBase::setTouchSwallowsTouches(bool swallows)
{
    if (swallows == m_touchSwallowsTouches) return;
    m_touchSwallowsTouches = swallows;
    // Without a listener the stored flag is enough: addTouchEventListener() applies it when it
    // creates one.
    if (m_oneByOneListener) m_oneByOneListener->setSwallowTouches(swallows);
}

void KTBase::setAutoRegisterTouchEventListener(bool autoRegister, bool recursive)
{
    // Stores the choice without adding or removing a listener; it counts at the next enter, exit
    // or flag change.
    m_autoRegisterTouchEventListener = autoRegister;
    if (!recursive) return;
    engine::Node* node = nodeInstance();
    if (!node) return;
    for (engine::Node* child : node->getChildren()) {
        if (KTBase* base = convertToKTBase(child))
            base->setAutoRegisterTouchEventListener(autoRegister, true);
    }
}

void KTBase::autoAddTouchEventListener()
{
    if (!m_autoRegisterTouchEventListener) return;
    // Clicks and moves need the one-by-one listener, zoom and rotation the all-at-once one; a node
    // with both kinds of flag gets both.
    addTouchEventListener(m_clickAble || m_moveAble, m_zoomAble || m_rotateAble);
}

void KTBase::addTouchEventListener(bool single, bool multi)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    engine::EventDispatcher* events = dispatcher();

    // An existing listener is kept, so repeated calls add just what is missing: a clickable node
    // that later becomes zoomable gains the second listener and keeps the first. A false argument
    // removes nothing.
    if (single && !m_oneByOneListener) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        if (!listener) return;
        listener->setSwallowTouches(m_touchSwallowsTouches);
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
            return touchBegan(t, e);
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { touchMoved(t, e); };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { touchEnded(t, e); };
        listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
            touchCancelled(t, e);
        };
        // A fixed priority ties the listener to no node, so its removal rests on dropListener()
        // alone.
        if (m_touchPriority != 0) {
            events->addEventListenerWithFixedPriority(listener, m_touchPriority);
        } else {
            events->addEventListenerWithSceneGraphPriority(listener, node);
        }
        // This reference is the one dropListener() releases. The filled pointer also marks the
        // listener as registered.
        listener->retain();
        m_oneByOneListener = listener;

        // One listener for the advert event is enough, and it comes with the single-touch
        // listener; a node with multi touch alone has none.
        if (!m_advertListener) {
            m_advertListener = events->addCustomEventListener(
                kAdvertStartedEvent, [this](engine::EventCustom*) { onAdvertStarted(); });
            if (m_advertListener) m_advertListener->retain();
        }
    }

    if (multi && !m_allAtOnceListener) {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        // The slot stays null after a failure, so a later call tries again.
        if (!listener) return;
        using Touches = std::vector<engine::Touch*>;
        listener->onTouchesBegan = [this](const Touches& t, engine::Event* e) {
            touchesBegan(t, e);
        };
        listener->onTouchesMoved = [this](const Touches& t, engine::Event* e) {
            touchesMoved(t, e);
        };
        listener->onTouchesEnded = [this](const Touches& t, engine::Event* e) {
            touchesEnded(t, e);
        };
        listener->onTouchesCancelled = [this](const Touches& t, engine::Event* e) {
            touchesCancelled(t, e);
        };
        if (m_touchPriority != 0) {
            events->addEventListenerWithFixedPriority(listener, m_touchPriority);
        } else {
            events->addEventListenerWithSceneGraphPriority(listener, node);
        }
        listener->retain();
        m_allAtOnceListener = listener;
    }
}

void KTBase::removeTouchEventListener()
{
    // The flags are left as they are, so autoAddTouchEventListener() can rebuild the same
    // listeners when the node enters the scene again.
    dropListener(m_advertListener);
    dropListener(m_oneByOneListener);
    dropListener(m_allAtOnceListener);
}

// ---------------------------------------------------------------------------------------
void KTBase::setIsSelected(bool selected)
{
    // State and look change before the callback runs, so it sees the new selection. There is no
    // check for an unchanged value: selecting twice applies the look and calls back twice.
    m_isSelected = selected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

void KTBase::setEffect(bool on)
{
    if (m_hasSelectedSuffix) {
        if (on) {
            loadSpriteTextureAddSuffix(m_selectedSuffix.c_str(), m_selectedSuffixText.c_str(),
                                       m_selectedSuffixFlag);
        } else {
            loadSpriteTextureRemoveSuffix(m_selectedSuffix.c_str(), m_selectedSuffixFlag);
        }
    }
    // Switching off sets plain white, and full opacity below, rather than the look from before the
    // press. After defaultClickMoveEffect() a press goes to opacity 180 and the release to 255,
    // whatever the node had earlier.
    if (m_effectColorEnabled) setColorAndChildren(on ? m_effectColor : engine::Color3B::WHITE);
    if (m_effectOpacityEnabled) setOpacityAndChildren(on ? m_effectOpacity : kOpaque);
}

void KTBase::setGrayEnabled(bool gray, bool recursive)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    engine::ProgramState* state = engine::ProgramState::getOrCreateWithGLProgramName(
        gray ? engine::GLProgram::kShaderGray
             : engine::GLProgram::kShaderPositionTextureColorNoMvp);
    // The node's own program changes just when the flag does, so repeating a value does not
    // replace a program set in between. The children are still visited, which brings newly added
    // ones into line.
    if (gray != m_grayEnabled) {
        m_grayEnabled = gray;
        if (state) node->setProgramState(state);
    }
    if (!recursive) return;
    for (engine::Node* child : node->getChildren()) {
        if (KTBase* base = convertToKTBase(child)) {
            base->setGrayEnabled(gray, true);
        } else if (state && dynamic_cast<engine::Sprite*>(child)) {
            // A plain sprite gets the program itself, but its own children are not visited; other
            // plain nodes are skipped.
            child->setProgramState(state);
        }
    }
}

void KTBase::setSelectedSpriteSuffix(const char* suffix, const char* text, bool flag)
{
    // A null suffix switches the swap off, while a null text keeps the text from an earlier call.
    m_hasSelectedSuffix = suffix != nullptr;
    m_selectedSuffix = suffix ? suffix : "";
    if (text) m_selectedSuffixText = text;
    m_selectedSuffixFlag = flag;
}

void KTBase::setSelectedFileName(const std::string& name)
{
    // The "|" stands in the suffix's place and the whole file name travels as the text, so this
    // replaces a suffix set before.
    setSelectedSpriteSuffix("|", name.c_str(), false);
}

void KTBase::setDisabledSpriteSuffix(const char* suffix, const char* text)
{
    // Follows the same null rules as the selected suffix, but just stores the values; the look
    // does not change here.
    m_hasDisabledSuffix = suffix != nullptr;
    m_disabledSuffix = suffix ? suffix : "";
    if (text) m_disabledSuffixText = text;
}

void KTBase::setDisabledFileName(const std::string& name)
{
    setDisabledSpriteSuffix("|", name.c_str());
}

const char* KTBase::getSelectedSuffix() const
{
    // The pointer leads into the member string, so it is good until the suffix is set again or the
    // object is destroyed.
    return m_hasSelectedSuffix ? m_selectedSuffix.c_str() : nullptr;
}

const char* KTBase::getDisabledSuffix() const
{
    return m_hasDisabledSuffix ? m_disabledSuffix.c_str() : nullptr;
}

void KTBase::setUserRef(engine::Ref* ref)
{
    // The object holds a counted reference to the user's object until it is replaced or the
    // destructor releases it.
    engine::assignRetained(m_userRef, ref);
}

// ---------------------------------------------------------------------------------------
void KTBase::setOpacityAndChildren(uint8_t opacity)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // A cascading node already passes its opacity down. Setting the children as well would apply
    // it twice: 180 on parent and child would show the child at about 127 (180 * 180 / 255).
    if (node->isCascadeOpacityEnabled()) return;
    // Walks a copy of the list, since a child's override may change the tree during the loop.
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        if (KTBase* base = convertToKTBase(child)) {
            base->setOpacityAndChildren(opacity);
        } else {
            child->setOpacity(opacity);
        }
    }
}

void KTBase::setColorAndChildren(const engine::Color3B& color)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    // The opacity cascade decides for the colour too.
    if (node->isCascadeOpacityEnabled()) return;
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        // KTBase children decide by their own cascade setting whether to go deeper; a plain child
        // takes the colour itself and the walk ends there.
        if (KTBase* base = convertToKTBase(child)) {
            base->setColorAndChildren(color);
        } else {
            child->setColor(color);
        }
    }
}
