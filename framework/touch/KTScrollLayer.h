#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

class KTScrollItem;
class KTTrackBar;

// A clipped strip of items the player drags along one axis, with a rubber-band edge, a
// fling, optional whole-page scrolling with a page indicator, item clicks and selection,
// and animated insertion and removal. The layer moves itself inside its scroll rectangle
// (given in its parent's space); KTHScrollLayer and KTVScrollLayer pick the axis.
//
// Positions along the axis are the layer's position in its parent. Content lengths are in
// parent units (the layer's scale included). Each item's node carries its index as its tag.
class KTScrollLayer : public KTLayer {
public:
    using PageChangeCallback = std::function<void(engine::Node* layer, int page, int oldPage)>;
    using ScrollStoppedCallback = std::function<void(engine::Node* layer)>;

    // The tag of the settling motion; a new one replaces the running one.
    static constexpr int kScrollActionTag = 3101;
    // The tag of the layout background kept still by lockLayerJsonBackground.
    static constexpr int kLayoutBackgroundTag = 32020;

    // Lays the items out along the axis from the scroll rectangle's start (plus
    // `startOffset`); a null `touchRect` means the scroll rectangle. Items get the press
    // effect (none for 255 and white), `clickAble`, and with `fullTouchHeight` layer items
    // a touch area across the whole strip. False when the layer could not be set up; an
    // empty list gives an empty, safe layer.
    bool initWithItems(const std::vector<KTScrollItem*>& items, const engine::Rect& scrollRect,
                       const engine::Rect* touchRect, bool lazyLoad, uint8_t effectOpacity,
                       const engine::Color3B& effectColor, bool clickAble, bool fullTouchHeight,
                       bool clip, float spacing, float startOffset);
    // Turns the framework children (from a layout) into items, their extents reaching to
    // the middle of the gaps between neighbours.
    bool initWithSubNodes(bool clip);

    // ---- callbacks ----
    void setOnItemClick(const KTTouchCallback& callback) { m_onItemClick = callback; }
    void setOnPageChange(const PageChangeCallback& callback) { m_onPageChange = callback; }
    void setOnScrollStoped(const ScrollStoppedCallback& callback) { m_onScrollStopped = callback; }

    // ---- items ----
    [[nodiscard]] const std::vector<KTScrollItem*>& getItems() const { return m_items; }
    // Null out of range.
    [[nodiscard]] KTScrollItem* getItem(int index) const;
    // By the node's tag; null unless that item holds `node`.
    [[nodiscard]] KTScrollItem* getItem(engine::Node* node) const;
    [[nodiscard]] int getItemIndex(engine::Node* node) const;
    [[nodiscard]] int getItemCount() const { return static_cast<int>(m_items.size()); }

    // ---- selection ----
    void setSelectedItem(int index);
    [[nodiscard]] int getSelectedItem() const { return m_selectedItem; }
    [[nodiscard]] int getPreSelectedItem() const { return m_preSelectedItem; }
    // Applied to the items by initWithItems; copied.
    void setSpriteItemSelectedSuffix(const char* suffix, const char* text);
    void setSelectMode(bool selectMode) { m_selectMode = selectMode; }
    [[nodiscard]] bool isSelectMode() const { return m_selectMode; }

    // ---- pages ----
    void setPageMode(bool pageMode) { m_pageMode = pageMode; }
    [[nodiscard]] bool isPageMode() const { return m_pageMode; }
    [[nodiscard]] int getPageCount() const { return m_pageCount; }
    [[nodiscard]] int getCurrentPage();
    [[nodiscard]] int getCurrentPageFirstItem();
    [[nodiscard]] int getPageFromPosition(float position) const;
    // The first and last item of `page` and where the first starts, measured from the first
    // page position; false without items.
    virtual bool getPageItems(int page, int* first, int* last, float* offset) const;
    void showPage(int page, bool async, bool animate);
    void showCurrPage(bool animate);
    void showNextPage();
    void showPrevPage();
    void showLast(bool async, bool animate);
    void loadFirstPageOnce(bool async, bool animate);
    void showPageAndHideOther(int page);
    void lazyLoadPage(int page, bool async);
    void setFirstPageLoaded(bool loaded) { m_firstPageLoaded = loaded; }
    // Off: paging leaves the items' visibility alone (a layout's scroll whose items the page
    // shows and hides itself).
    void setLazyLoad(bool lazyLoad) { m_lazyLoad = lazyLoad; }
    [[nodiscard]] bool isLazyLoad() const { return m_lazyLoad; }
    // Also sets MoveAble to the same value.
    void setIsPageScrollAni(bool animate);
    [[nodiscard]] bool getIsPageScrollAni() const { return m_isPageScrollAni; }
    // Retained; null clears it.
    void setPageChangedTrackbar(KTTrackBar* trackBar);
    [[nodiscard]] KTTrackBar* getPageChangedTrackbar() const { return m_trackBar; }

    // ---- geometry ----
    [[nodiscard]] const engine::Rect& getScrollRect() const { return m_scrollRect; }
    void setScrollRect(const engine::Rect& rect);
    [[nodiscard]] const engine::Rect& getTouchRect() const { return m_touchRect; }
    void resetScrollRectWithBoundingBox();
    [[nodiscard]] const engine::Vec2& getFirstPagePosition() const { return m_firstPagePosition; }
    [[nodiscard]] engine::Vec2 getLastPagePosition() const;
    [[nodiscard]] float getMinPosition() const;
    [[nodiscard]] float getMaxPosition() const;
    virtual float getItemScrollPosition(int index);
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    [[nodiscard]] float getContentLengthX() const { return m_contentLengthX; }
    [[nodiscard]] float getContentLengthY() const { return m_contentLengthY; }
    [[nodiscard]] float getSpacing() const { return m_spacing; }
    void refreshScrollContent();
    void setLimitScroll(bool limit, float startRoom, float endRoom);

    // ---- pausing ----
    void pauseScroll();
    // Dragging comes back 0.1 seconds later.
    void resumeScroll();
    [[nodiscard]] bool isScrollPaused() const { return m_scrollPaused; }

    // ---- insert and remove ----
    // Returns the position the node slides into (in the layer's space).
    engine::Vec2 insertItem(int index, KTScrollItem* item, float duration,
                            const std::function<void()>& callback, float delay);
    engine::Vec2 addItem(KTScrollItem* item, float duration, const std::function<void()>& callback,
                         float delay);
    void removeItem(int index, float duration, bool removeNode,
                    const std::function<void()>& callback);
    void removeItem(KTScrollItem* item, float duration, bool removeNode,
                    const std::function<void()>& callback);
    void removeItem(engine::Node* node, float duration, bool removeNode,
                    const std::function<void()>& callback);

    // ---- background ----
    void setBackground(engine::Node* node, float x, float y);
    void lockLayerJsonBackground();

    // The end-of-drag motion for a drag of `dragOffset` along the axis lasting `elapsedMs`.
    void updateScrollPosition(float dragOffset, int64_t elapsedMs);

    // ---- framework events ----
    bool doEventTouchAble(engine::Node* node, KTTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, KTTouchEvent* event) override;
    void doEventMoveEnded(engine::Node* node, KTTouchEvent* event) override;
    virtual void doEventScrollStoped(engine::Node* node);
    [[nodiscard]] virtual bool isHScrollbox() const = 0;
    bool containsTouchLocation(engine::Touch* touch) override;

    void onEnter() override;

protected:
    KTScrollLayer();
    ~KTScrollLayer() override;

private:
    // Along the scroll axis.
    [[nodiscard]] float axisOf(const engine::Vec2& v) const { return isHScrollbox() ? v.x : v.y; }
    [[nodiscard]] engine::Vec2 withAxis(float value) const;
    [[nodiscard]] float extentOf(const KTScrollItem* item) const;
    [[nodiscard]] float axisScale() const { return isHScrollbox() ? getScaleX() : getScaleY(); }
    [[nodiscard]] float scrollSize() const;
    [[nodiscard]] float contentLength() const;
    void computePageCount();
    void prepareItemNode(KTScrollItem* item, bool clickAble, bool fullTouchHeight);
    void onItemClick(engine::Node* node, KTTouchEvent* event);
    // Runs the settling motion to `target`, through `overshoot` first when `bounce`.
    void runScrollMotion(float target, bool bounce, float overshoot, float durationSec);
    void releaseItems();
    void removeItemAt(int index, float duration, bool removeNode,
                      const std::function<void()>& callback);
    [[nodiscard]] engine::Vec2 touchInParent(engine::Touch* touch) const;

    std::vector<KTScrollItem*> m_items; // retained
    bool m_lazyLoad = true;
    bool m_fromLayout = false;
    float m_contentLengthX = 0.0f;
    float m_contentLengthY = 0.0f;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_previousPage = 0;
    engine::Rect m_scrollRect;
    engine::Rect m_touchRect;
    int m_selectedItem = -1;
    int m_preSelectedItem = -2;
    float m_spacing = 0.0f;
    float m_layoutOrigin = 0.0f; // where the first item starts, in the layer's space
    KTTrackBar* m_trackBar = nullptr;   // retained
    engine::Node* m_background = nullptr;
    KTTouchCallback m_onItemClick;
    PageChangeCallback m_onPageChange;
    ScrollStoppedCallback m_onScrollStopped;
    bool m_isPageScrollAni = true;
    bool m_firstPageLoaded = false;
    bool m_hasSelectedSuffix = false;
    std::string m_selectedSuffix;
    std::string m_selectedSuffixText;
    bool m_scrollPaused = false;
    bool m_limitScroll = false;
    engine::Vec2 m_firstPagePosition;
    float m_firstSpace = 0.0f;
    float m_lastSpace = 0.0f;
    bool m_pageMode = false;
    bool m_selectMode = false;
    engine::Vec2 m_lastTouchInParent;
    // Inserted nodes waiting for their slot (retained until then).
    std::vector<engine::Node*> m_pendingInserts;

    static int s_scheduleNo;
};
