/*
 * Scrolls a strip of framework nodes by moving the layer itself, while the scroll rectangle stays
 * still in the parent's space. initWithItems or initWithSubNodes fills m_items and the content
 * length, from which the position limits and the page count follow. A touch stops the running
 * motion, a drag past a limit is damped, and its end goes to updateScrollPosition, which turns a
 * page, flings or returns to the limit. Each item's node carries its index as tag, and inserting
 * and removing keep the two in step. The arithmetic runs along one axis, chosen by isHScrollbox.
 */
#include "framework/touch/KTScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/Touch.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTTrackBar.h"

namespace {

// Room a drag may pull the content past an edge before it gets stiff.
constexpr float kRubberBand = 50.0f;
// A drag shorter than this (along the axis) or slower is no fling.
constexpr float kFlingMinOffset = 30.0f;
constexpr int64_t kFlingMaxMs = 299;
// Divided by the drag time to give the number of drag lengths a fling adds. The division is in
// whole numbers, so it gives 0 for drags longer than 200 ms.
constexpr int64_t kFlingFactorMs = 200;
// A page-mode drag beyond this turns the page.
constexpr float kPageTurnOffset = 100.0f;
// Part of a page that still counts as a page of its own.
constexpr float kPageRemainder = 0.05f;
// The largest float below 2^31: page counts from here on would not fit an int.
constexpr float kMaxPageCount = 2147483520.0f;
constexpr float kBounceOutSec = 0.1f;
constexpr float kSettleSec = 0.3f;
constexpr float kBackToEdgeSec = 0.2f;
constexpr float kResumeDelaySec = 0.1f;
constexpr int kBackgroundZ = -1000;
// Half the range left open across the scroll axis in setLimitScroll.
constexpr float kFarAway = 10000.0f;

// Keeps a reference counted object alive for a scope.
class Keeper {
public:
    explicit Keeper(engine::Ref* ref) : m_ref(ref)
    {
        if (m_ref) m_ref->retain();
    }
    ~Keeper()
    {
        if (m_ref) m_ref->release();
    }
    // A copy would release a reference it never took.
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

private:
    engine::Ref* m_ref;
};

} // namespace

// Counts up over all layers and ends the keys of the insert and remove steps, so two of them
// pending on one layer have different keys.
int KTScrollLayer::s_scheduleNo = 0;

// The drag axis starts as sideways for every subclass: isHScrollbox is virtual, and a subclass's
// override is not reached while this constructor runs. A layer on the other axis has to set the
// two move flags itself; resumeScroll later sets them from isHScrollbox.
KTScrollLayer::KTScrollLayer()
{
    setRelativeMove(true);
    setMoveAble(true);
    setClickAble(true);
    setHorizontalMove(true);
    setVerticalMove(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
}

KTScrollLayer::~KTScrollLayer()
{
    releaseItems();
    if (m_trackBar) m_trackBar->release();
    // The layer went before their slot came.
    for (engine::Node* node : m_pendingInserts) node->release();
}

void KTScrollLayer::releaseItems()
{
    // m_items is emptied before anything is released, so code that runs while an item goes finds
    // no half-released list.
    std::vector<KTScrollItem*> items;
    items.swap(m_items);
    for (KTScrollItem* item : items) item->release();
}

// ---------------------------------------------------------------------------------------
engine::Vec2 KTScrollLayer::withAxis(float value) const
{
    // Only the scroll axis is replaced. The layer keeps its present place across it, so a motion
    // built from the result does not shift the strip on the other axis.
    const engine::Vec2& p = getPosition();
    return isHScrollbox() ? engine::Vec2(value, p.y) : engine::Vec2(p.x, value);
}

float KTScrollLayer::extentOf(const KTScrollItem* item) const
{
    return isHScrollbox() ? item->getWidth() : item->getHeight();
}

float KTScrollLayer::scrollSize() const
{
    return isHScrollbox() ? m_scrollRect.size.width : m_scrollRect.size.height;
}

float KTScrollLayer::contentLength() const
{
    return isHScrollbox() ? m_contentLengthX : m_contentLengthY;
}

// A last partial page counts only above 5 % of a page. With a scroll size of 400, a length of 1010
// is 2.525 pages and gives 3, while 815 is 2.0375 and gives 2, so a little trailing spacing does
// not add a nearly empty page.
void KTScrollLayer::computePageCount()
{
    const float size = scrollSize();
    if (m_items.empty()) {
        m_pageCount = 0;
        return;
    }
    // A strip without room along the axis shows everything as one page.
    if (!(size > 0.0f)) {
        m_pageCount = 1;
        return;
    }
    const float pages = contentLength() / size;
    // Item positions come from layout files: a length no int page count can hold (or not a
    // number at all) is refused, and the strip shows everything as one page.
    if (!(std::fabs(pages) < kMaxPageCount)) {
        engine::logDebug("KTScrollLayer::computePageCount", "content length out of range, one page");
        m_pageCount = 1;
        return;
    }
    const float whole = std::floor(pages);
    m_pageCount = static_cast<int>(whole) + ((pages - whole > kPageRemainder) ? 1 : 0);
}

engine::Vec2 KTScrollLayer::touchInParent(engine::Touch* touch) const
{
    // The parent's space stands still while the layer moves under the finger, so the difference
    // between two results is pure finger movement. A null touch gives the last recorded point,
    // hence a difference of zero.
    if (!touch) return m_lastTouchInParent;
    engine::Node* parent = getParent();
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

// ---------------------------------------------------------------------------------------
bool KTScrollLayer::initWithItems(const std::vector<KTScrollItem*>& items,
                                  const engine::Rect& scrollRect, const engine::Rect* touchRect,
                                  bool lazyLoad, uint8_t effectOpacity,
                                  const engine::Color3B& effectColor, bool clickAble,
                                  bool fullTouchHeight, bool clip, float spacing,
                                  float startOffset)
{
    m_fromLayout = false;
    m_scrollRect = scrollRect;
    m_touchRect = touchRect ? *touchRect : scrollRect;
    m_lazyLoad = lazyLoad;
    m_preSelectedItem = -2;
    m_selectedItem = -1;
    setCustomizeTouchRect(m_touchRect, true);
    m_spacing = std::max(spacing, 0.0f);
    // Full opacity with plain white is how a caller asks for no touch effect.
    const bool noEffect = effectOpacity == 255 && effectColor.r == 255 && effectColor.g == 255 &&
                          effectColor.b == 255;

    // The new list is retained before the old one goes: the lists may share items.
    std::vector<KTScrollItem*> kept;
    for (KTScrollItem* item : items) {
        if (!item || !item->getContentNode()) continue;
        item->retain();
        kept.push_back(item);
    }
    releaseItems();
    m_items.swap(kept);
    // The nodes of the new list survive this because their items hold them. The background is a
    // child too and goes here, so setBackground has to come after this call.
    removeAllChildrenWithCleanup(true);
    m_background = nullptr;
    m_contentLengthX = 0.0f;
    m_contentLengthY = 0.0f;
    m_currentPage = 0;
    m_previousPage = 0;
    m_firstPageLoaded = false;
    m_pageCount = 0;
    if (m_items.empty()) return true;
    if (clip) setClipArea(scrollRect, true);

    const bool horizontal = isHScrollbox();
    if (horizontal) {
        m_layoutOrigin = scrollRect.origin.x + startOffset;
        m_contentLengthY = scrollRect.size.height;
    } else {
        m_layoutOrigin = scrollRect.getMaxY() - startOffset;
        m_contentLengthX = scrollRect.size.width;
    }
    // Horizontal example: a scroll rectangle from x = 20, start offset 5 and three items 100 wide.
    // With spacing 10 the anchors become 0 and the nodes sit at 25, 135 and 245; with spacing 0
    // and anchor 0.5 they sit at 75, 175 and 275. The length includes the spacing after the last
    // item, so it is 330 in the first case.
    float running = m_layoutOrigin;
    for (size_t i = 0; i < m_items.size(); ++i) {
        KTScrollItem* item = m_items[i];
        engine::Node* node = item->getContentNode();
        node->setTag(static_cast<int>(i));
        const engine::Vec2 anchor = node->getAnchorPoint();
        if (horizontal) {
            const float width = item->getWidth();
            if (m_spacing > 0.0f) {
                node->setAnchorPoint(engine::Vec2(0.0f, anchor.y));
                node->setPosition(engine::Vec2(running, node->getPosition().y));
            } else {
                node->setPosition(engine::Vec2(running + width * anchor.x, node->getPosition().y));
            }
            running += width + m_spacing;
            m_contentLengthX += width + m_spacing;
        } else {
            const float height = item->getHeight();
            if (m_spacing > 0.0f) {
                node->setAnchorPoint(engine::Vec2(anchor.x, 1.0f));
                node->setPosition(engine::Vec2(node->getPosition().x, running));
            } else {
                node->setPosition(
                    engine::Vec2(node->getPosition().x, running - height * (1.0f - anchor.y)));
            }
            // A vertical strip is filled from the top down, so the running edge falls while the
            // length grows.
            running -= height + m_spacing;
            m_contentLengthY += height + m_spacing;
        }
    }

    for (KTScrollItem* item : m_items) {
        KTBase* base = item->getContentBase();
        // Comes after the layout loop, when the node already sits in its slot.
        base->saveCurrentProperties();
        base->setTouchSwallowsTouches(false);
        // The item's priority is one less than the layer's; with 0 on the layer the item keeps its
        // own.
        if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
        // Selection is driven by onItemClick, so select mode needs clickable items even when the
        // caller asked for none.
        base->setClickAble(clickAble || m_selectMode);
        if (noEffect) {
            base->noClickMoveEffect();
        } else {
            base->setEffectOpacityEnabled(true);
            base->setEffectOpacity(effectOpacity);
            base->setEffectColorEnabled(true);
            base->setEffectColor(effectColor);
        }
        if (m_hasSelectedSuffix) {
            base->setSelectedSpriteSuffix(m_selectedSuffix.c_str(), m_selectedSuffixText.c_str(),
                                          false);
        }
        prepareItemNode(item, clickAble || m_selectMode, fullTouchHeight);
        addChild(item->getContentNode());
    }

    // Item extents are in the layer's own units, while the scroll rectangle and the layer's
    // position are in the parent's. Scaling makes them comparable: a strip of 1000 at scale 0.5
    // takes up 500. The page count is taken from the scaled length, so it has to follow.
    m_contentLengthX *= getScaleX();
    m_contentLengthY *= getScaleY();
    computePageCount();
    return true;
}

void KTScrollLayer::prepareItemNode(KTScrollItem* item, bool clickAble, bool fullTouchHeight)
{
    KTBase* base = item->getContentBase();
    engine::Node* node = item->getContentNode();
    if (fullTouchHeight && base->getKTInstanceType() == KTInstanceType::Layer) {
        // The whole strip across the axis, the item's own extent along it (node space).
        const engine::Size size = node->getContentSize();
        const engine::Vec2 anchor = node->getAnchorPoint();
        // A scale of zero is replaced by 1 because the rectangles below divide by it.
        const float sx = node->getScaleX() != 0.0f ? node->getScaleX() : 1.0f;
        const float sy = node->getScaleY() != 0.0f ? node->getScaleY() : 1.0f;
        if (isHScrollbox()) {
            // Example: a node at y = 50 with anchor 0.5, height 100 and scale 0.5 has its bottom
            // at 25. For a touch rectangle from 0 to 200, the node-space one starts at (0 - 25) /
            // 0.5 = -50 and is 200 / 0.5 = 400 high, which is 200 again once the node's scale is
            // applied.
            const float bottom = node->getPosition().y - anchor.y * size.height * sy;
            base->setCustomizeTouchRect(engine::Rect(0.0f, (m_touchRect.getMinY() - bottom) / sy,
                                                     item->getWidth() / sx,
                                                     m_touchRect.size.height / sy),
                                        true);
        } else {
            const float left = node->getPosition().x - anchor.x * size.width * sx;
            base->setCustomizeTouchRect(engine::Rect((m_touchRect.getMinX() - left) / sx, 0.0f,
                                                     m_touchRect.size.width / sx,
                                                     item->getHeight() / sy),
                                        true);
        }
    }
    if (clickAble) {
        // The items share this handler, which tells them apart by the clicked node's tag.
        base->setOnClick(
            [this](engine::Node* clicked, KTTouchEvent* event) { onItemClick(clicked, event); });
    }
}

// Builds items from children that already have their places, so positions and anchors stay and
// only the room for each child is worked out. The layer's present bounding box becomes the scroll
// rectangle and its present position the first page, so both have to be right before the call.
bool KTScrollLayer::initWithSubNodes(bool clip)
{
    m_fromLayout = true;
    m_scrollRect = getBoundingBox();
    if (clip) setClipArea(m_scrollRect, true);
    m_touchRect = m_scrollRect;
    setCustomizeTouchRect(m_touchRect, true);
    m_preSelectedItem = -2;
    m_selectedItem = -1;
    m_layoutOrigin = 0.0f;

    const bool horizontal = isHScrollbox();
    std::vector<engine::Node*> nodes;
    for (engine::Node* child : getChildren()) {
        if (convertToKTBase(child)) nodes.push_back(child);
    }
    // Vertical layers start at the top, hence the reversed comparison. Children at equal positions
    // keep their child order.
    std::stable_sort(nodes.begin(), nodes.end(), [horizontal](engine::Node* a, engine::Node* b) {
        return horizontal ? a->getPosition().x < b->getPosition().x
                          : a->getPosition().y > b->getPosition().y;
    });

    // Edges of each child along the axis, in the layer's space.
    struct Span {
        float nearEdge;
        float farEdge;
    };
    std::vector<Span> spans;
    for (engine::Node* node : nodes) {
        const engine::Rect box = node->getBoundingBox();
        spans.push_back(horizontal ? Span{box.getMinX(), box.getMaxX()}
                                   : Span{box.getMaxY(), box.getMinY()});
    }
    std::vector<KTScrollItem*> kept;
    const engine::Size own = getContentSize();
    // Neighbours share the gap between them half and half, and the first item reaches back to the
    // layer's edge. Horizontal children at 0 to 100, 120 to 220 and 240 to 340 are split at 110
    // and 230, giving extents of 110, 120 and 110, which add up to 340.
    for (size_t i = 0; i < nodes.size(); ++i) {
        float from = 0.0f;
        if (horizontal) {
            if (i > 0) from = (spans[i - 1].farEdge + spans[i].nearEdge) * 0.5f;
        } else {
            from = own.height;
            if (i > 0) from = (spans[i - 1].farEdge + spans[i].nearEdge) * 0.5f;
        }
        float to = spans[i].farEdge;
        if (i + 1 < nodes.size()) to = (spans[i].farEdge + spans[i + 1].nearEdge) * 0.5f;
        const float extent = std::fabs(to - from);
        KTScrollItem* item = horizontal ? KTScrollItem::create(nodes[i], extent, own.height)
                                        : KTScrollItem::create(nodes[i], own.width, extent);
        if (!item) continue;
        item->retain();
        kept.push_back(item);
        KTBase* base = item->getContentBase();
        base->setTouchSwallowsTouches(false);
        if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
        // The tag is the index in the item list and not in `nodes`, so the two still agree after a
        // skipped child.
        nodes[i]->setTag(static_cast<int>(kept.size() - 1));
    }
    releaseItems();
    m_items.swap(kept);

    if (horizontal) {
        m_contentLengthX = spans.empty() ? 0.0f : spans.back().farEdge * getScaleX();
        m_contentLengthY = m_scrollRect.size.height;
    } else {
        // Vertical content grows below the layer's bottom edge, y = 0. With a height of 400 and
        // the last child ending at -200, the length is 600 at scale 1; content that ends above the
        // bottom counts as the full 400.
        const float lowest = spans.empty() ? 0.0f : std::min(0.0f, spans.back().farEdge);
        m_contentLengthY = m_scrollRect.size.height - lowest * getScaleY();
        m_contentLengthX = m_scrollRect.size.width;
    }
    // The position limits and the page offsets are measured from here.
    m_firstPagePosition = getPosition();
    m_currentPage = 0;
    m_previousPage = 0;
    m_firstPageLoaded = false;
    computePageCount();
    return true;
}

// ---------------------------------------------------------------------------------------
KTScrollItem* KTScrollLayer::getItem(int index) const
{
    if (index < 0 || index >= getItemCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

KTScrollItem* KTScrollLayer::getItem(engine::Node* node) const
{
    if (!node) return nullptr;
    KTScrollItem* item = getItem(node->getTag());
    // The tag alone is no proof, since a foreign node can carry the same number, so the item must
    // also hold this very node.
    return (item && item->getContentNode() == node) ? item : nullptr;
}

int KTScrollLayer::getItemIndex(engine::Node* node) const
{
    // Gives the tag unchecked, so the answer is an item index only for a node that is an item;
    // getItem(node) makes that check.
    return node ? node->getTag() : -1;
}

// An index outside the list takes the mark off the old item and is stored as it is, without
// marking another. m_preSelectedItem keeps the former index, also when the same item is chosen
// again.
void KTScrollLayer::setSelectedItem(int index)
{
    m_preSelectedItem = m_selectedItem;
    if (KTScrollItem* old = getItem(m_selectedItem)) old->getContentBase()->setIsSelected(false);
    m_selectedItem = index;
    if (KTScrollItem* item = getItem(index)) item->getContentBase()->setIsSelected(true);
}

void KTScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* text)
{
    // Only stores the values. initWithItems hands them to the items it lays out, so a later change
    // waits for its next call; a null suffix switches this off.
    m_hasSelectedSuffix = suffix != nullptr;
    m_selectedSuffix = suffix ? suffix : "";
    m_selectedSuffixText = text ? text : "";
}

void KTScrollLayer::onItemClick(engine::Node* node, KTTouchEvent* event)
{
    if (!node) return;
    // The callback may remove the item or the whole layer.
    Keeper keepLayer(this);
    Keeper keepNode(node);
    if (event) {
        // Brings the click into the parent's space, where m_touchRect lies. An event without a
        // touch has its point taken in the space of the node's parent, so it goes through world
        // coordinates first.
        engine::Vec2 point = m_lastTouchInParent;
        if (event->touch) {
            point = touchInParent(event->touch);
        } else if (engine::Node* parent = node->getParent()) {
            point = parent->convertToWorldSpace(event->point);
            if (getParent()) point = getParent()->convertToNodeSpace(point);
        }
        // A click on a part of an item outside the touch rectangle is dropped before it selects
        // anything or reaches the callback.
        if (!m_touchRect.containsPoint(point)) return;
    }
    // Selected first, so the callback already finds the new index.
    if (m_selectMode) setSelectedItem(node->getTag());
    if (m_onItemClick) m_onItemClick(node, event);
}

// ---------------------------------------------------------------------------------------
float KTScrollLayer::getMinPosition() const
{
    // A horizontal strip moves towards negative x to reach its end. From x0 = 0 with length 1000
    // and scroll width 400 the lowest position is -600. A length of 300 would give +100, so
    // std::min holds a short strip at x0. For a vertical layer the lowest position is the start.
    if (isHScrollbox()) {
        const float x0 = m_firstPagePosition.x;
        return std::min(x0, x0 - (m_contentLengthX - m_scrollRect.size.width)) - m_lastSpace;
    }
    return m_firstPagePosition.y - m_firstSpace;
}

float KTScrollLayer::getMaxPosition() const
{
    // The mirror of getMinPosition: a vertical strip rises to show its end. From y0 = 0 with
    // length 1000 and scroll height 400 the highest position is 600. The first space widens the
    // range at the start of the content and the last space at its end, whichever limit that is.
    if (isHScrollbox()) return m_firstPagePosition.x + m_firstSpace;
    const float y0 = m_firstPagePosition.y;
    return std::max(y0, m_contentLengthY - m_scrollRect.size.height + y0) + m_lastSpace;
}

engine::Vec2 KTScrollLayer::getLastPagePosition() const
{
    return withAxis(isHScrollbox() ? getMinPosition() : getMaxPosition());
}

float KTScrollLayer::getItemScrollPosition(int index)
{
    if (m_items.empty()) return axisOf(m_firstPagePosition);
    const int last = std::min(index, getItemCount() - 1);
    float sum = 0.0f;
    // The sum takes in item `index` itself. With extents of 100, no spacing and scale 1, index 1
    // gives -200 for a horizontal layer and 200 for a vertical one, unless the end limit is
    // reached earlier. A negative index gives a sum of zero.
    for (int i = 0; i <= last; ++i) sum += extentOf(m_items[static_cast<size_t>(i)]) + m_spacing;
    sum *= axisScale();
    if (isHScrollbox()) return std::max(-sum, getMinPosition());
    return std::min(sum, getMaxPosition());
}

void KTScrollLayer::setScrollFirstLastSpace(float first, float last)
{
    m_firstSpace = first;
    m_lastSpace = last;
    // Zero offset and zero time cannot count as a fling, so outside page mode this only brings the
    // strip back inside its limits.
    updateScrollPosition(0.0f, 0);
}

void KTScrollLayer::setScrollContentLength(float length)
{
    if (isHScrollbox()) {
        m_contentLengthX = length;
    } else {
        m_contentLengthY = length;
    }
}

void KTScrollLayer::refreshScrollContent()
{
    // Counts a spacing after each item, as initWithItems does. While scrolling is paused the
    // length is renewed but the strip is not moved.
    float sum = 0.0f;
    for (KTScrollItem* item : m_items) sum += extentOf(item) + m_spacing;
    setScrollContentLength(sum * axisScale());
    if (!m_scrollPaused) updateScrollPosition(0.0f, 0);
}

void KTScrollLayer::setLimitScroll(bool limit, float startRoom, float endRoom)
{
    m_limitScroll = limit;
    if (!limit) {
        setMoveAbleRect(engine::Rect());
        return;
    }
    // The rectangle is a snapshot of the limits, so a later change of content length or end spaces
    // needs another call. With limits -600 and 0, start room 20 and end room 30, a horizontal
    // layer gets x from -630 with a width of 650, that is up to 20.
    const float minPos = getMinPosition();
    const float maxPos = getMaxPosition();
    if (isHScrollbox()) {
        setMoveAbleRect(engine::Rect(minPos - endRoom, -kFarAway,
                                     maxPos - minPos + endRoom + startRoom, 2.0f * kFarAway));
    } else {
        setMoveAbleRect(engine::Rect(-kFarAway, minPos - endRoom, 2.0f * kFarAway,
                                     maxPos - minPos + endRoom + startRoom));
    }
}

void KTScrollLayer::setScrollRect(const engine::Rect& rect)
{
    m_scrollRect = rect;
    m_touchRect = rect;
    // setClipArea switches clipping on as a side effect, so the former state is put back after it.
    const bool clipOn = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipOn);
    setCustomizeTouchRect(rect, true);
    updateScrollPosition(0.0f, 0);
}

void KTScrollLayer::resetScrollRectWithBoundingBox()
{
    // Has to come first: setScrollRect ends by checking the position against limits that start
    // from this value.
    m_firstPagePosition = getPosition();
    setScrollRect(getBoundingBox());
}

// ---------------------------------------------------------------------------------------
void KTScrollLayer::pauseScroll()
{
    m_scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void KTScrollLayer::resumeScroll()
{
    // Scrolling comes back 0.1 s after the call. Until then m_scrollPaused holds, so a drag that
    // ends in that time starts no motion. Both axis flags were cleared by pauseScroll, so the
    // right one is found again through isHScrollbox.
    scheduleOnce(
        [this](float) {
            m_scrollPaused = false;
            setHorizontalMove(isHScrollbox());
            setVerticalMove(!isHScrollbox());
            setEnabled(true, false);
        },
        kResumeDelaySec, "scrollResumeKey");
}

// ---------------------------------------------------------------------------------------
bool KTScrollLayer::doEventTouchAble(engine::Node* node, KTTouchEvent* event)
{
    // A finger put down catches the strip in flight. The point recorded next is the base from
    // which doEventWillMoveTo measures its first step.
    stopActionByTag(kScrollActionTag);
    if (event) m_lastTouchInParent = event->touch ? touchInParent(event->touch) : event->point;
    return KTLayer::doEventTouchAble(node, event);
}

bool KTScrollLayer::doEventWillMoveTo(engine::Node* node, KTTouchEvent* event)
{
    if (m_scrollPaused || m_limitScroll || !event) return KTLayer::doEventWillMoveTo(node, event);
    const engine::Vec2 now = touchInParent(event->touch);
    const float d = axisOf(now) - axisOf(m_lastTouchInParent);
    m_lastTouchInParent = now;
    const float current = axisOf(getPosition());
    const float minPos = getMinPosition();
    const float maxPos = getMaxPosition();
    // Past a limit the strip follows more stiffly the further out it is. With the lower limit at
    // -600, the layer at -650 and a finger step of -10, the step becomes -10 * 50 / 100 = -5 and
    // the layer goes to -655. Inside the limits event->point stays as it came.
    if (current < minPos || current > maxPos) {
        const float beyond = current < minPos ? minPos - current : current - maxPos;
        const float next = current + d * kRubberBand / (beyond + kRubberBand);
        event->point = withAxis(next);
    }
    return KTLayer::doEventWillMoveTo(node, event);
}

void KTScrollLayer::doEventMoveEnded(engine::Node* node, KTTouchEvent* event)
{
    // The callbacks reached from here may drop the last reference to the layer.
    Keeper keep(this);
    KTLayer::doEventMoveEnded(node, event);
    // Checked after the base call, so a pause made during it already counts.
    if (!event || !isEnabled() || m_scrollPaused) return;
    updateScrollPosition(axisOf(event->offsetFromStartWorld), event->elapsedMs);
}

void KTScrollLayer::doEventScrollStoped(engine::Node* /*node*/)
{
    if (m_onScrollStopped) m_onScrollStopped(this);
}

bool KTScrollLayer::containsTouchLocation(engine::Touch* touch)
{
    if (!touch) return false;
    if (isCustomizeTouchRectEnabled()) {
        // The custom rectangle is compared with a point in the parent's space, so it acts as a
        // fixed window. In the layer's own space it would travel along with the strip.
        const engine::Vec2 point =
            isCustomizeTouchRectInNodeSpace() ? touchInParent(touch) : touch->getLocation();
        return getCustomizeTouchRect().containsPoint(point);
    }
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}

void KTScrollLayer::onEnter()
{
    KTLayer::onEnter();
    // Called at each entry, but it acts only while m_firstPageLoaded is off. The init methods
    // clear that flag; after the first page, entering again leaves the strip where it was.
    loadFirstPageOnce(true, false);
}

// ---------------------------------------------------------------------------------------
void KTScrollLayer::runScrollMotion(float target, bool bounce, float overshoot, float durationSec)
{
    // The motion has up to three steps: out to the overshoot in 0.1 s when bouncing, on to the
    // target, then the stopped callback. One tag marks the whole sequence, so the next touch or
    // motion can stop it and two never compete for the position.
    stopActionByTag(kScrollActionTag);
    // Requested before the motion starts, so the pictures at the destination have the travel time
    // to load.
    if (m_lazyLoad) lazyLoadPage(getPageFromPosition(target), true);
    std::vector<engine::FiniteTimeAction*> steps;
    if (bounce) {
        steps.push_back(
            engine::EaseSineIn::create(engine::MoveTo::create(kBounceOutSec, withAxis(overshoot))));
    }
    steps.push_back(
        engine::EaseSineOut::create(engine::MoveTo::create(durationSec, withAxis(target))));
    steps.push_back(engine::CallFunc::create([this]() { doEventScrollStoped(this); }));
    // A step that could not be made cancels the whole motion, and the strip stays where it is.
    for (engine::FiniteTimeAction* step : steps) {
        if (!step) return;
    }
    engine::Sequence* motion = engine::Sequence::create(steps);
    if (!motion) return;
    motion->setTag(kScrollActionTag);
    runAction(motion);
}

// Decides what follows a drag. In page mode only the distance counts. Otherwise a quick drag is a
// fling, a strip outside its limits goes back in 0.2 s, and one inside reports its stop at once.
// Callers that only want the limits restored pass zeros. Nothing happens while m_isPageScrollAni
// is off.
void KTScrollLayer::updateScrollPosition(float dragOffset, int64_t elapsedMs)
{
    if (!m_isPageScrollAni) return;
    const bool horizontal = isHScrollbox();
    if (m_pageMode) {
        // Forward is towards negative x or positive y, the way the strip moves to show later
        // items. The comparison is strict: a drag of exactly 100 settles back on the current page.
        const bool forward = horizontal ? dragOffset < -kPageTurnOffset : dragOffset > kPageTurnOffset;
        const bool backward =
            horizontal ? dragOffset > kPageTurnOffset : dragOffset < -kPageTurnOffset;
        if (forward) {
            showNextPage();
        } else if (backward) {
            showPrevPage();
        } else {
            showCurrPage(true);
        }
        return;
    }

    const float p = axisOf(getPosition());
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float w = horizontal ? win.width : win.height;
    const float minPos = getMinPosition();
    const float maxPos = getMaxPosition();
    if (elapsedMs >= 1 && elapsedMs <= kFlingMaxMs && std::fabs(dragOffset) > kFlingMinOffset) {
        // Whole multiples only: a flick of 150 ms goes one drag length further.
        const int64_t factor = kFlingFactorMs / elapsedMs;
        // At position -100, a drag of -60 in 80 ms gives factor 2 and the target -220. Above 200
        // ms the factor is 0, so the target is the present position and only a limit can still
        // move the strip.
        float target = p + static_cast<float>(factor) * dragOffset;
        target = std::min(std::max(target, minPos - w), maxPos + w);
        // A fling past a limit ends on the limit, after a swing 50 beyond it unless m_limitScroll
        // is on.
        if (target < minPos) {
            runScrollMotion(minPos, !m_limitScroll, minPos - kRubberBand, kSettleSec);
        } else if (target > maxPos) {
            runScrollMotion(maxPos, !m_limitScroll, maxPos + kRubberBand, kSettleSec);
        } else {
            runScrollMotion(target, false, target, kSettleSec);
        }
        return;
    }
    if (p < minPos) {
        runScrollMotion(minPos, false, minPos, kBackToEdgeSec);
    } else if (p > maxPos) {
        runScrollMotion(maxPos, false, maxPos, kBackToEdgeSec);
    } else {
        stopActionByTag(kScrollActionTag);
        if (m_lazyLoad) lazyLoadPage(getPageFromPosition(p), true);
        doEventScrollStoped(this);
    }
}

// ---------------------------------------------------------------------------------------
int KTScrollLayer::getPageFromPosition(float position) const
{
    const float size = scrollSize();
    if (!(size > 0.0f) || m_pageCount <= 0) return 0;
    // The distance from the first page in page lengths. The sign differs because a horizontal
    // strip moves down its axis and a vertical one up. From a first page at 0 with a size of 400,
    // the position -850 gives 2.125 and so page 2.
    const float raw = isHScrollbox() ? (m_firstPagePosition.x - position) / size
                                     : (position - m_firstPagePosition.y) / size;
    // The negated comparison also catches not-a-number, which must not reach the cast below.
    if (!(raw > 0.0f)) return 0;
    // Compared as floats first: a position far off the strip would not fit an int.
    if (raw >= static_cast<float>(m_pageCount - 1)) return m_pageCount - 1;
    return static_cast<int>(raw);
}

int KTScrollLayer::getCurrentPage()
{
    // In page mode the page is the one last shown, so a drag in progress does not change it;
    // otherwise it follows from the position.
    if (m_pageMode) return m_currentPage;
    return getPageFromPosition(axisOf(getPosition()));
}

int KTScrollLayer::getCurrentPageFirstItem()
{
    int first = 0;
    int last = 0;
    float offset = 0.0f;
    if (!getPageItems(getCurrentPage(), &first, &last, &offset)) return -1;
    return first;
}

// The first item is the one reaching past the page start by more than half its extent. With size
// 400, extents of 150, no spacing and scale 1, page 1 starts at 400. Item 2 ends at 450, only 50
// past it and less than 75, so item 3 comes first, starting at 450; item 5 ends at 900 and is the
// last. Page 0 holds items 0 to 2.
bool KTScrollLayer::getPageItems(int page, int* first, int* last, float* offset) const
{
    if (m_items.empty()) return false;
    const float size = scrollSize();
    const float scale = axisScale();
    const float pageStart = static_cast<float>(page) * size;
    // One unit before the next page, so an item that ends on the border, or just short of it
    // through rounding, closes this page.
    const float pageEnd = static_cast<float>(page + 1) * size - 1.0f;
    int firstIndex = -1;
    int lastIndex = getItemCount() - 1;
    float start = 0.0f;
    float firstStart = 0.0f;
    for (int i = 0; i < getItemCount(); ++i) {
        const float extent = extentOf(m_items[static_cast<size_t>(i)]) * scale;
        const float farEdge = start + extent + m_spacing;
        if (firstIndex < 0 && farEdge - pageStart > extent * 0.5f) {
            firstIndex = i;
            firstStart = start;
        }
        if (firstIndex >= 0 && farEdge >= pageEnd) {
            lastIndex = i;
            break;
        }
        start = farEdge;
    }
    if (firstIndex < 0) {
        // Past the content: the page holds the last item.
        firstIndex = getItemCount() - 1;
        // `start` has run past the last item here, so that item's extent and spacing are taken off
        // again.
        firstStart = start - extentOf(m_items.back()) * scale - m_spacing;
    }
    if (first) *first = firstIndex;
    if (last) *last = std::max(lastIndex, firstIndex);
    // The sign suits showPage, which negates the offset for a horizontal layer. A first item at
    // 450 with the first page at x = 20 gives 430 and the target -430, which is 20 - 450.
    if (offset) {
        *offset = isHScrollbox() ? firstStart - m_firstPagePosition.x
                                 : firstStart + m_firstPagePosition.y;
    }
    return true;
}

// Loads the page together with its neighbours, so a drag to either side finds its pictures. Each
// of the two lookups supplies one end of the range and discards the other. Items outside are only
// hidden; their pictures are not unloaded here.
void KTScrollLayer::lazyLoadPage(int page, bool async)
{
    if (m_items.empty()) return;
    int from = 0;
    int to = 0;
    float offset = 0.0f;
    int unused = 0;
    if (!getPageItems(page > 0 ? page - 1 : page, &from, &unused, &offset)) return;
    if (!getPageItems(page + 1 < m_pageCount ? page + 1 : page, &unused, &to, &offset)) return;
    for (int i = 0; i < getItemCount(); ++i) {
        KTScrollItem* item = m_items[static_cast<size_t>(i)];
        const bool inside = i >= from && i <= to;
        if (inside) item->getContentBase()->loadSpriteTexture(async);
        item->getContentNode()->setVisible(inside);
    }
}

void KTScrollLayer::showPage(int page, bool async, bool animate)
{
    // The callbacks below may drop the layer, and members are still written after them.
    Keeper keep(this);
    if (m_items.empty() || m_pageCount <= 0) {
        // Nothing to page through: rest at the start.
        stopActionByTag(kScrollActionTag);
        setPosition(m_firstPagePosition);
        m_currentPage = 0;
        // Counts as shown, so loadFirstPageOnce does not try again until an init method clears the
        // flag.
        m_firstPageLoaded = true;
        return;
    }
    // A page outside the range is clamped while m_isPageScrollAni is on and wraps round while it
    // is off. With 3 pages, page 3 becomes 2 or 0, and page -1 becomes 0 or 2.
    if (page < 0) page = m_isPageScrollAni ? 0 : m_pageCount - 1;
    if (page >= m_pageCount) page = m_isPageScrollAni ? m_pageCount - 1 : 0;
    int first = 0;
    int last = 0;
    float offset = 0.0f;
    if (!getPageItems(page, &first, &last, &offset)) return;
    const float target = isHScrollbox() ? -offset : offset;
    if (m_lazyLoad) lazyLoadPage(page, async);
    stopActionByTag(kScrollActionTag);
    if (m_isPageScrollAni && animate) {
        engine::FiniteTimeAction* move =
            engine::EaseSineOut::create(engine::MoveTo::create(kSettleSec, withAxis(target)));
        engine::FiniteTimeAction* done =
            engine::CallFunc::create([this]() { doEventScrollStoped(this); });
        engine::Sequence* motion = (move && done) ? engine::Sequence::create({move, done}) : nullptr;
        if (motion) {
            motion->setTag(kScrollActionTag);
            runAction(motion);
        }
    } else {
        setPosition(withAxis(target));
        doEventScrollStoped(this);
    }
    // m_currentPage changes before the handler runs, so in page mode getCurrentPage already gives
    // the new page there. On an animated turn that is while the strip is still on its way.
    const int old = m_currentPage;
    m_currentPage = page;
    if (page != old) {
        m_previousPage = old;
        if (m_trackBar) m_trackBar->setSelectIndex(page);
        if (m_onPageChange) m_onPageChange(this, page, old);
    }
    m_firstPageLoaded = true;
}

void KTScrollLayer::showCurrPage(bool animate)
{
    showPage(getCurrentPage(), true, animate);
}

void KTScrollLayer::showNextPage()
{
    // On the last page this asks for one page too many, which showPage clamps or wraps.
    showPage(getCurrentPage() + 1, true, true);
}

void KTScrollLayer::showPrevPage()
{
    showPage(getCurrentPage() - 1, true, true);
}

void KTScrollLayer::loadFirstPageOnce(bool async, bool animate)
{
    if (m_firstPageLoaded) return;
    showPage(getCurrentPage(), async, animate);
}

void KTScrollLayer::showPageAndHideOther(int page)
{
    showPage(page, false, false);
    int first = 0;
    int last = -1;
    float offset = 0.0f;
    // Uses m_currentPage because showPage may have clamped or wrapped `page`. The pass below
    // matters most with lazy loading, which leaves the neighbour pages visible.
    if (!getPageItems(m_currentPage, &first, &last, &offset)) return;
    for (int i = 0; i < getItemCount(); ++i) {
        m_items[static_cast<size_t>(i)]->getContentNode()->setVisible(i >= first && i <= last);
    }
}

void KTScrollLayer::showLast(bool async, bool animate)
{
    if (m_items.empty()) {
        showPage(0, async, animate);
        return;
    }
    if (m_pageMode) {
        showPage(m_pageCount - 1, async, animate);
        return;
    }
    // Outside page mode the end is the limit itself, which need not fall on a page start. The
    // strip jumps there, so `async` and `animate` have no effect; while m_isPageScrollAni is on,
    // the next call loads the pictures and reports the stop.
    setPosition(withAxis(isHScrollbox() ? getMinPosition() : getMaxPosition()));
    updateScrollPosition(0.0f, 0);
}

void KTScrollLayer::setIsPageScrollAni(bool animate)
{
    // One switch for two things: when off, the layer cannot be dragged and showPage jumps instead
    // of gliding.
    m_isPageScrollAni = animate;
    setMoveAble(animate);
}

void KTScrollLayer::setPageChangedTrackbar(KTTrackBar* trackBar)
{
    // Retained before the old one is released, so passing the bar already in use does not destroy
    // it.
    if (trackBar) trackBar->retain();
    if (m_trackBar) m_trackBar->release();
    m_trackBar = trackBar;
    if (!m_trackBar) return;
    // Count and visibility are set only here, while showPage passes on just the index. The items
    // therefore have to be laid out before the bar is attached.
    m_trackBar->setCount(m_pageCount);
    m_trackBar->setSelectIndex(m_currentPage);
    m_trackBar->setVisible(m_pageCount > 1);
}

// ---------------------------------------------------------------------------------------
engine::Vec2 KTScrollLayer::insertItem(int index, KTScrollItem* item, float duration,
                                       const std::function<void()>& callback, float delay)
{
    if (!item || !item->getContentNode()) {
        engine::logDebug("KTScrollLayer::insertItem", "no item");
        return engine::Vec2();
    }
    const bool horizontal = isHScrollbox();
    // A negative index inserts at the front, one past the end appends.
    index = std::min(std::max(index, 0), getItemCount());
    // The item joins the list at once, but its node is placed only after delay + duration, when
    // the items behind it have moved aside. The returned slot tells the caller in the meantime
    // where the node will go.
    item->retain();
    m_items.insert(m_items.begin() + index, item);
    engine::Node* node = item->getContentNode();
    node->retain(); // until the node sits in its slot
    m_pendingInserts.push_back(node);
    node->setTag(index);

    const engine::Vec2 shift =
        horizontal ? engine::Vec2(item->getWidth(), 0.0f) : engine::Vec2(0.0f, -item->getHeight());
    for (int i = index + 1; i < getItemCount(); ++i) {
        KTScrollItem* other = m_items[static_cast<size_t>(i)];
        engine::Node* otherNode = other->getContentNode();
        // Renumbered now and not after the move, because getItem(node) needs tag and list to agree
        // at any moment.
        otherNode->setTag(i);
        KTBase* base = other->getContentBase();
        engine::FiniteTimeAction* wait = engine::DelayTime::create(delay);
        engine::FiniteTimeAction* move = engine::MoveBy::create(duration, shift);
        // Runs as the last step, so the saved position is the one after the move.
        engine::FiniteTimeAction* save =
            engine::CallFunc::create([base]() { base->saveCurrentPosition(); });
        if (!wait || !move || !save) continue;
        if (engine::Sequence* seq = engine::Sequence::create({wait, move, save})) {
            otherNode->runAction(seq);
        }
    }

    // The slot: after the extents of the items before it, placed by the node's anchor.
    float before = 0.0f;
    for (int i = 0; i < index; ++i) before += extentOf(m_items[static_cast<size_t>(i)]) + m_spacing;
    // Two items of 100 with spacing 10 in front make 220. A new item 80 wide with anchor 0.5 then
    // goes to the layout origin + 220 + 40.
    const engine::Vec2 anchor = node->getAnchorPoint();
    engine::Vec2 target = node->getPosition();
    if (horizontal) {
        target.x = m_layoutOrigin + before + item->getWidth() * anchor.x;
    } else {
        target.y = m_layoutOrigin - before - item->getHeight() * (1.0f - anchor.y);
    }

    const std::string key = "scrollInsertItemKey" + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, node, horizontal, target, callback](float) {
            Keeper keep(this);
            if (node->getParent() != this) {
                // Leaves a former parent without cleanup, since the node goes on living in this
                // layer.
                if (node->getParent()) node->removeFromParentAndCleanup(false);
                addChild(node);
            }
            // The place across the axis is read only now, so a change made to it during the wait
            // is kept.
            const engine::Vec2 now = node->getPosition();
            node->setPosition(horizontal ? engine::Vec2(target.x, now.y)
                                         : engine::Vec2(now.x, target.y));
            if (KTBase* base = convertToKTBase(node)) base->saveCurrentPosition();
            const auto pending = std::find(m_pendingInserts.begin(), m_pendingInserts.end(), node);
            // Off the list before the release below, or the destructor would release the node a
            // second time.
            if (pending != m_pendingInserts.end()) m_pendingInserts.erase(pending);
            node->release();
            refreshScrollContent();
            if (callback) callback();
        },
        delay + duration, key);
    return target;
}

engine::Vec2 KTScrollLayer::addItem(KTScrollItem* item, float duration,
                                    const std::function<void()>& callback, float delay)
{
    return insertItem(getItemCount(), item, duration, callback, delay);
}

void KTScrollLayer::removeItem(int index, float duration, bool removeNode,
                               const std::function<void()>& callback)
{
    removeItemAt(index, duration, removeNode, callback);
}

void KTScrollLayer::removeItem(KTScrollItem* item, float duration, bool removeNode,
                               const std::function<void()>& callback)
{
    int index = -1;
    for (int i = 0; i < getItemCount(); ++i) {
        // The search does not stop at a match, so the last one wins if the item is listed twice.
        // An item not in the list leaves -1.
        if (m_items[static_cast<size_t>(i)] == item) index = i;
    }
    removeItemAt(index, duration, removeNode, callback);
}

void KTScrollLayer::removeItem(engine::Node* node, float duration, bool removeNode,
                               const std::function<void()>& callback)
{
    // getItem checks that the node really belongs to an item; a foreign node becomes -1, whatever
    // its tag.
    removeItemAt(getItem(node) ? node->getTag() : -1, duration, removeNode, callback);
}

// An index outside the list removes nothing, yet the refresh and the callback still come after
// `duration`, so a caller waiting for the callback gets it either way.
void KTScrollLayer::removeItemAt(int index, float duration, bool removeNode,
                                 const std::function<void()>& callback)
{
    if (KTScrollItem* item = getItem(index)) {
        const engine::Vec2 shift =
            isHScrollbox() ? engine::Vec2(-(item->getWidth() + m_spacing), 0.0f)
                           : engine::Vec2(0.0f, item->getHeight() + m_spacing);
        for (int i = index + 1; i < getItemCount(); ++i) {
            KTScrollItem* other = m_items[static_cast<size_t>(i)];
            engine::Node* otherNode = other->getContentNode();
            // The tag takes the index the item will have once the erase below is done.
            otherNode->setTag(i - 1);
            KTBase* base = other->getContentBase();
            engine::FiniteTimeAction* move = engine::MoveBy::create(duration, shift);
            engine::FiniteTimeAction* save =
                engine::CallFunc::create([base]() { base->saveCurrentPosition(); });
            if (!move || !save) continue;
            if (engine::Sequence* seq = engine::Sequence::create({move, save})) {
                otherNode->runAction(seq);
            }
        }
        m_items.erase(m_items.begin() + index);
        // The selection follows its item, or goes with it.
        if (m_selectedItem == index) {
            m_selectedItem = -1;
        } else if (m_selectedItem > index) {
            // With item 4 selected and item 2 removed, the same item is now at 3.
            --m_selectedItem;
        }
        // The release below gives up the list's reference, which may be the last one, while the
        // item is still needed to reach its node. Without `removeNode` the node stays a child of
        // the layer.
        Keeper keepItem(item);
        item->release();
        if (removeNode) item->getContentNode()->removeFromParentAndCleanup(true);
    }
    const std::string key = "scrollRemoveItemKey" + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, callback](float) {
            Keeper keep(this);
            // Waits until the items have closed the gap. Done earlier, the shorter length could
            // pull the strip to its new limit while they are still sliding.
            refreshScrollContent();
            if (callback) callback();
        },
        duration, key);
}

// ---------------------------------------------------------------------------------------
void KTScrollLayer::setBackground(engine::Node* node, float x, float y)
{
    if (m_background) m_background->removeFromParentAndCleanup(true);
    m_background = node;
    if (!node) return;
    node->setPosition(engine::Vec2(x, y));
    // A child of the layer but not an item: it scrolls along with the strip and adds nothing to
    // the content length. The low z order puts it behind the items.
    addChild(node, kBackgroundZ);
}

void KTScrollLayer::lockLayerJsonBackground()
{
    // Asked first because getProtectedNode would make the node when there is none.
    if (!hasProtectedNode()) return;
    // The background belongs to a layer that moves, so it needs a new position on each scheduled
    // call to appear still. The centre of the clip area is taken as a point in the parent's space
    // and carried into the layer's: with the layer's origin at x = -300, scale 1 and the centre at
    // 200, the background goes to 500.
    schedule(
        [this](float) {
            engine::Node* holder = getProtectedNode();
            if (!holder) return;
            const engine::Rect& clip = getClipArea();
            engine::Vec2 centre(clip.getMidX(), clip.getMidY());
            if (getParent()) centre = convertToNodeSpace(getParent()->convertToWorldSpace(centre));
            for (engine::Node* child : holder->getChildren()) {
                if (child->getTag() == kLayoutBackgroundTag) child->setPosition(centre);
            }
        },
        "scrollLockBackgroundKey");
}
