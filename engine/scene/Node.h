#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class ProgramState;
class Renderer;
class Scheduler;

// Flags passed down a visit: which parts of the parent's state changed this frame.
enum NodeFlags : uint32_t {
    kFlagTransformDirty = 1u << 0,
    kFlagContentSizeDirty = 1u << 1,
};

// The scene-graph node: a transform, a colour, children sorted by z, stage callbacks,
// scheduling and actions. A parent owns its children (one reference each).
//
// Transform order (node to parent): translate to `position` (plus the anchor in points
// when the anchor is ignored for the position), rotate by the skews, scale, translate by
// minus the anchor in points. So the anchor is always the pivot of scale and rotation; it
// sits at `position` in the parent, unless it is ignored for the position: then the
// bottom-left corner of the unscaled, unrotated content does.
// Rotations are clockwise on screen (y up). Skew X turns the node's y axis, skew Y its x
// axis; rotation sets both, so the node turns rigidly.
class Node : public Ref {
public:
    static Node* create();

    // ---- tree ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removing a running child calls its exit-starting, then exit (the mirror of adding it),
    // then, with clean-up, stops its actions and schedules (and its children's). Without
    // clean-up they are kept, to go on when the node enters again.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();                     // with clean-up
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();                              // with clean-up
    virtual void removeFromParentAndCleanup(bool cleanup);
    [[nodiscard]] Node* getParent() const { return m_parent; }
    [[nodiscard]] const std::vector<Node*>& getChildren() const { return m_children; }
    [[nodiscard]] size_t getChildrenCount() const { return m_children.size(); }
    [[nodiscard]] Node* getChildByTag(int tag) const;     // the first match, or null
    [[nodiscard]] Node* getChildByName(const std::string& name) const;
    // Sorts children by local z, then by order of arrival (stable); the visit calls it.
    virtual void sortAllChildren();
    // The scene at the root of this node's tree, or null.
    [[nodiscard]] Node* getRootNode() const;

    // ---- stage ----
    // A child added to a running parent gets enter at once, and enter-finished at once when
    // the parent has finished entering. Callbacks are propagated to the children after the
    // node's own flags change; a child added or removed meanwhile is not called twice.
    virtual bool init();
    virtual void onEnter();                    // propagated to the children, then actions/schedules resume
    virtual void onEnterTransitionDidFinish(); // after any transition; propagated
    virtual void onExitTransitionDidStart();   // propagated
    virtual void onExit();                     // propagated; actions and schedules pause
    virtual void cleanup();                    // stops actions and schedules, of the children too
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool isTransitionFinished() const { return m_transitionFinished; }

    // ---- drawing ----
    // Visits the children below z 0, draws this node, then the others. A renderer may be
    // null (nothing is drawn; transforms and sorting still happen).
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // From the root of a drawing: the identity as parent transform and the director's
    // renderer (between a render texture's begin and end this draws into the texture).
    void visit();

    // ---- geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    [[nodiscard]] float getPositionX() const { return m_position.x; }
    [[nodiscard]] float getPositionY() const { return m_position.y; }
    // Normalised: (0, 0) bottom left, (1, 1) top right of the content.
    virtual void setAnchorPoint(const Vec2& anchor);
    [[nodiscard]] const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    [[nodiscard]] const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    // When ignored, the node's bottom-left corner sits at `position` (layers and scenes).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    [[nodiscard]] virtual const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale);        // both axes
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The X scale when both are equal; otherwise also the X scale (callers that care ask per axis).
    [[nodiscard]] float getScale() const { return m_scaleX; }
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise (as on screen). Sets both skews.
    virtual void setRotation(float degrees);
    [[nodiscard]] float getRotation() const { return m_rotationSkewX; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    [[nodiscard]] float getRotationSkewX() const { return m_rotationSkewX; }
    [[nodiscard]] float getRotationSkewY() const { return m_rotationSkewY; }
    // Bounding box of the content rectangle in the parent's space.
    [[nodiscard]] virtual Rect getBoundingBox() const;

    // ---- transforms ----
    [[nodiscard]] virtual const Mat4& getNodeToParentTransform() const;
    [[nodiscard]] AffineTransform getNodeToParentAffineTransform() const;
    [[nodiscard]] Mat4 getNodeToWorldTransform() const;
    [[nodiscard]] Mat4 getWorldToNodeTransform() const;
    [[nodiscard]] AffineTransform getNodeToWorldAffineTransform() const;
    [[nodiscard]] AffineTransform getWorldToNodeAffineTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, relative to the anchor point instead of the bottom-left corner.
    [[nodiscard]] Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // ---- order ----
    virtual void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return m_localZOrder; }
    // Commands of a higher global z draw above lower ones, whatever the tree order.
    virtual void setGlobalZOrder(float z);
    [[nodiscard]] float getGlobalZOrder() const { return m_globalZOrder; }
    [[nodiscard]] uint64_t getOrderOfArrival() const { return m_orderOfArrival; }
    // Moves on whenever any node's parent, local z, global z or order of arrival changes, so
    // what is worked out from the tree's order (the touch dispatch order) can be kept until then.
    [[nodiscard]] static uint64_t getTreeOrderGeneration();

    // ---- identity and user data ----
    virtual void setVisible(bool visible);
    [[nodiscard]] bool isVisible() const { return m_visible; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    // An opaque value (layout files keep the action tag here).
    void setUserData(std::any data) { m_userData = std::move(data); }
    [[nodiscard]] const std::any& getUserData() const { return m_userData; }
    // A retained object the node keeps alive.
    void setUserObject(Ref* object) { assignRetained(m_userObject, object); }
    [[nodiscard]] Ref* getUserObject() const { return m_userObject; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    [[nodiscard]] unsigned short getCameraMask() const { return m_cameraMask; }

    // ---- colour and opacity ----
    virtual void setOpacity(uint8_t opacity);
    [[nodiscard]] virtual uint8_t getOpacity() const { return m_realOpacity; }
    [[nodiscard]] virtual uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setColor(const Color3B& color);
    [[nodiscard]] virtual const Color3B& getColor() const { return m_realColor; }
    [[nodiscard]] virtual const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeOpacityEnabled(bool enabled);
    [[nodiscard]] virtual bool isCascadeOpacityEnabled() const { return m_cascadeOpacityEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    [[nodiscard]] virtual bool isCascadeColorEnabled() const { return m_cascadeColorEnabled; }
    // Hooks for the drawn kinds: the displayed colour or opacity changed.
    virtual void updateColor() {}

    // ---- program (drawn kinds use it; plain nodes keep it for their children to read) ----
    virtual void setProgramState(ProgramState* state);
    [[nodiscard]] ProgramState* getProgramState() const { return m_programState; }

    // ---- actions ----
    Action* runAction(Action* action);         // the action manager retains it
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] size_t getNumberOfRunningActions() const;

    // ---- scheduling (paused while the node is off stage) ----
    using SchedulerCallback = std::function<void(float dt)>;
    // Every `interval` seconds (0: every frame), `repeat` extra times (kRepeatForever: endless), after `delay`.
    void schedule(const SchedulerCallback& callback, const std::string& key);
    void schedule(const SchedulerCallback& callback, float interval, const std::string& key);
    void schedule(const SchedulerCallback& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();             // the keyed callbacks and the update
    // The per-frame `update(dt)`; lower priority values run first.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void pause();                              // pauses actions, schedules and listeners
    void resume();

    [[nodiscard]] Scheduler* getScheduler() const;
    [[nodiscard]] ActionManager* getActionManager() const;
    [[nodiscard]] EventDispatcher* getEventDispatcher() const;

    // True until the node-to-parent transform is next computed.
    [[nodiscard]] bool isTransformDirty() const { return m_transformDirty; }

protected:
    Node();
    ~Node() override;

    // Called after a child was added or removed; the default does nothing.
    virtual void onChildrenChanged() {}
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    Mat4 m_modelViewTransform;                 // world transform of the current visit
    bool m_reorderChildDirty = false;

    // Cascading: a node's displayed values are its own times its parent's displayed ones
    // (over 255) while the parent cascades, its own otherwise.
    // Recomputes this node's displayed opacity from its parent and passes it down.
    virtual void updateCascadeOpacity();
    // Cascading was switched off: the children show their own opacity again.
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();

private:
    void markTransformDirty();

    Node* m_parent = nullptr;                  // not retained: the parent owns this node
    std::vector<Node*> m_children;             // retained

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Vec2 m_anchorPointInPoints;
    bool m_ignoreAnchorPointForPosition = false;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotationSkewX = 0.0f;              // degrees, clockwise
    float m_rotationSkewY = 0.0f;
    mutable Mat4 m_transform;                  // node to parent, cached
    mutable bool m_transformDirty = true;
    bool m_transformUpdated = true;            // changed since the last visit
    bool m_contentSizeDirty = true;            // changed since the last visit

    int m_localZOrder = 0;
    float m_globalZOrder = 0.0f;
    uint64_t m_orderOfArrival = 0;

    bool m_visible = true;
    int m_tag = -1;
    std::string m_name;
    std::any m_userData;
    Ref* m_userObject = nullptr;               // retained
    unsigned short m_cameraMask = 1;

    uint8_t m_realOpacity = 255;
    uint8_t m_displayedOpacity = 255;
    Color3B m_realColor = Color3B::WHITE;
    Color3B m_displayedColor = Color3B::WHITE;
    bool m_cascadeOpacityEnabled = false;
    bool m_cascadeColorEnabled = false;

    ProgramState* m_programState = nullptr;    // retained

    bool m_running = false;
    bool m_transitionFinished = false;
    bool m_detaching = false;                  // its parent is calling its exit callbacks

public:
    static constexpr int kInvalidTag = -1;
};

} // namespace engine
