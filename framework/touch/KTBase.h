#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "framework/touch/KTTouchEvent.h"

namespace engine {
class Action;
class Event;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Ref;
class Touch;
} // namespace engine

// The kind of framework node, for code that treats sprites and layers differently.
enum class KTInstanceType : int {
    None = 0,
    Sprite = 1, // KTSprite and its subclasses
    Layer = 2,  // KTLayer and its subclasses
    SkeletonAnimation = 3,
    Sprite3D = 4,
};

// The behaviour every framework node carries beside its engine node: touch handling with
// click, double click, drag, two-finger zoom and rotation; a press effect; the callbacks a
// page sets; saving and restoring of node values; following another node; ready-made
// actions.
//
// A mix-in: a framework node class derives from an engine node class first and from KTBase
// second, and forwards the stage hooks:
//   void onEnter() override { Sprite::onEnter(); doOnEnter(); }
//   void onExit() override  { doOnExit(); Sprite::onExit(); }
//   void cleanup() override { doCleanup(); Sprite::cleanup(); }
// KTBase reaches its node through nodeInstance(); convertToKTBase(node) goes the other way.
//
// A touch, as the callbacks see it:
//   down     touch-able filter (false refuses), then the press effect
//   moves    the click flag drops once the finger leaves 15 units; a movable node follows
//            the finger (will-move-to filter, then moving)
//   up       click or double click (still inside the click radius), else move end; then
//            touch end. A system cancel reports touch-cancelled and then ends like an up.
// Times are milliseconds of KTUtils::millisecond(). Main thread only.
class KTBase {
public:
    virtual ~KTBase();
    KTBase(const KTBase&) = delete;
    KTBase& operator=(const KTBase&) = delete;

    // The engine node this behaviour belongs to (null only while it is being built or freed).
    [[nodiscard]] engine::Node* nodeInstance() const;
    [[nodiscard]] virtual KTInstanceType getKTInstanceType() const { return KTInstanceType::None; }
    // None for null and for nodes that are not framework nodes.
    [[nodiscard]] static KTInstanceType nodeKTInstanceType(engine::Node* node);

    // ---- callbacks (each setter copies the callable) ----
    // Click and double click switch ClickAble on while either is set, off otherwise.
    void setOnClick(const KTTouchCallback& callback);
    void setOnDoubleClick(const KTTouchCallback& callback);
    // Moving, move end and will-move-to switch MoveAble on while any is set, off otherwise.
    void setOnMoving(const KTTouchCallback& callback);
    void setOnMoveEnded(const KTTouchCallback& callback);
    void setOnWillMoveTo(const KTTouchFilter& callback);
    void setOnTouchAble(const KTTouchFilter& callback);
    void setOnTouchEnded(const KTTouchCallback& callback);
    void setOnTouchCancelled(const KTTouchCallback& callback);
    void setOnSelected(const KTSelectCallback& callback);

    // The events; each calls its slot when set. The two filters answer true for an empty slot.
    virtual bool doEventTouchAble(engine::Node* node, KTTouchEvent* event);
    virtual void doEventClick(engine::Node* node, KTTouchEvent* event);
    virtual void doEventDblClick(engine::Node* node, KTTouchEvent* event);
    virtual bool doEventWillMoveTo(engine::Node* node, KTTouchEvent* event);
    virtual void doEventMoving(engine::Node* node, KTTouchEvent* event);
    virtual void doEventMoveEnded(engine::Node* node, KTTouchEvent* event);
    virtual void doEventSelected(engine::Node* node, bool selected);
    virtual void doEventTouchEnded(engine::Node* node, KTTouchEvent* event);
    virtual void doEventTouchCancelled(engine::Node* node, KTTouchEvent* event);

    // ---- stage hooks (the node class calls them) ----
    // Registers the touch listeners when AutoRegisterTouchEventListener is on.
    virtual void doOnEnter();
    // With AutoRegisterTouchEventListener: resets the touch state and removes the listeners.
    virtual void doOnExit();
    // The clean-up drops the node's schedules, so a touch ended from code never finishes:
    // forget it.
    void doCleanup();

    // ---- abilities ----
    // Switching one on while the node is on stage registers the listeners it needs.
    void setClickAble(bool clickAble);
    [[nodiscard]] bool isClickAble() const { return m_clickAble; }
    void setMoveAble(bool moveAble);
    [[nodiscard]] bool isMoveAble() const { return m_moveAble; }
    // Two-finger zoom; enabling also makes the node clickable. `aroundFingers` pivots the
    // zoom (and the rotation) between the two fingers.
    void setZoomAble(bool zoomAble, bool aroundFingers = false);
    [[nodiscard]] bool isZoomAble() const { return m_zoomAble; }
    void setRotateAble(bool rotateAble, bool aroundFingers = false);
    [[nodiscard]] bool isRotateAble() const { return m_rotateAble; }
    // `recursive` passes it on to every direct framework child, and so down the tree.
    virtual void setEnabled(bool enabled, bool recursive);
    [[nodiscard]] virtual bool isEnabled() const { return m_enabled; }
    // Touches are accepted while the node or an ancestor is invisible.
    void setInvisibleTouchAble(bool touchAble) { m_invisibleTouchAble = touchAble; }
    [[nodiscard]] bool isInvisibleTouchAble() const { return m_invisibleTouchAble; }

    // ---- dragging, zooming, effects ----
    // Relative: each move adds the finger's step to the node's current position; otherwise
    // the node keeps its offset from the finger as it was at touch-down.
    void setRelativeMove(bool relative) { m_relativeMove = relative; }
    [[nodiscard]] bool isRelativeMove() const { return m_relativeMove; }
    [[nodiscard]] virtual int64_t getDoubleClickSpeed() const { return m_doubleClickSpeedMs; }
    virtual void setDoubleClickSpeed(int64_t ms) { m_doubleClickSpeedMs = ms; }
    [[nodiscard]] virtual bool isClickEffect() const { return m_clickEffect; }
    virtual void setClickEffect(bool effect) { m_clickEffect = effect; }
    [[nodiscard]] virtual bool isHorizontalMove() const { return m_horizontalMove; }
    virtual void setHorizontalMove(bool move) { m_horizontalMove = move; }
    [[nodiscard]] virtual bool isVerticalMove() const { return m_verticalMove; }
    virtual void setVerticalMove(bool move) { m_verticalMove = move; }
    [[nodiscard]] virtual bool isMoveEffect() const { return m_moveEffect; }
    virtual void setMoveEffect(bool effect) { m_moveEffect = effect; }
    // Parent space; a zero width and height mean no limit. Either one limits both axes.
    [[nodiscard]] virtual const engine::Rect& getMoveAbleRect() const { return m_moveAbleRect; }
    virtual void setMoveAbleRect(const engine::Rect& rect) { m_moveAbleRect = rect; }
    [[nodiscard]] virtual float getZoomMinScale() const { return m_zoomMinScale; }
    virtual void setZoomMinScale(float scale) { m_zoomMinScale = scale; }
    [[nodiscard]] virtual float getZoomMaxScale() const { return m_zoomMaxScale; }
    virtual void setZoomMaxScale(float scale) { m_zoomMaxScale = scale; }
    [[nodiscard]] virtual bool isEffectOpacityEnabled() const { return m_effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool enabled) { m_effectOpacityEnabled = enabled; }
    [[nodiscard]] virtual uint8_t getEffectOpacity() const { return m_effectOpacity; }
    virtual void setEffectOpacity(uint8_t opacity) { m_effectOpacity = opacity; }
    [[nodiscard]] virtual bool isEffectColorEnabled() const { return m_effectColorEnabled; }
    virtual void setEffectColorEnabled(bool enabled) { m_effectColorEnabled = enabled; }
    [[nodiscard]] virtual const engine::Color3B& getEffectColor() const { return m_effectColor; }
    virtual void setEffectColor(const engine::Color3B& color) { m_effectColor = color; }
    // While one finger holds a framework node, other fingers cannot take this one.
    [[nodiscard]] virtual bool isTouchOneNodeOnce() const { return m_touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool once) { m_touchOneNodeOnce = once; }
    // No press effect at all (white, opaque).
    void noClickMoveEffect();
    // The press effect on: grey, opacity 180.
    void defaultClickMoveEffect();
    [[nodiscard]] virtual int getAnimationActionTag() const { return m_animationActionTag; }
    virtual void setAnimationActionTag(int tag) { m_animationActionTag = tag; }

    // ---- touch area ----
    // Replaces the content rectangle as touch area: in node space, or in world coordinates.
    void setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace);
    void cancelCustomizeTouchRect() { m_customizeTouchRectEnabled = false; }
    [[nodiscard]] const engine::Rect& getCustomizeTouchRect() const { return m_customizeTouchRect; }
    [[nodiscard]] bool isCustomizeTouchRectEnabled() const { return m_customizeTouchRectEnabled; }
    [[nodiscard]] bool isCustomizeTouchRectInNodeSpace() const
    {
        return m_customizeTouchRectInNodeSpace;
    }
    // A hole in the customised area (same space) that takes no touches.
    void setCustomizeHollowTouchRect(const engine::Rect& rect);
    void cancelCustomizeHollowTouchRect() { m_customizeHollowTouchRectEnabled = false; }
    [[nodiscard]] const engine::Rect& getCustomizeHollowTouchRect() const
    {
        return m_customizeHollowTouchRect;
    }
    [[nodiscard]] bool isCustomizeHollowTouchRectEnabled() const
    {
        return m_customizeHollowTouchRectEnabled;
    }

    // ---- listeners ----
    // Fixed priority (lower first); 0 asks by drawing order. Ignored while the priority is 0
    // and a listener exists.
    void setTouchPriority(int priority);
    [[nodiscard]] int getTouchPriority() const { return m_touchPriority; }
    void setTouchSwallowsTouches(bool swallows);
    [[nodiscard]] bool isTouchSwallowsTouches() const { return m_touchSwallowsTouches; }
    // Whether entering the stage (or switching an ability on) registers the listeners;
    // `recursive` applies it to every framework node below too.
    void setAutoRegisterTouchEventListener(bool autoRegister, bool recursive);
    [[nodiscard]] bool isAutoRegisterTouchEventListener() const
    {
        return m_autoRegisterTouchEventListener;
    }
    // addTouchEventListener(clickable or movable, zoomable or rotatable), when auto-registering.
    virtual void autoAddTouchEventListener();
    // Adds the missing listeners: single touch (with the advert-start listener) and multi touch.
    virtual void addTouchEventListener(bool single, bool multi);
    virtual void removeTouchEventListener();
    [[nodiscard]] bool hasSingleTouchListener() const { return m_oneByOneListener != nullptr; }
    [[nodiscard]] bool hasMultiTouchListener() const { return m_allAtOnceListener != nullptr; }

    // ---- the touch machinery (overrides call the base) ----
    // Whether the touch hits the touch area (edges included).
    virtual bool containsTouchLocation(engine::Touch* touch);
    virtual bool touchBegan(engine::Touch* touch, engine::Event* event);
    virtual void touchMoved(engine::Touch* touch, engine::Event* event);
    virtual void touchEnded(engine::Touch* touch, engine::Event* event);
    virtual void touchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);
    // Ends the current touch now for the finger (moves and the real end are ignored) and
    // finishes it on the next frame with the location `touch` has now: click, move end and
    // touch end fire then.
    void endThisTouch(engine::Touch* touch);
    // Drops the current touch without any callback (the press effect goes away).
    void cancelThisTouch(engine::Touch* touch);
    // Forgets the current touch and pinch.
    void resetVariable();
    [[nodiscard]] bool isTouching() const { return m_touching; }
    [[nodiscard]] bool isPinching() const { return m_pinching; }
    [[nodiscard]] bool isTouchStopped() const { return m_stopped; }
    [[nodiscard]] int getTouchId() const { return m_touchId; }
    // The click flag of the current touch; a callback may clear it to suppress the click.
    void setIsClick(bool click) { m_isClick = click; }
    [[nodiscard]] bool isClick() const { return m_isClick; }
    // The id of the touch holding a framework node, -1 when none (shared by all of them).
    [[nodiscard]] static int getGlobalMovingTouchId() { return s_globalMovingTouchId; }
    static void setGlobalMovingTouchId(int id) { s_globalMovingTouchId = id; }

    // ---- selection and press look ----
    // Stores the flag, shows or drops the press effect, then fires the selected callback.
    void setIsSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    // The press effect: the selection picture (when a suffix is set), the effect colour
    // and the effect opacity, or back to normal.
    void setEffect(bool on);
    // Grey shader on the node; `recursive` also on framework children (even when this
    // node's flag did not change) and on plain sprite children.
    virtual void setGrayEnabled(bool gray, bool recursive);
    [[nodiscard]] virtual bool isGrayEnabled() const { return m_grayEnabled; }
    // The press picture: `suffix` is added to the file name ("|" means: use `text` as the
    // whole file name); null suffix removes it. Both texts are copied.
    void setSelectedSpriteSuffix(const char* suffix, const char* text, bool flag);
    void setSelectedFileName(const std::string& name);
    void setDisabledSpriteSuffix(const char* suffix, const char* text);
    void setDisabledFileName(const std::string& name);
    void setNormalFileName(const std::string& name) { m_normalFileName = name; }
    // Null when unset.
    [[nodiscard]] const char* getSelectedSuffix() const;
    [[nodiscard]] const std::string& getSelectedSuffixText() const { return m_selectedSuffixText; }
    [[nodiscard]] bool getSelectedSuffixFlag() const { return m_selectedSuffixFlag; }
    [[nodiscard]] const char* getDisabledSuffix() const;
    [[nodiscard]] const std::string& getDisabledSuffixText() const { return m_disabledSuffixText; }
    [[nodiscard]] const std::string& getNormalFileName() const { return m_normalFileName; }

    // ---- user data ----
    void setUserTag(float tag) { m_userTag = tag; }
    [[nodiscard]] float getUserTag() const { return m_userTag; }
    void setUserString(const std::string& text) { m_userString = text; }
    [[nodiscard]] const std::string& getUserString() const { return m_userString; }
    // Retained while held.
    void setUserRef(engine::Ref* ref);
    [[nodiscard]] engine::Ref* getUserRef() const { return m_userRef; }

    // ---- position, scale and rotation across spaces ----
    // The node's position in world coordinates (the raw position without a parent).
    [[nodiscard]] engine::Vec2 getPositionWorld() const;
    // Nothing happens without a parent.
    void setPositionWorld(const engine::Vec2& world);
    // This node's world position in `other`'s space.
    [[nodiscard]] engine::Vec2 getPositionInNode(engine::Node* other) const;
    // `other`'s position in this node's parent space.
    [[nodiscard]] engine::Vec2 getPositionFromNode(engine::Node* other) const;
    // Puts this node where `other` is; nothing when `other` has no parent.
    void setPositionFromNode(engine::Node* other);
    // Scale `other` has on screen over the scale of this node's parent, per axis.
    [[nodiscard]] engine::Vec2 getScaleFromNode(engine::Node* other) const;
    // Scale this node has on screen over that of `other`, per axis.
    [[nodiscard]] engine::Vec2 getScaleInNode(engine::Node* other) const;
    [[nodiscard]] float getRotationFromNode(engine::Node* other) const;
    [[nodiscard]] float getRotationInNode(engine::Node* other) const;
    // Per rotation-skew axis (x: skew X, y: skew Y).
    [[nodiscard]] engine::Vec2 getRotationFromNodeXY(engine::Node* other) const;
    [[nodiscard]] engine::Vec2 getRotationInNodeXY(engine::Node* other) const;

    // ---- saved values ----
    // Restores animate over `durationSec` when it is above 0, else they set at once.
    void saveCurrentPosition();
    void restoreSavedPosition(float durationSec);
    // In order: enabled = enabledBefore, wait, move back, enabled = enabledAfter, callback.
    void restoreSavedPosition(float durationSec, bool enabledBefore, bool enabledAfter,
                              bool recursive, float delaySec,
                              const std::function<void()>& callback);
    void saveCurrentScale();
    void restoreSavedScale(float durationSec);
    void saveCurrentRotation(); // from the X rotation skew
    void restoreSavedRotation(float durationSec);
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    void saveCurrentGlobalZOrder(); // truncated to an integer
    void restoreSavedGlobalZOrder();
    void saveCurrentVisible();
    void restoreSavedVisible();
    void saveCurrentOpacity();
    void restoreSavedOpacity(float durationSec);
    // `recursive`: every framework node below saves (restores) its own flag too.
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    // `recursive`: also the saved flag of each direct framework child.
    void setSavedEnabled(bool enabled, bool recursive);
    // Position, rotation, scale, z order, global z order, visibility, enabled, opacity.
    void saveCurrentProperties();

    [[nodiscard]] const engine::Vec2& getSavedPosition() const { return m_savedPosition; }
    void setSavedPosition(const engine::Vec2& position) { m_savedPosition = position; }
    [[nodiscard]] float getSavedScale() const { return m_savedScaleX; }
    [[nodiscard]] float getSavedScaleX() const { return m_savedScaleX; }
    [[nodiscard]] float getSavedScaleY() const { return m_savedScaleY; }
    void setSavedScaleX(float scale) { m_savedScaleX = scale; }
    void setSavedScaleY(float scale) { m_savedScaleY = scale; }
    [[nodiscard]] int getSavedZOrder() const { return m_savedZOrder; }
    void setSavedZOrder(int z) { m_savedZOrder = z; }
    [[nodiscard]] int getSavedGlobalZOrder() const { return m_savedGlobalZOrder; }
    void setSavedGlobalZOrder(int z) { m_savedGlobalZOrder = z; }
    [[nodiscard]] float getSavedRotation() const { return m_savedRotation; }
    void setSavedRotation(float degrees) { m_savedRotation = degrees; }
    [[nodiscard]] bool getSavedVisible() const { return m_savedVisible; }
    void setSavedVisible(bool visible) { m_savedVisible = visible; }
    [[nodiscard]] bool getSavedEnabled() const { return m_savedEnabled; }
    [[nodiscard]] uint8_t getSavedOpacity() const { return m_savedOpacity; }
    void setSavedOpacity(uint8_t opacity) { m_savedOpacity = opacity; }

    // ---- node-class operations ----
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    // Content size times the node's scale.
    [[nodiscard]] virtual engine::Size getContentScaleSize() = 0;
    [[nodiscard]] virtual engine::Rect getContentRectInWorld() = 0;
    // The touch rectangle in the node's own space.
    [[nodiscard]] virtual engine::Rect getContentRectInNode() = 0;
    // A new autoreleased node of the same kind; the flags say how much comes along (each
    // node class documents them).
    [[nodiscard]] virtual engine::Node* clone(bool withTouch, bool withSubNodes) = 0;
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool flag) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool flag) = 0;

    // ---- colour and opacity ----
    // On the node and, unless it cascades opacity, on each direct child (framework
    // children through their own operation). The colour one tests the opacity cascade too.
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const engine::Color3B& color);

    // ---- ready-made actions (run on the node; each returns the action, or null) ----
    // Opacity: 0..255 that value from the current one; -1 the current opacity from 0; -2
    // the saved opacity from 0; other negatives their low byte from 0. `show` makes the
    // node visible after the delay; `depth` is how many levels of children get `show`.
    virtual engine::Action* runActionFadeTo(float durationSec, int opacity, float delaySec = 0.0f,
                                            bool show = true, int depth = 0,
                                            bool stopActions = false);
    // From 0 to 255.
    virtual engine::Action* runActionFadeIn(float durationSec, float delaySec = 0.0f,
                                            bool show = true, int depth = 0,
                                            bool stopActions = false);
    virtual engine::Action* runActionFadeInCurrentOpacity(float durationSec, float delaySec = 0.0f,
                                                          bool show = true, int depth = 0,
                                                          bool stopActions = false);
    virtual engine::Action* runActionFadeInSavedOpacity(float durationSec, float delaySec = 0.0f,
                                                        bool show = true, int depth = 0,
                                                        bool stopActions = false);
    virtual engine::Action* runActionFadeOut(float durationSec, float delaySec = 0.0f,
                                             bool hide = true, int depth = 0,
                                             bool stopActions = false);
    virtual engine::Action* runActionMoveTo(float durationSec, const engine::Vec2& position,
                                            float delaySec = 0.0f);
    // Hidden at position + offset at once; after the delay shown and moved back.
    virtual engine::Action* runActionMoveIn(float durationSec, const engine::Vec2& offset,
                                            float delaySec = 0.0f);
    // Moves to position + offset, hides, jumps back.
    virtual engine::Action* runActionMoveOut(float durationSec, const engine::Vec2& offset,
                                             float delaySec = 0.0f);
    virtual engine::Action* runActionDelayRemoveSelf(float delaySec);
    virtual engine::Action* runActionDelay(float delaySec, const std::function<void()>& callback);
    virtual engine::Action* runActionRepeat(float delaySec, unsigned times,
                                            const std::function<void()>& callback);
    virtual engine::Action* runActionRepeatForever(float delaySec,
                                                   const std::function<void()>& callback);

    // ---- following ----
    // Each frame while both are on stage, this node goes to the target's position (in its
    // parent's space) plus `offset`, and takes its screen scale and rotation when asked.
    // The target is retained while followed; null stops following.
    void followNode(engine::Node* target, const engine::Vec2& offset, bool followScale,
                    bool followRotation);
    [[nodiscard]] engine::Node* getFollowingNode() const { return m_followingNode; }

    // ---- cloning ----
    // A clone added to `target` so that it looks the same on screen; zOrder -99999 keeps
    // this node's local z order.
    static constexpr int kKeepZOrder = -99999;
    engine::Node* cloneToNode(engine::Node* target, int zOrder, bool withTouch, bool withSubNodes);
    // Clones the children of `from` into `to`: framework children always, plain sprites,
    // colour and gradient layers and nine-slice sprites when `withPlainNodes`.
    static void cloneSubNodes(engine::Node* from, engine::Node* to, bool withTouch,
                              bool withPlainNodes);
    // Node values, user data and (withTouch) callbacks and touch settings.
    static void copyProperties(KTBase* from, KTBase* to, bool withTouch);

protected:
    KTBase();

    // The event record of the current touch at world location `world` (updates the
    // largest offset seen).
    KTTouchEvent makeEvent(engine::Touch* touch, const engine::Vec2& world);

private:
    void onAdvertStarted();
    void followStep();
    // Parent-space point of a world location; the last one when there is no parent.
    engine::Vec2 pointInParent(const engine::Vec2& world) const;
    bool wantsPressEffect() const;
    // Drag-direction tracking; moves the turn point when the direction changed.
    void trackDirection(const engine::Vec2& world);
    // Moves the node with the finger through the will-move-to filter; `dropped` when the
    // filter refused or the move was stopped meanwhile.
    void moveWithFinger(KTTouchEvent& event, const engine::Vec2& parentPoint, bool& dropped);
    void pinchZoom(double distance);
    void pinchRotate(const engine::Vec2& delta);

    // Node cache: the cross-cast fails while the object is built, so it is looked up late.
    mutable engine::Node* m_node = nullptr;

    int64_t m_lastClickTimeMs = 0;
    double m_pinchDistance = 0.0; // previous two-finger distance; 0: none yet
    double m_pinchAngle = 0.0;    // previous two-finger angle, degrees; 0: none yet
    bool m_clickAble = false;
    bool m_moveAble = false;
    bool m_zoomAble = false;
    bool m_rotateAble = false;
    bool m_pinchAroundFingers = false;
    bool m_touchSwallowsTouches = true;
    int m_touchPriority = 0;
    bool m_stopped = false; // the current touch was ended or cancelled by code

    engine::Vec2 m_startNodePosition;
    engine::Vec2 m_startPointInParent;
    engine::Vec2 m_startPointWorld;
    engine::Vec2 m_lastPointInParent;
    engine::Vec2 m_lastPointWorld;
    engine::Vec2 m_turnPointWorld; // where the drag last changed direction
    engine::Vec2 m_maxOffsetWorld;
    bool m_relativeMove = true;
    int64_t m_touchStartTimeMs = 0;
    bool m_movingRight = false;
    bool m_movingUp = false;
    bool m_firstMove = false;

    int m_touchId = -1;
    int m_secondTouchId = -1; // kept after a pinch: one pinch per touch
    bool m_touching = false;
    bool m_pinching = false;
    bool m_multiTouched = false;
    bool m_isClick = false;
    bool m_isSelected = false;

    bool m_customizeTouchRectEnabled = false;
    bool m_customizeTouchRectInNodeSpace = false;
    engine::Rect m_customizeTouchRect;
    bool m_customizeHollowTouchRectEnabled = false;
    engine::Rect m_customizeHollowTouchRect;

    bool m_enabled = true;
    bool m_invisibleTouchAble = false;
    bool m_grayEnabled = false;

    // Press and disabled pictures. Owned copies: callers may pass temporary strings.
    bool m_hasSelectedSuffix = false;
    std::string m_selectedSuffix;
    std::string m_selectedSuffixText;
    bool m_selectedSuffixFlag = false;
    std::string m_normalFileName;
    bool m_hasDisabledSuffix = false;
    std::string m_disabledSuffix;
    std::string m_disabledSuffixText;

    float m_userTag = -1.0f;
    std::string m_userString;
    engine::Ref* m_userRef = nullptr; // retained

    engine::Vec2 m_savedPosition;
    float m_savedScaleX = 1.0f;
    float m_savedScaleY = 1.0f;
    int m_savedZOrder = 0;
    int m_savedGlobalZOrder = 0;
    float m_savedRotation = 0.0f;
    bool m_savedEnabled = true;
    bool m_savedVisible = true;
    uint8_t m_savedOpacity = 255;

    engine::Node* m_followingNode = nullptr; // retained while followed
    engine::Vec2 m_followOffset;
    bool m_followScale = false;
    bool m_followRotation = false;

    engine::EventListenerTouchOneByOne* m_oneByOneListener = nullptr;   // retained
    engine::EventListenerTouchAllAtOnce* m_allAtOnceListener = nullptr; // retained
    engine::EventListenerCustom* m_advertListener = nullptr;            // retained
    bool m_autoRegisterTouchEventListener = true;

    KTTouchCallback m_onClick;
    KTTouchCallback m_onDoubleClick;
    KTTouchCallback m_onMoveEnded;
    KTTouchCallback m_onMoving;
    KTTouchFilter m_onTouchAble;
    KTSelectCallback m_onSelected;
    KTTouchCallback m_onTouchEnded;
    KTTouchFilter m_onWillMoveTo;
    KTTouchCallback m_onTouchCancelled;

    int64_t m_doubleClickSpeedMs = 250;
    bool m_clickEffect = true;
    bool m_horizontalMove = true;
    bool m_verticalMove = true;
    bool m_moveEffect = true;
    engine::Rect m_moveAbleRect;
    float m_zoomMinScale = 0.5f;
    float m_zoomMaxScale = 2.0f;
    bool m_effectOpacityEnabled = true;
    uint8_t m_effectOpacity = 200;
    bool m_effectColorEnabled = true;
    engine::Color3B m_effectColor = engine::Color3B(166, 166, 166);
    bool m_touchOneNodeOnce = true;
    int m_animationActionTag = 0;

    static int s_globalMovingTouchId; // the touch holding a framework node; -1 when none
    static unsigned s_endTouchCount;  // numbers the keys of touches ended from code
};

// The framework behaviour of `node`, or null for null and for plain engine nodes.
[[nodiscard]] KTBase* convertToKTBase(engine::Node* node);

// Names the framework uses.
constexpr const char* kAdvertStartedEvent = "_qnGetFreeStartedKTBase"; // a full-screen advert began
constexpr const char* kEndTouchKeyPrefix = "EndTouchId"; // + counter: a code-ended touch
