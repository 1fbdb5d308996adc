/*
 * Drives horizontal and vertical scroll layers through simulated touches and direct calls, and
 * checks layout, paging, flings, selection and item changes by exact numbers. Most tests build a
 * strip through the shared fixture, touch or call it, let stage time pass and then read positions,
 * tags and page numbers. Stops are counted in one fixture member, which the strip builder sets
 * back to zero, so a test starts counting after the strip was shown. Timing matters: bounces,
 * flings, removals and insertions need stage steps to finish, while item indices and tags are
 * checked right after the call that changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTTrackBar.h"
#include "framework/touch/KTVScrollLayer.h"
#include "tests/framework/touch/PictureFixture.h"
#include "tests/framework/touch/TouchTestNode.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using touchtest::TouchTestNode;

const engine::Color3B kWhite(255, 255, 255);

// A strip of `count` items, each `width` x 100, in a horizontal layer at the origin whose
// scroll rectangle starts at (0, 100).
class KTScrollLayerFixture : public touchtest::PictureFixture {
protected:
    // Returns null if the layer can't be created or initialized, which callers check before use.
    // The stop callback is set before the layer enters the scene, because showing the first page
    // already reports a stop; an empty strip reports none.
    KTHScrollLayer* makeStrip(int count, float width, float scrollWidth, float spacing = 0.0f,
                              bool addToScene = true)
    {
        std::vector<KTScrollItem*> items;
        for (int i = 0; i < count; ++i) items.push_back(makeItem(width));
        KTHScrollLayer* layer = KTHScrollLayer::create();
        if (!layer) return nullptr;
        const Rect scrollRect(0.0f, 100.0f, scrollWidth, 100.0f);
        if (!layer->initWithItems(items, scrollRect, nullptr, false, 255, kWhite, true, false,
                                  true, spacing, 0.0f)) {
            return nullptr;
        }
        layer->setOnScrollStoped([this](engine::Node*) { ++m_stops; });
        if (addToScene) {
            // Cleared twice: here so that stops of an earlier strip in the same test don't disturb
            // the check below, and after it so that the test counts from zero.
            m_stops = 0;
            m_scene->addChild(layer); // showing the first page counts as a stop
            EXPECT_EQ(m_stops, count > 0 ? 1 : 0);
            m_stops = 0;
        }
        return layer;
    }

    // The node's y of 100 matches the bottom of the strips' scroll rectangle. Its x of 0 is only a
    // start value, since the horizontal layout places the items along x.
    static KTScrollItem* makeItem(float width)
    {
        TouchTestNode* node = TouchTestNode::create(Size(width, 100.0f));
        node->setPosition(Vec2(0.0f, 100.0f));
        return KTScrollItem::create(node, width, 100.0f);
    }

    // Down, moves of `step` along x, a hold of `holdSec`, up: a drag of a known speed.
    void dragBy(const Vec2& from, float distance, float holdSec, int steps = 4)
    {
        // The last move already lands on `from + distance`, so lifting there adds no movement.
        // Without a hold the release counts as a flick; a hold of 0.5 s is above the 300 ms at
        // which a drag is slow, so no fling follows.
        stage().touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            stage().touchMove(from + Vec2(distance * static_cast<float>(i) / steps, 0.0f));
        }
        if (holdSec > 0.0f) stage().stepSeconds(holdSec);
        stage().touchUp(from + Vec2(distance, 0.0f));
    }

    // Shared by the strips a test builds through makeStrip, as each one's stop callback adds to
    // it; tests with several strips or phases reset it in between.
    int m_stops = 0;
};

TEST_F(KTScrollLayerFixture, PageCountCountsARemainderAboveFivePercent)
{
    struct Case {
        const char* name;
        int count;
        float spacing;
        float scrollWidth;
        int pages;
    };
    // The page count is content length / scroll width, with the remainder counted as a page only
    // above 0.05. So 500 / 490 = 1.02 stays one page, while 500 / 476 = 1.0504 gives two. With
    // spacing the length is 5 * 110 = 550, and 550 / 230 = 2.39 gives three. Any items at all make
    // at least one page, even at scroll width 0.
    const std::vector<Case> cases = {
        {"2.17 pages", 5, 0.0f, 230.0f, 3},
        {"exactly 2 pages", 5, 0.0f, 250.0f, 2},
        {"one page holds all", 5, 0.0f, 500.0f, 1},
        {"a remainder of 0.02 is no page", 5, 0.0f, 490.0f, 1},
        {"a remainder just above 0.05", 5, 0.0f, 476.0f, 2},
        {"spacing counts", 5, 10.0f, 230.0f, 3},
        {"more room than content", 2, 0.0f, 700.0f, 1},
        {"no room along the axis", 3, 0.0f, 0.0f, 1},
        {"no items", 0, 0.0f, 230.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTHScrollLayer* layer = makeStrip(c.count, 100.0f, c.scrollWidth, c.spacing);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPageCount(), c.pages);
        layer->removeFromParent();
    }
}

TEST_F(KTScrollLayerFixture, LayoutPlacesItemsInOrderAndScrollsByTheFingersMove)
{
    KTHScrollLayer* layer = makeStrip(5, 100.0f, 230.0f, 10.0f);
    ASSERT_NE(layer, nullptr);
    // Each item brings its spacing along, the last one too: 5 * (100 + 10) = 550.
    EXPECT_FLOAT_EQ(layer->getContentLengthX(), 550.0f);
    for (int i = 0; i < 5; ++i) {
        engine::Node* node = layer->getItem(i)->getContentNode();
        EXPECT_EQ(node->getTag(), i);
        EXPECT_FLOAT_EQ(node->getPosition().x, 110.0f * static_cast<float>(i));
    }
    // The lowest position brings the end of the content to the right edge of the window: 230 - 550
    // = -320.
    EXPECT_FLOAT_EQ(layer->getMinPosition(), -320.0f);
    EXPECT_FLOAT_EQ(layer->getMaxPosition(), 0.0f);

    // The finger goes 40 and then 60 to the left, and the layer follows by the full 100, with
    // nothing lost to the first move.
    stage().touchDown(Vec2(200, 150));
    stage().touchMove(Vec2(160, 150));
    stage().touchMove(Vec2(100, 150));
    EXPECT_FLOAT_EQ(layer->getPositionX(), -100.0f);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 0.0f); // never across the axis
    stage().touchMove(Vec2(100, 300));
    EXPECT_FLOAT_EQ(layer->getPositionY(), 0.0f);
    // Waiting before the release turns this into a slow drag; otherwise the 100 units could start
    // a fling and the position below would not hold.
    stage().stepSeconds(0.5f);
    stage().touchUp(Vec2(100, 300));
    // A slow drag inside the limits stops where it is, at once.
    EXPECT_FLOAT_EQ(layer->getPositionX(), -100.0f);
    EXPECT_EQ(m_stops, 1);
}

TEST_F(KTScrollLayerFixture, PullingPastTheStartGetsStifferAndBouncesBack)
{
    KTHScrollLayer* layer = makeStrip(5, 100.0f, 230.0f);
    ASSERT_NE(layer, nullptr);
    stage().touchDown(Vec2(100, 150));
    stage().touchMove(Vec2(140, 150));
    EXPECT_FLOAT_EQ(layer->getPositionX(), 40.0f); // started inside: a normal step
    stage().touchMove(Vec2(180, 150));
    // 40 past the edge: the next 40 count 40 * 50 / 90.
    EXPECT_NEAR(layer->getPositionX(), 40.0f + 40.0f * 50.0f / 90.0f, 0.01f);
    // The hold rules out a fling, so what happens after the release is the bounce alone.
    stage().stepSeconds(0.5f);
    stage().touchUp(Vec2(180, 150));
    // Letting go outside the limits is no stop yet; the stop is reported once the bounce has
    // brought the layer back to the edge.
    EXPECT_EQ(m_stops, 0);
    // After 0.1 s the layer is still on its way back, and after 0.25 s in all it has arrived.
    stage().stepSeconds(0.1f);
    EXPECT_GT(layer->getPositionX(), 0.0f);
    stage().stepSeconds(0.15f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0.0f);
    EXPECT_EQ(m_stops, 1);
}

// The extra way is offset * (200 / elapsedMs) in whole numbers: 90 ms gives 200 / 90 = 2, so -60
// leads from -500 to -620. At 66 ms the factor is 3 and at 67 ms still 2. Drags of 300 ms or more,
// of 30 units, or of 0 ms add nothing.
TEST_F(KTScrollLayerFixture, FlingGoesWholeMultiplesOfTheDragFurther)
{
    struct Case {
        const char* name;
        // Signed way of the drag; negative values scroll towards the end of the strip.
        float offset;
        int64_t elapsedMs;
        float finalX;
    };
    // From x = -500 in a strip whose limits are -1770 .. 0.
    const std::vector<Case> cases = {
        {"150 ms: one length", -60.0f, 150, -560.0f},
        {"90 ms: two lengths", -60.0f, 90, -620.0f},
        {"to the right", 60.0f, 90, -380.0f},
        {"200 / 299 is 0 in whole numbers", -60.0f, 299, -500.0f},
        {"200 ms: one length", -60.0f, 200, -560.0f},
        {"67 ms: two lengths", -60.0f, 67, -620.0f},
        {"66 ms: three lengths", -60.0f, 66, -680.0f},
        {"300 ms is a slow drag", -60.0f, 300, -500.0f},
        {"30 units is too short", -30.0f, 100, -500.0f},
        {"no time at all", -60.0f, 0, -500.0f},
        {"far past the end settles at the end", -60.0f, 1, -1770.0f},
        {"far past the start settles at the start", 60.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTHScrollLayer* layer = makeStrip(20, 100.0f, 230.0f);
        ASSERT_NE(layer, nullptr);
        stage().stepFrame();
        // Placed directly, so that the call below starts from a known position and its result
        // depends on the offset and the time alone.
        layer->setPositionX(-500.0f);
        m_stops = 0;
        layer->updateScrollPosition(c.offset, c.elapsedMs);
        // Long enough for the fling and, in the two 1 ms cases, for settling back after the
        // overshoot as well.
        stage().stepSeconds(0.5f);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.finalX);
        // One stop is due in every case, also where the drag is too slow or too short to start any
        // motion.
        EXPECT_EQ(m_stops, 1);
        layer->removeFromParent();
    }
}

TEST_F(KTScrollLayerFixture, FlingPastTheEndOvershootsThenSettles)
{
    KTHScrollLayer* layer = makeStrip(20, 100.0f, 230.0f);
    ASSERT_NE(layer, nullptr);
    stage().stepFrame();
    layer->setPositionX(-1700.0f);
    // 200 / 10 gives 20 lengths, which would lead from -1700 to -2900. The limit is 230 - 2000 =
    // -1770, and the motion is cut off 50 beyond it.
    layer->updateScrollPosition(-60.0f, 10);
    float furthest = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        stage().stepFrame();
        // The layer moves to negative x, so the smallest value seen is the furthest point of the
        // overshoot.
        furthest = std::min(furthest, layer->getPositionX());
    }
    EXPECT_NEAR(furthest, -1820.0f, 0.01f); // 50 past the end after 0.1 s
    // Turning round at the far point is not reported as a stop; the one stop comes after settling
    // at -1770.
    EXPECT_EQ(m_stops, 0);
    stage().stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -1770.0f);
    EXPECT_EQ(m_stops, 1);

    // A new touch stops the motion where it is.
    layer->updateScrollPosition(-60.0f, 10);
    // Short enough to catch the layer in the middle of the fling, before the 0.1 s to its furthest
    // point are over.
    stage().stepSeconds(0.05f);
    const float caught = layer->getPositionX();
    stage().touchDown(Vec2(100, 150));
    stage().stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), caught);
    // Still the stop from the first fling: a motion caught by a finger that stays down reports
    // none of its own.
    EXPECT_EQ(m_stops, 1);
}

TEST_F(KTScrollLayerFixture, FastFlickGoesFurtherThanSlowDrag)
{
    struct Case {
        const char* name;
        float holdSec;
        bool furtherThanFinger;
    };
    const std::vector<Case> cases = {
        {"fast flick", 0.0f, true},
        {"slow drag", 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTHScrollLayer* layer = makeStrip(20, 100.0f, 230.0f);
        ASSERT_NE(layer, nullptr);
        // Both cases move the finger by the same 100 units, so the hold before the release is the
        // only difference between them.
        dragBy(Vec2(200, 150), -100.0f, c.holdSec);
        stage().stepSeconds(0.5f);
        if (c.furtherThanFinger) {
            // Dragging alone gives -100, and one further length of the drag would already reach
            // -200, so -150 separates the two outcomes without fixing the number of lengths.
            EXPECT_LT(layer->getPositionX(), -150.0f);
        } else {
            EXPECT_FLOAT_EQ(layer->getPositionX(), -100.0f);
        }
        layer->removeFromParent();
        stage().stepFrame();
    }
}

TEST_F(KTScrollLayerFixture, PageModeTurnsOnlyBeyondAHundredUnits)
{
    struct Case {
        const char* name;
        float drag;
        int page;
        float finalX;
    };
    // Five 100-wide items, 250 per page: page 1 begins with item 3.
    const std::vector<Case> cases = {
        {"100 left returns", -100.0f, 0, 0.0f},
        {"101 left turns", -101.0f, 1, -300.0f},
        {"101 right stays on the first page", 101.0f, 0, 0.0f},
    };
    // The 0.5 s hold in the drag keeps flings out, so the page turn is decided by the distance
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTHScrollLayer* layer = makeStrip(5, 100.0f, 250.0f);
        ASSERT_NE(layer, nullptr);
        layer->setPageMode(true);
        std::vector<std::pair<int, int>> changes;
        // Receives the new page first and the old one second; a turn from page 0 to 1 is therefore
        // recorded as {1, 0}.
        layer->setOnPageChange(
            [&](engine::Node*, int page, int old) { changes.emplace_back(page, old); });
        dragBy(Vec2(150, 150), c.drag, 0.5f);
        stage().stepSeconds(0.1f);
        // Stops reported so far are dropped. The one expected below must therefore come between
        // 0.1 s and 0.35 s after the release, when the slide to the page ends.
        m_stops = 0;
        stage().stepSeconds(0.25f);
        // Page 1 starts at 250, where item 2 reaches in by exactly half its width, which is not
        // enough. Item 3 at x = 300 leads the page, so the layer stands at -300, although the
        // limit for free scrolling would be 250 - 500 = -250.
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.finalX);
        EXPECT_EQ(layer->getCurrentPage(), c.page);
        EXPECT_EQ(m_stops, 1);
        if (c.page != 0) {
            EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{c.page, 0}}));
        } else {
            // Sliding back to the page already shown is no page change, yet it still ends with a
            // stop.
            EXPECT_TRUE(changes.empty());
        }
        layer->removeFromParent();
        stage().stepFrame();
    }
}

TEST_F(KTScrollLayerFixture, TrackBarFollowsThePages)
{
    KTHScrollLayer* layer = makeStrip(5, 100.0f, 230.0f);
    ASSERT_NE(layer, nullptr);
    KTTrackBar* bar = KTTrackBar::create();
    ASSERT_NE(bar, nullptr);
    // The bar takes over the page count when it is attached, here 500 / 230 = 2.17, so three
    // pages; no frame has to pass first.
    layer->setPageChangedTrackbar(bar);
    EXPECT_EQ(bar->getCount(), 3);
    EXPECT_TRUE(bar->isVisible());
    layer->setPageMode(true);
    // The bar's index is read without stepping the stage, so it has to change when the page is
    // chosen and not when the scrolling ends.
    layer->showNextPage();
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    layer->showPage(7, false, false); // beyond the end: the last page
    EXPECT_EQ(layer->getCurrentPage(), 2);
    EXPECT_EQ(bar->getSelectedIndex(), 2);

    // Two items are 200 units long and fit into 230, which makes a single page, and for a single
    // page the bar is hidden.
    KTHScrollLayer* single = makeStrip(2, 100.0f, 230.0f);
    ASSERT_NE(single, nullptr);
    KTTrackBar* hidden = KTTrackBar::create();
    single->setPageChangedTrackbar(hidden);
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(KTScrollLayerFixture, TapSelectsAnItemButDragAndHiddenItemsDoNot)
{
    KTHScrollLayer* layer = makeStrip(5, 100.0f, 230.0f);
    ASSERT_NE(layer, nullptr);
    std::vector<int> clicked;
    // Tags equal item indices, so the journal shows which items were clicked and in what order.
    layer->setOnItemClick([&](engine::Node* node, KTTouchEvent*) { clicked.push_back(node->getTag()); });
    layer->setSelectMode(true);

    stage().tap(Vec2(150, 150));
    stage().stepSeconds(0.5f);
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(layer->getSelectedItem(), 1);
    // -1 stands for no item: nothing was selected before the first tap.
    EXPECT_EQ(layer->getPreSelectedItem(), -1);
    EXPECT_TRUE(layer->getItem(1)->getContentBase()->isSelected());

    // Item 2 reaches past the strip's right edge (230): that part takes no clicks.
    stage().tap(Vec2(260, 150));
    stage().stepSeconds(0.5f);
    EXPECT_EQ(clicked, std::vector<int>{1});

    // Pulls the strip to the right past its start. It has to bounce back to 0 during the wait, so
    // that x = 10 in the last tap lies on item 0 again.
    dragBy(Vec2(50, 150), 60.0f, 0.5f);
    stage().stepSeconds(0.5f);
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(layer->getSelectedItem(), 1);

    stage().tap(Vec2(10, 150));
    stage().stepSeconds(0.5f);
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    EXPECT_EQ(layer->getSelectedItem(), 0);
    EXPECT_EQ(layer->getPreSelectedItem(), 1);
    // Selection is exclusive: choosing item 0 clears the selected state of item 1, which stays
    // available as the previous selection.
    EXPECT_FALSE(layer->getItem(1)->getContentBase()->isSelected());
}

TEST_F(KTScrollLayerFixture, AnItemRemovedByItsOwnClickIsSafe)
{
    KTHScrollLayer* layer = makeStrip(3, 100.0f, 230.0f);
    ASSERT_NE(layer, nullptr);
    layer->setSelectMode(true);
    // Removes the node while its own click is still being handled, with select mode on, so the
    // layer's selection work and the removal meet in one touch.
    layer->setOnItemClick([layer](engine::Node* node, KTTouchEvent*) {
        layer->removeItem(node, 0.0f, true, nullptr);
    });
    stage().tap(Vec2(150, 150));
    stage().stepSeconds(0.5f);
    EXPECT_EQ(layer->getItemCount(), 2);
    EXPECT_EQ(layer->getSelectedItem(), -1); // the selection went with its item
    layer->setSelectedItem(5);               // nothing there: nothing happens
    EXPECT_EQ(layer->getItem(5), nullptr);
    // The former item 2 has moved up and been renumbered, so index and tag agree again after the
    // removal.
    EXPECT_EQ(layer->getItem(1)->getContentNode()->getTag(), 1);
}

// Calls with page and item numbers that don't exist, first on a strip without items and then on
// one whose scroll width is 0. Neither may report a page change or leave the valid range of pages.
TEST_F(KTScrollLayerFixture, EmptyAndZeroSizeLayersAreSafe)
{
    int calls = 0;
    KTHScrollLayer* empty = makeStrip(0, 100.0f, 230.0f);
    ASSERT_NE(empty, nullptr);
    empty->setOnPageChange([&](engine::Node*, int, int) { ++calls; });
    KTTrackBar* bar = KTTrackBar::create();
    empty->setPageChangedTrackbar(bar);
    EXPECT_FALSE(bar->isVisible());
    empty->setPageMode(true);
    empty->showNextPage();
    empty->showPrevPage();
    empty->showLast(true, true);
    empty->showPageAndHideOther(3);
    empty->lazyLoadPage(-1, true);
    // The number of fling lengths comes from dividing 200 by the time, so 0 ms must be turned away
    // before that division; 50 ms takes the ordinary path with nothing to scroll.
    empty->updateScrollPosition(-60.0f, 0);
    empty->updateScrollPosition(-60.0f, 50);
    empty->setSelectedItem(0);
    empty->refreshScrollContent();
    bool removed = false;
    // There is no item 0 to remove, but the callback is still owed to the caller and is checked
    // after the wait.
    empty->removeItem(0, 0.1f, true, [&]() { removed = true; });
    EXPECT_EQ(empty->getCurrentPageFirstItem(), -1);
    EXPECT_EQ(empty->getItemScrollPosition(3), 0.0f);
    dragBy(Vec2(100, 150), -80.0f, 0.0f);
    stage().stepSeconds(0.5f);
    EXPECT_TRUE(removed);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(empty->getPageCount(), 0);

    KTHScrollLayer* flat = makeStrip(3, 100.0f, 0.0f);
    ASSERT_NE(flat, nullptr);
    // With a width of 0 a position can't be divided into pages, so page 0 is the answer for it,
    // and a request for page 2 ends there too.
    EXPECT_EQ(flat->getPageFromPosition(-50.0f), 0);
    flat->showPage(2, false, false);
    EXPECT_EQ(flat->getCurrentPage(), 0);
    flat->updateScrollPosition(-60.0f, 100);
    stage().stepSeconds(0.5f);
    EXPECT_EQ(flat->getPageCount(), 1);
}

TEST_F(KTScrollLayerFixture, RemoveShiftsFollowersByWidthAndSpacing)
{
    KTHScrollLayer* layer = makeStrip(5, 100.0f, 230.0f, 10.0f);
    ASSERT_NE(layer, nullptr);
    engine::Node* gone = layer->getItem(2)->getContentNode();
    engine::Node* third = layer->getItem(3)->getContentNode();
    engine::Node* fourth = layer->getItem(4)->getContentNode();
    bool done = false;
    // Indices, tags and the item count change during the call, while the followers slide over 0.3
    // s. That is why the first checks need no stage step and the positions are read after the
    // callback.
    layer->removeItem(2, 0.3f, true, [&]() { done = true; });
    EXPECT_EQ(gone->getParent(), nullptr);
    EXPECT_EQ(third->getTag(), 2);
    EXPECT_EQ(fourth->getTag(), 3);
    EXPECT_EQ(layer->getItemCount(), 4);
    stage().stepSeconds(0.25f);
    EXPECT_FALSE(done);
    stage().stepSeconds(0.1f);
    EXPECT_TRUE(done);
    // Each follower moves by 100 + 10: item 3 goes from 330 to 220 and item 4 from 440 to 330.
    EXPECT_FLOAT_EQ(third->getPositionX(), 220.0f);
    EXPECT_FLOAT_EQ(fourth->getPositionX(), 330.0f);
    // The saved position has to follow the slide as well; otherwise anything that puts the node
    // back there would return it to its old slot at 440.
    EXPECT_FLOAT_EQ(convertToKTBase(fourth)->getSavedPosition().x, 330.0f);
    EXPECT_FLOAT_EQ(layer->getContentLengthX(), 440.0f);
    EXPECT_EQ(layer->getItem(2)->getContentNode(), third);

    // Nothing at -1 or past the end, but the callback still comes.
    bool late = false;
    layer->removeItem(-1, 0.0f, true, [&]() { late = true; });
    layer->removeItem(9, 0.0f, true, nullptr);
    stage().stepSeconds(0.1f);
    EXPECT_TRUE(late);
    EXPECT_EQ(layer->getItemCount(), 4);
}

TEST_F(KTScrollLayerFixture, InsertShiftsFollowersByWidthOnlyAndSlidesTheNodeIn)
{
    KTHScrollLayer* layer = makeStrip(3, 100.0f, 230.0f, 10.0f);
    ASSERT_NE(layer, nullptr);
    engine::Node* second = layer->getItem(1)->getContentNode();
    engine::Node* third = layer->getItem(2)->getContentNode();
    KTScrollItem* item = makeItem(100.0f);
    engine::Node* node = item->getContentNode();
    node->setPosition(Vec2(600, 400)); // dragged out somewhere on the scene
    // The node belongs to the scene while it slides in and changes its parent to the layer at the
    // end, as the checks before and after the last step show.
    m_scene->addChild(node);
    bool done = false;
    // The target is known at once: slot 1 lies at 100 + 10 = 110. The times 0.3 and 0.1 add up to
    // 0.4 s, so nothing is finished after 0.35 s and all is done after 0.45 s.
    const Vec2 target = layer->insertItem(1, item, 0.3f, [&]() { done = true; }, 0.1f);
    EXPECT_FLOAT_EQ(target.x, 110.0f);
    EXPECT_EQ(node->getTag(), 1);
    EXPECT_EQ(second->getTag(), 2);
    EXPECT_EQ(third->getTag(), 3);
    EXPECT_EQ(layer->getItem(1), item);
    stage().stepSeconds(0.35f);
    EXPECT_FALSE(done);
    EXPECT_EQ(node->getParent(), m_scene);
    stage().stepSeconds(0.1f);
    EXPECT_TRUE(done);
    EXPECT_EQ(node->getParent(), layer);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 400.0f); // across the axis it stays
    // The followers move by the width alone.
    EXPECT_FLOAT_EQ(second->getPositionX(), 210.0f);
    EXPECT_FLOAT_EQ(third->getPositionX(), 320.0f);
    // The length counts spacing for the new item too, 4 * 110 = 440, unlike the followers' shift
    // of 100.
    EXPECT_FLOAT_EQ(layer->getContentLengthX(), 440.0f);

    // Past the end or before the start is clamped.
    KTScrollItem* last = makeItem(50.0f);
    // Index 99 becomes 4, the place after the last of the four items, and -3 below becomes 0. Both
    // items are found at their index before any time passes.
    layer->insertItem(99, last, 0.0f, nullptr, 0.0f);
    EXPECT_EQ(layer->getItem(4), last);
    KTScrollItem* first = makeItem(50.0f);
    layer->insertItem(-3, first, 0.0f, nullptr, 0.0f);
    EXPECT_EQ(layer->getItem(0), first);
    stage().stepSeconds(0.1f);
    EXPECT_EQ(layer->getItemCount(), 6);
}

TEST_F(KTScrollLayerFixture, VerticalLayerScrollsUpFromTheTop)
{
    std::vector<KTScrollItem*> items;
    for (int i = 0; i < 5; ++i) items.push_back(makeItem(100.0f));
    KTVScrollLayer* layer = KTVScrollLayer::create();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->initWithItems(items, Rect(0, 100, 100, 230), nullptr, false, 255, kWhite,
                                     true, false, true, 0.0f, 0.0f));
    m_scene->addChild(layer);
    EXPECT_EQ(layer->getPageCount(), 3);
    // Items hang from the top of the window: its upper edge is 100 + 230 = 330, and the first item
    // is 100 high, so it starts at 230 and the next one at 130.
    EXPECT_FLOAT_EQ(layer->getItem(0)->getContentNode()->getPositionY(), 230.0f);
    EXPECT_FLOAT_EQ(layer->getItem(1)->getContentNode()->getPositionY(), 130.0f);
    // Scrolling towards the end moves a vertical layer up, so the range is positive: 500 - 230 =
    // 270.
    EXPECT_FLOAT_EQ(layer->getMaxPosition(), 270.0f);
    // A diagonal drag: the 100 units across the axis are ignored and the 100 along it move the
    // layer.
    stage().touchDown(Vec2(50, 150));
    stage().touchMove(Vec2(100, 200));
    stage().touchMove(Vec2(150, 250));
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 100.0f);
    stage().stepSeconds(0.5f);
    stage().touchUp(Vec2(150, 250));
    EXPECT_FLOAT_EQ(layer->getPositionY(), 100.0f);
}

TEST_F(KTScrollLayerFixture, LazyLoadingShowsOnlyTheNeighbouringPages)
{
    std::vector<KTScrollItem*> items;
    for (int i = 0; i < 10; ++i) items.push_back(makeItem(100.0f));
    KTHScrollLayer* layer = KTHScrollLayer::create();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->initWithItems(items, Rect(0, 100, 230, 100), nullptr, true, 255, kWhite,
                                     true, false, true, 0.0f, 0.0f));
    m_scene->addChild(layer);
    // 1000 / 230 = 4.35, so the pages run from 0 to 4.
    ASSERT_EQ(layer->getPageCount(), 5);
    struct Case {
        int page;
        int firstShown;
        int lastShown;
        float x;
    };
    // 230 per page: a page begins with the first item reaching more than half its width
    // into it (page 1: item 2, page 2: item 5, page 3: item 7) and ends with the item that
    // reaches its last unit (page 1: item 4, page 2: item 6); the last page ends with the
    // last item.
    const std::vector<Case> cases = {
        {0, 0, 4, 0.0f},
        {3, 5, 9, -700.0f},
        {1, 0, 6, -200.0f},
    };
    // The cases share one layer and build on each other: page 3 must hide items 0 to 4 again, and
    // going back to page 1 must show them and hide items 7 to 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        layer->showPage(c.page, false, false);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.x);
        for (int i = 0; i < 10; ++i) {
            // Shown are the page and its direct neighbours. For page 3 these are pages 2 to 4,
            // from item 5 to the last item, 9.
            EXPECT_EQ(layer->getItem(i)->getContentNode()->isVisible(),
                      i >= c.firstShown && i <= c.lastShown)
                << "item " << i;
        }
    }
}

TEST_F(KTScrollLayerFixture, LayoutChildrenBecomeItemsReachingToTheMiddleOfTheGaps)
{
    KTHScrollLayer* layer = KTHScrollLayer::create();
    ASSERT_NE(layer, nullptr);
    // Set before initWithSubNodes: the size gives the scroll window of 230, and the position
    // becomes the place of the first page and the origin of the limits below.
    layer->setContentSize(Size(230, 100));
    layer->setPosition(Vec2(20, 100));
    // Added out of order: the layer sorts them by x.
    for (float x : {300.0f, 0.0f, 150.0f}) {
        TouchTestNode* child = TouchTestNode::create(Size(100, 100));
        child->setPosition(Vec2(x, 0));
        layer->addChild(child);
    }
    ASSERT_TRUE(layer->initWithSubNodes(true));
    m_scene->addChild(layer);
    ASSERT_EQ(layer->getItemCount(), 3);
    const std::vector<float> xs = {0.0f, 150.0f, 300.0f};
    // The gaps between the 100-wide children are 50, and each neighbour takes 25 of them. The
    // outer items have a gap on one side, 100 + 25, and the middle one on both, 25 + 100 + 25.
    const std::vector<float> widths = {125.0f, 150.0f, 125.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        KTScrollItem* item = layer->getItem(i);
        EXPECT_FLOAT_EQ(item->getContentNode()->getPositionX(), xs[static_cast<size_t>(i)]);
        EXPECT_EQ(item->getContentNode()->getTag(), i);
        EXPECT_FLOAT_EQ(item->getWidth(), widths[static_cast<size_t>(i)]);
        EXPECT_FALSE(item->getContentBase()->isTouchSwallowsTouches());
    }
    EXPECT_FLOAT_EQ(layer->getContentLengthX(), 400.0f);
    EXPECT_EQ(layer->getPageCount(), 2);
    EXPECT_EQ(layer->getFirstPagePosition(), Vec2(20, 100));
    // The content is 125 + 150 + 125 = 400 long, 170 more than the window, so the layer can go 170
    // to the left of its own start at 20.
    EXPECT_FLOAT_EQ(layer->getMinPosition(), 20.0f - 170.0f);
    EXPECT_FLOAT_EQ(layer->getMaxPosition(), 20.0f);
}

// A layout child far along the axis (or at no number at all) would need more pages than an
// int holds: the strip falls back to one page and says so once; positions far off the strip
// map to the last page.
TEST_F(KTScrollLayerFixture, ALayoutChildBeyondAnyPageCountGivesOnePageWithOneLogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 3e9 * 230 makes about 3e9 pages, just above the largest 32-bit int of 2147483647, while 1e38
    // lies far beyond it. Infinity and NaN have no page count at all.
    for (float far : {1e38f, 3e9f * 230.0f, inf, nan}) {
        SCOPED_TRACE(far);
        // Cleared for each value, so that the single line expected below belongs to this layer.
        stage().clearLog();
        KTHScrollLayer* layer = KTHScrollLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->setContentSize(Size(230, 100));
        for (float x : {0.0f, far}) {
            TouchTestNode* child = TouchTestNode::create(Size(100, 100));
            child->setPosition(Vec2(x, 0));
            layer->addChild(child);
        }
        ASSERT_TRUE(layer->initWithSubNodes(true));
        m_scene->addChild(layer);
        EXPECT_EQ(layer->getPageCount(), 1);
        const auto& lines = stage().logLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("KTScrollLayer::computePageCount") !=
                                           std::string::npos;
                                }),
                  1);
        EXPECT_EQ(layer->getPageFromPosition(-1e38f), 0);
        layer->removeFromParent();
    }

    KTHScrollLayer* wide = makeStrip(5, 100.0f, 230.0f);
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->getPageCount(), 3);
    // Converting a float outside the range of int is undefined in C++, so the page has to be
    // limited before the conversion. NaN fails every comparison and can't be limited like the
    // others; it gives page 0.
    EXPECT_EQ(wide->getPageFromPosition(-1e38f), 2);
    EXPECT_EQ(wide->getPageFromPosition(-inf), 2);
    EXPECT_EQ(wide->getPageFromPosition(nan), 0);
}

TEST_F(KTScrollLayerFixture, AnInsertPendingWhenTheLayerGoesIsSafe)
{
    KTHScrollLayer* layer = makeStrip(2, 100.0f, 230.0f);
    ASSERT_NE(layer, nullptr);
    bool called = false;
    // The insertion needs 0.5 s, and the layer leaves the scene before any of it has passed. The
    // full second stepped afterwards would be enough for the callback, which must not come any
    // more.
    layer->insertItem(0, makeItem(100.0f), 0.5f, [&]() { called = true; }, 0.0f);
    layer->removeFromParent();
    stage().stepSeconds(1.0f);
    EXPECT_FALSE(called);
}

} // namespace
