/*
 * Exercises the track bar, a row of marks with one highlight picture laid over the selected mark,
 * on a stage with small generated pictures. Most tests build a bar through makeBar, change its
 * selection, count or pictures, and then read the result back from the children: marks carry their
 * index as tag and the highlight carries -1. The bar keeps its count and selected index apart from
 * those children, so several tests compare the two, also where pictures or marks are absent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTTrackBar.h"
#include "tests/framework/touch/PictureFixture.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr const char* kMark = "dots/gray.png";
constexpr const char* kHighlight = "dots/white.png";

// Pictures of different sizes: the highlight is 40 x 16 (20 x 8 at scale 0.5), the mark
// 12 x 12, so a layout that used the marks' width would show.
class KTTrackBarTest : public touchtest::PictureFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it installs the content root that writePicture
        // writes into.
        PictureFixture::SetUp();
        writePicture(kMark, engine::Color4B(128, 128, 128, 255), 12, 12);
        writePicture(kHighlight, engine::Color4B(255, 255, 255, 255), 40, 16);
    }

    // A bar on stage with the test pictures at scale 0.5 and spacing 10.
    KTTrackBar* makeBar(int count)
    {
        // The pictures are set before the count, so setCount can build the marks at once. Adding
        // the bar to the scene keeps it alive, and the caller gets a plain pointer it must not
        // release. A failed creation gives null, which the tests assert against before use.
        KTTrackBar* bar = KTTrackBar::create();
        if (!bar) return nullptr;
        bar->setSpriteFile(kMark, kHighlight, 0.5f, 10.0f);
        bar->setCount(count);
        m_scene->addChild(bar);
        return bar;
    }

    // Tag -1 cannot clash with a mark, since marks use 0 and up. The result is null when the bar
    // has no highlight child, as with a missing highlight picture.
    static Node* highlight(KTTrackBar* bar) { return bar->getChildByTag(-1); }

    // The indices of the marks hidden right now.
    static std::vector<int> hiddenMarks(KTTrackBar* bar)
    {
        std::vector<int> hidden;
        for (int i = 0; i < bar->getCount(); ++i) {
            // A mark that does not exist is skipped rather than counted as hidden, so a bar
            // without marks gives an empty list.
            Node* mark = bar->getChildByTag(i);
            if (mark && !mark->isVisible()) hidden.push_back(i);
        }
        return hidden;
    }
};

TEST_F(KTTrackBarTest, MarksAreSpacedByTheHighlightWidth)
{
    KTTrackBar* bar = makeBar(5);
    ASSERT_NE(bar, nullptr);
    // Five highlight widths of 20 plus four gaps of 10 make 140. The marks' own width of 6 would
    // give 70 instead.
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 140.0f);
    EXPECT_FLOAT_EQ(bar->getContentSize().height, 8.0f);
    // Five marks and the highlight.
    ASSERT_EQ(bar->getChildrenCount(), 6u);
    // Each step is the highlight width plus the spacing, 20 + 10 = 30, starting at 0.
    const float expectedX[] = {0.0f, 30.0f, 60.0f, 90.0f, 120.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* mark = dynamic_cast<KTSprite*>(bar->getChildByTag(i));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->getPosition(), Vec2(expectedX[i], 0.0f));
        EXPECT_EQ(mark->getLocalZOrder(), 0);
        EXPECT_FLOAT_EQ(mark->getScale(), 0.5f);
        EXPECT_EQ(shownPicture(mark), kMark);
    }
    auto* selected = dynamic_cast<KTSprite*>(highlight(bar));
    ASSERT_NE(selected, nullptr);
    // The highlight lies one level above the marks, so it is drawn over them whatever the order in
    // which the children were added.
    EXPECT_EQ(selected->getLocalZOrder(), 1);
    EXPECT_EQ(shownPicture(selected), kHighlight);
}

TEST_F(KTTrackBarTest, PositionedByItsCentre)
{
    KTTrackBar* bar = makeBar(5);
    ASSERT_NE(bar, nullptr);
    bar->setPosition(Vec2(50.0f, 10.0f));
    const engine::Rect box = bar->getBoundingBox();
    // The bar is 140 x 8 with its anchor in the middle, so the box starts at 50 - 70 = -20 and 10
    // - 4 = 6.
    EXPECT_FLOAT_EQ(box.origin.x, -20.0f);
    EXPECT_FLOAT_EQ(box.origin.y, 6.0f);
}

TEST_F(KTTrackBarTest, NewCountSelectsTheSecondMark)
{
    struct Case {
        int count;
        int selected;
        std::vector<int> hidden;
        bool highlightShown;
        float highlightX;
    };
    // A single mark has no index 1: nothing is selected, the mark stays visible and no
    // highlight shows.
    const std::vector<Case> cases = {
        {5, 1, {1}, true, 30.0f},
        {2, 1, {1}, true, 30.0f},
        {1, -1, {}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        KTTrackBar* bar = makeBar(c.count);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getCount(), c.count);
        EXPECT_EQ(bar->getSelectedIndex(), c.selected);
        EXPECT_EQ(hiddenMarks(bar), c.hidden);
        ASSERT_NE(highlight(bar), nullptr);
        EXPECT_EQ(highlight(bar)->isVisible(), c.highlightShown);
        // The position of a hidden highlight is left open, so the 0 in the last row is only a
        // filler.
        if (c.highlightShown) {
            EXPECT_EQ(highlight(bar)->getPosition(), Vec2(c.highlightX, 0.0f));
        }
    }
}

TEST_F(KTTrackBarTest, SelectionMovesTheHighlight)
{
    struct Case {
        const char* name;
        std::vector<int> selections;
        int selected;
        std::vector<int> hidden;
    };
    // Valid indices for five marks are 0 to 4. An index outside them leaves the selection as it
    // was: 7 keeps the initial 1, 5 keeps the earlier 2 and -1 keeps the earlier 3. Each row
    // expects exactly one hidden mark, which shows that the previously selected one became visible
    // again.
    const std::vector<Case> cases = {
        {"mark 2 then mark 4", {2, 4}, 4, {4}},  {"back to the first", {3, 0}, 0, {0}},
        {"the same mark twice", {2, 2}, 2, {2}}, {"past the end", {7}, 1, {1}},
        {"just past the end", {2, 5}, 2, {2}},   {"negative", {3, -1}, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTTrackBar* bar = makeBar(5);
        ASSERT_NE(bar, nullptr);
        for (int index : c.selections)
            bar->setSelectIndex(index);
        EXPECT_EQ(bar->getSelectedIndex(), c.selected);
        EXPECT_EQ(hiddenMarks(bar), c.hidden);
        ASSERT_NE(highlight(bar), nullptr);
        EXPECT_TRUE(highlight(bar)->isVisible());
        // The highlight must sit exactly on the mark it replaces, so the two positions are
        // compared directly instead of with computed numbers.
        EXPECT_EQ(highlight(bar)->getPosition(), bar->getChildByTag(c.selected)->getPosition());
    }
}

TEST_F(KTTrackBarTest, CountsBelowOneAreIgnored)
{
    KTTrackBar* bar = makeBar(4);
    ASSERT_NE(bar, nullptr);
    // Index 3 differs from the 1 that a new count selects, so a rebuild caused by 0 or -2 would be
    // noticed.
    bar->setSelectIndex(3);
    for (int n : {0, -2}) {
        SCOPED_TRACE(n);
        bar->setCount(n);
        EXPECT_EQ(bar->getCount(), 4);
        EXPECT_EQ(bar->getSelectedIndex(), 3);
        EXPECT_EQ(bar->getChildrenCount(), 5u);
        EXPECT_EQ(hiddenMarks(bar), std::vector<int>{3});
    }
}

TEST_F(KTTrackBarTest, EmptyBarIsSafe)
{
    KTTrackBar* bar = KTTrackBar::create();
    ASSERT_NE(bar, nullptr);
    m_scene->addChild(bar);
    // Pictures but no marks yet, then selections on nothing.
    bar->setSpriteFile(kMark, kHighlight, 0.5f, 10.0f);
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    // With a count of 0 no index is valid, not even 0, so the selection stays at -1.
    for (int index : {-1, 0, 1})
        bar->setSelectIndex(index);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    stage().stepFrame();

    // A count before any picture: nothing to show, the selection is still remembered.
    KTTrackBar* early = KTTrackBar::create();
    ASSERT_NE(early, nullptr);
    m_scene->addChild(early);
    early->setCount(3);
    EXPECT_EQ(early->getChildrenCount(), 0u);
    EXPECT_EQ(early->getSelectedIndex(), 1);
    // The count of 3 alone decides that index 2 is valid; no child has to exist for it.
    early->setSelectIndex(2);
    EXPECT_EQ(early->getSelectedIndex(), 2);
    stage().stepFrame();
}

TEST_F(KTTrackBarTest, RebuildKeepsTheIndexButShowsNoSelection)
{
    KTTrackBar* bar = makeBar(5);
    ASSERT_NE(bar, nullptr);
    bar->setSelectIndex(3);
    // Setting pictures on a bar that already has a count rebuilds its children at once. The index
    // survives, but the new marks all start visible and the new highlight hidden until the next
    // selection.
    bar->setSpriteFile(kMark, kHighlight, 1.0f, 4.0f);
    EXPECT_EQ(bar->getSelectedIndex(), 3);
    EXPECT_TRUE(hiddenMarks(bar).empty());
    ASSERT_NE(highlight(bar), nullptr);
    EXPECT_FALSE(highlight(bar)->isVisible());
    // 40 wide at scale 1 with spacing 4.
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 4 * 4.0f + 5 * 40.0f);
    // The step is now 40 + 4 = 44, so mark 2 sits at 88.
    EXPECT_EQ(bar->getChildByTag(2)->getPosition(), Vec2(88.0f, 0.0f));

    // The next selection shows the old mark again only if it still exists.
    bar->setSelectIndex(0);
    // Mark 3 was the remembered selection and must not turn up as hidden here.
    EXPECT_EQ(hiddenMarks(bar), std::vector<int>{0});
    EXPECT_TRUE(highlight(bar)->isVisible());

    // A new count restarts at the second mark.
    bar->setCount(3);
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_EQ(hiddenMarks(bar), std::vector<int>{1});
}

TEST_F(KTTrackBarTest, PictureNamesOutliveTheCallersStrings)
{
    KTTrackBar* bar = KTTrackBar::create();
    ASSERT_NE(bar, nullptr);
    m_scene->addChild(bar);
    {
        std::string mark = std::string("dots/") + "gray.png";
        std::string selected = std::string("dots/") + "white.png";
        bar->setSpriteFile(mark, selected, 0.5f, 10.0f);
        // Overwriting the characters in place, at the same length, would spoil the names if the
        // bar had kept only pointers into these strings. The pictures are needed afterwards, when
        // setCount builds the marks.
        mark.assign(mark.size(), 'x');
        selected.assign(selected.size(), 'x');
    }
    bar->setCount(3);
    ASSERT_EQ(bar->getChildrenCount(), 4u);
    EXPECT_EQ(shownPicture(dynamic_cast<engine::Sprite*>(bar->getChildByTag(2))), kMark);
    EXPECT_EQ(shownPicture(dynamic_cast<engine::Sprite*>(highlight(bar))), kHighlight);
}

TEST_F(KTTrackBarTest, MissingPicturesDoNotCrash)
{
    // Without a highlight picture the marks still show, laid out without its width.
    KTTrackBar* noHighlight = KTTrackBar::create();
    ASSERT_NE(noHighlight, nullptr);
    m_scene->addChild(noHighlight);
    noHighlight->setSpriteFile(kMark, "dots/missing.png", 0.5f, 10.0f);
    noHighlight->setCount(3);
    EXPECT_EQ(highlight(noHighlight), nullptr);
    ASSERT_NE(noHighlight->getChildByTag(2), nullptr);
    // With a highlight width of 0 the step is the spacing alone, so mark 2 sits at 2 * 10 = 20.
    EXPECT_EQ(noHighlight->getChildByTag(2)->getPosition(), Vec2(20.0f, 0.0f));
    noHighlight->setSelectIndex(2);
    EXPECT_EQ(noHighlight->getSelectedIndex(), 2);

    // Without a mark picture only the highlight exists.
    KTTrackBar* noMarks = KTTrackBar::create();
    ASSERT_NE(noMarks, nullptr);
    m_scene->addChild(noMarks);
    noMarks->setSpriteFile("dots/missing.png", kHighlight, 0.5f, 10.0f);
    noMarks->setCount(3);
    EXPECT_EQ(noMarks->getChildrenCount(), 1u);
    // Selecting has to work when there is no mark to hide or to take a position from; the index is
    // stored all the same.
    noMarks->setSelectIndex(2);
    EXPECT_EQ(noMarks->getSelectedIndex(), 2);
    stage().stepFrame();
}

TEST_F(KTTrackBarTest, CloneRebuildsTheSameSelection)
{
    KTTrackBar* bar = makeBar(5);
    ASSERT_NE(bar, nullptr);
    bar->setPosition(Vec2(40.0f, 12.0f));
    // An index other than the default 1 shows that the clone takes over the selection and does not
    // just restart from the count.
    bar->setSelectIndex(3);
    auto* copy = dynamic_cast<KTTrackBar*>(bar->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 5);
    EXPECT_EQ(copy->getSelectedIndex(), 3);
    // Six and not twelve: the clone must not end up with both its own rebuilt marks and copies of
    // the original's children.
    EXPECT_EQ(copy->getChildrenCount(), 6u);
    EXPECT_EQ(hiddenMarks(copy), std::vector<int>{3});
    ASSERT_NE(highlight(copy), nullptr);
    // Mark 3 at steps of 30.
    EXPECT_EQ(highlight(copy)->getPosition(), Vec2(90.0f, 0.0f));
    EXPECT_FLOAT_EQ(copy->getContentSize().width, 140.0f);
    EXPECT_EQ(copy->getPosition(), bar->getPosition());
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(copy->isIgnoreAnchorPointForPosition());

    // A bar never given a count clones to an empty bar.
    KTTrackBar* empty = KTTrackBar::create();
    ASSERT_NE(empty, nullptr);
    auto* emptyCopy = dynamic_cast<KTTrackBar*>(empty->clone(true, true));
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_EQ(emptyCopy->getCount(), 0);
    EXPECT_EQ(emptyCopy->getSelectedIndex(), -1);
    EXPECT_EQ(emptyCopy->getChildrenCount(), 0u);
}

} // namespace
