/*
 * Checks the paint canvas by driving it and reading back its pixels. One fixture sends simulated
 * touches through the stage and records the canvas's callbacks as letters; another calls the
 * drawing, resizing, copying and reading methods directly; the last paints the same scenes in both
 * render modes and compares the bytes. Strokes go into a temporary stroke texture or straight into
 * the picture, and the tests look at either one, before or after the lift. Rows are counted from
 * the bottom in pixelUp, and most expected values follow from the brush size and the draw step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/event/Touch.h"
#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "framework/paint/KTCanvas.h"
#include "framework/paint/KTPen.h"
#include "framework/paint/KTPenDouble.h"
#include "tests/framework/paint/PaintFixture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::Vec2;
using painttest::kBrush;
using painttest::kHalfBrush;
using painttest::kSecondBrush;

// A canvas on stage at the origin (canvas units = design units), drawing by touch.
class KTCanvasTouch : public painttest::PaintFixture {
protected:
    // Gives a null canvas back to the caller, so each test checks the result before use. The
    // callbacks write into the fixture's m_events, and the canvas joins the scene last, once its
    // touch settings are in place.
    KTCanvas* touchCanvas(int width, int height, const char* brush = kBrush)
    {
        KTCanvas* canvas = canvasWithPen(width, height, brush);
        if (!canvas) return nullptr;
        canvas->setTouchDrawEnabled(true);
        canvas->setOnTouchDrawBegan([this](KTCanvas*, engine::Touch*) { m_events += "b"; });
        canvas->setOnTouchDrawBeganAfter([this](KTCanvas*, engine::Touch*) { m_events += "a"; });
        canvas->setOnTouchDrawing([this](KTCanvas*, engine::Touch*) { m_events += "m"; });
        canvas->setOnTouchDrawEnd([this](KTCanvas*, engine::Touch*) { m_events += "e"; });
        m_scene->addChild(canvas);
        return canvas;
    }
    // Down, the moves, up at the last point (or the first without moves).
    void stroke(const std::vector<Vec2>& points)
    {
        // The list must hold at least one point, since front() and back() of an empty vector are
        // undefined.
        stage().touchDown(points.front());
        // Starts at 1 because point 0 has already been sent as the touch down.
        for (size_t i = 1; i < points.size(); ++i)
            stage().touchMove(points[i]);
        stage().touchUp(points.back());
    }

    // One letter per callback in the order they fire: b for began, a for after began, m for a
    // move, e for end. A plain tap gives "bae".
    std::string m_events;
};

// Uses the half-transparent brush because an opaque one would hide a repeated stamp.
TEST_F(KTCanvasTouch, ATapLeavesOneStampAtTheTouchPoint)
{
    KTCanvas* canvas = touchCanvas(64, 64, kHalfBrush);
    ASSERT_NE(canvas, nullptr);
    stage().tap(Vec2(20, 30));
    Image* image = picture(canvas);
    // A second stamp on the same spot would raise alpha to about 128 + 128 * (1 - 128/255) = 192,
    // well outside the tolerance of 2.
    EXPECT_NEAR(pixelUp(image, 20, 30).a, 128, 2); // one stamp, not two
    EXPECT_EQ(paintedPixels(image), 64);           // the 8 x 8 brush, nothing else
    // The brush is centred on the touch: 8 units around x 20 cover columns 16 to 23, and around y
    // 30 rows 26 to 33. So (16, 26) is the painted corner and column 15 is just outside.
    EXPECT_GT(pixelUp(image, 16, 26).a, 0);
    EXPECT_EQ(pixelUp(image, 15, 30).a, 0);
    EXPECT_EQ(m_events, "bae");
    EXPECT_FALSE(canvas->isTouchDrawing());
}

// Compares a whole pixel row with the columns the stamps should cover, so both a gap and a surplus
// stamp between them would show.
TEST_F(KTCanvasTouch, StrokesFollowTheFingerWithCallbacks)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    // With a step of 4 the 24 units from x 8 to x 32 take 6 steps, which makes 7 stamps including
    // the first.
    canvas->getPen()->setDrawStep(4);
    stroke({Vec2(8, 10), Vec2(20, 10), Vec2(32, 10)});
    EXPECT_EQ(paintedColumns(picture(canvas), 10), stampColumns({8, 12, 16, 20, 24, 28, 32}, 64));
    EXPECT_EQ(m_events, "bamme");
}

TEST_F(KTCanvasTouch, SmoothModeIgnoresMovesUnderFiveUnits)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    // The flags after the first select preview only, smooth and tap only, in that order, as the
    // tests of each mode show.
    canvas->setTouchDrawEnabled(true, false, true, false);
    canvas->getPen()->setDrawStep(4);
    // The move from x 8 to x 12 covers 4 units and is dropped, x 20 is far enough and is kept, and
    // x 24 is again only 4 units on. The lift at x 24 does not add a point either.
    stroke({Vec2(8, 10), Vec2(12, 10), Vec2(20, 10), Vec2(24, 10)});
    const std::vector<Vec2> accepted = {Vec2(8, 10), Vec2(20, 10)};
    EXPECT_EQ(canvas->getTouchDrawPoints(), accepted);
    EXPECT_EQ(canvas->getTouchDrawSmoothPoints(), accepted); // two points: kept as they are
    EXPECT_EQ(m_events, "bame");                             // one accepted move
    // Redrawn unchanged: the same stamps as the plain line, merged into the picture.
    EXPECT_EQ(paintedColumns(picture(canvas), 10), stampColumns({8, 12, 16, 20}, 64));
    // Once the stroke is merged its temporary texture must be hidden, or it would be shown on top
    // of the picture.
    EXPECT_FALSE(canvas->getTempRender()->isVisible());
}

// A long smooth stroke keeps its first and last points as key points and is merged.
TEST_F(KTCanvasTouch, SmoothStrokeIsRedrawnThroughItsKeyPoints)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, false, true, false);
    // Seven points, each 10 units from the one before, so the five-unit filter keeps them all and
    // the count at the end is 7.
    stroke({Vec2(4, 10), Vec2(14, 10), Vec2(24, 10), Vec2(34, 10), Vec2(34, 20), Vec2(34, 30),
            Vec2(34, 40)});
    const std::vector<Vec2>& keys = canvas->getTouchDrawSmoothPoints();
    // Two points would be kept as they are, so three or more keys are needed for a curve.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys.front(), Vec2(4, 10));
    EXPECT_EQ(keys.back(), Vec2(34, 40));
    Image* image = picture(canvas);
    EXPECT_GT(pixelUp(image, 4, 10).a, 0);
    EXPECT_GT(pixelUp(image, 34, 39).a, 0);
    // The corner is rounded: the curve dips a little below the first leg on its way.
    const auto column = [&](int x) {
        // Collects painted rows from the bottom up, which makes front() the lowest painted row of
        // the column.
        std::vector<int> rows;
        for (int y = 0; y < 64; ++y)
            if (pixelUp(image, x, y).a > 0) rows.push_back(y);
        return rows;
    };
    const std::vector<int> middle = column(20);
    ASSERT_FALSE(middle.empty());
    // A straight first leg at y 10 with the 2 x 2 brush would paint rows 9 and 10. A lowest row
    // under 9 therefore proves the curve dips, and the bound of 5 keeps the dip small.
    EXPECT_LT(middle.front(), 9);
    EXPECT_GE(middle.front(), 5);
    EXPECT_EQ(canvas->getTouchDrawPoints().size(), 7u);
}

// The smoothed redraw repeats the colour walk the stroke started with.
TEST_F(KTCanvasTouch, SmoothRedrawRepeatsTheStrokesColours)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, false, true, false);
    KTPen* pen = canvas->getPen();
    pen->setDrawStep(6); // 7 stamps: the walk does not come back to red by itself
    pen->setPenColorArray({Color3B(255, 0, 0), Color3B(0, 0, 255)});
    pen->setSmoothPenColorEveryPoint(true, 4);
    pen->setSmoothPenColor(1, 4); // the first stamp is red
    // The 36 units from x 8 to x 44 at a step of 6 give the 7 stamps. The lift then redraws the
    // line over them, starting again at x 8.
    stroke({Vec2(8, 10), Vec2(20, 10), Vec2(32, 10), Vec2(44, 10)});
    Image* image = picture(canvas);
    // The redraw stamps this spot again with an opaque brush, so a colour walk carried on from the
    // stroke's end would leave another colour here.
    EXPECT_EQ(pixelUp(image, 8, 10), Color4B(255, 0, 0, 255));
    // The opposite corner of the same 2 x 2 stamp, which covers columns 7 and 8 and rows 9 and 10.
    EXPECT_EQ(pixelUp(image, 7, 9), Color4B(255, 0, 0, 255));
}

// Checks the screen and the picture separately: the stroke has to appear on the first while the
// second stays empty, both during the touch and after it.
TEST_F(KTCanvasTouch, PreviewOnlyShowsTheStrokeAndLeavesThePicture)
{
    KTCanvas* canvas = touchCanvas(256, 256);
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, true, false, false);
    canvas->getPen()->setPenSize(16.0f); // 32 x 32 units: 4 x 4 screen pixels
    stage().touchDown(Vec2(64, 64));
    stage().touchMove(Vec2(160, 64));
    // While the finger is down the stroke shows on the screen.
    Image* screen = stage().captureScreen();
    ASSERT_NE(screen, nullptr);
    // Eight design units make one screen pixel, so the stroke runs from x 64/8 = 8 to 160/8 = 20
    // at y 8, and column 14 is in its middle. Image rows start at the top, which turns y 8 of 170
    // into row 161; each pixel has 4 bytes.
    const uint8_t* pixel =
        screen->getData() + (static_cast<size_t>(170 - 1 - 8) * screen->getWidth() + 14) * 4;
    EXPECT_GT(pixel[0], 200);
    EXPECT_TRUE(canvas->getTempRender()->isVisible());
    // The picture is still empty at this point because the stroke lives in the temporary texture.
    EXPECT_EQ(paintedPixels(picture(canvas)), 0);
    stage().touchUp(Vec2(160, 64));
    // In preview mode the lift discards the stroke instead of merging it.
    EXPECT_EQ(paintedPixels(picture(canvas)), 0);
    EXPECT_FALSE(canvas->getTempRender()->isVisible());
    EXPECT_EQ(m_events, "bame");
}

// Sends a normal stroke with two moves and expects the result of a tap: one stamp at the first
// point and no "m" among the events.
TEST_F(KTCanvasTouch, TapOnlyIgnoresMoves)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, false, false, true);
    stroke({Vec2(10, 10), Vec2(30, 10), Vec2(50, 10)});
    EXPECT_EQ(paintedColumns(picture(canvas), 10), stampColumns({10}, 64));
    EXPECT_EQ(m_events, "bae");
}

TEST_F(KTCanvasTouch, TouchesOutsideTheRectangleAndSecondFingersAreRefused)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    // Replaces the touch area with the lower left quarter, so (48, 48) is on the canvas but
    // outside the area.
    canvas->setCustomizeTouchRect(Rect(0, 0, 32, 32));
    stage().tap(Vec2(48, 48));
    EXPECT_EQ(paintedPixels(picture(canvas)), 0);
    EXPECT_EQ(m_events, "");
    // Lifts the limit of the rectangle, and the same tap now draws and fires its callbacks.
    canvas->setTouchDrawOutside(true);
    stage().tap(Vec2(48, 48));
    EXPECT_GT(pixelUp(picture(canvas), 48, 48).a, 0);
    EXPECT_EQ(m_events, "bae");

    // Starts the event record afresh, so the next check sees only the two-finger sequence.
    m_events.clear();
    stage().touchDown(Vec2(10, 10), 0);
    stage().touchDown(Vec2(20, 20), 1); // refused while the first draws
    stage().touchMove(Vec2(20, 30), 1);
    stage().touchUp(Vec2(20, 30), 1);
    stage().touchUp(Vec2(10, 10), 0);
    // These are the first finger's events alone; had the second finger been taken, its move would
    // have added an "m".
    EXPECT_EQ(m_events, "bae");
    // Lies on the second finger's path from (20, 20) to (20, 30), away from the first finger's
    // stamp at (10, 10).
    EXPECT_EQ(pixelUp(picture(canvas), 20, 25).a, 0);

    // Outside touches are still allowed here, so only the switch itself can stop this tap.
    canvas->setTouchDrawEnabled(false);
    stage().tap(Vec2(5, 5));
    EXPECT_EQ(pixelUp(picture(canvas), 5, 5).a, 0);
}

// Where a touch draws: converted into the canvas, the offset added before or after, flipped.
TEST_F(KTCanvasTouch, TouchPointsTakeTheOffsetAndTheFlip)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    canvas->setPosition(100, 100);
    canvas->setScale(2.0f);
    canvas->setAnchorPoint(Vec2(0, 0)); // scaled from its corner
    struct Case {
        const char* name;
        Vec2 offset;
        bool inNodeSpace;
        bool flipY;
        Vec2 expected;
    };
    // The touch is at (120, 130). Converted: ((120 - 100) / 2, (130 - 100) / 2) = (10, 15). An
    // offset in node space is added afterwards, giving (14, 21); otherwise it is added first and
    // halved with the rest, (124 - 100) / 2 = 12 and (136 - 100) / 2 = 18. The flip measures from
    // the top: 64 - 15 = 49.
    const std::vector<Case> cases = {
        {"no offset", Vec2(0, 0), false, false, Vec2(10, 15)},
        {"offset in node space", Vec2(4, 6), true, false, Vec2(14, 21)},
        {"offset before converting", Vec2(4, 6), false, false, Vec2(12, 18)},
        {"flipped", Vec2(0, 0), false, true, Vec2(10, 49)},
    };
    // This touch is not sent through the stage; it only feeds the conversion, so the cases draw
    // nothing.
    engine::Touch* touch = engine::Touch::create(0, Vec2(120, 130));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->setTouchDrawOffset(c.offset, c.inNodeSpace);
        canvas->setTouchDrawFlipY(c.flipY);
        const Vec2 point = canvas->getTouchDrawPoint(touch);
        EXPECT_NEAR(point.x, c.expected.x, 1e-3);
        EXPECT_NEAR(point.y, c.expected.y, 1e-3);
    }
    // A tap draws there.
    canvas->setTouchDrawOffset(Vec2(0, 0), false);
    canvas->setTouchDrawFlipY(true);
    stage().tap(Vec2(120, 130));
    EXPECT_GT(pixelUp(picture(canvas), 10, 49).a, 0);
    EXPECT_EQ(pixelUp(picture(canvas), 10, 15).a, 0);
}

// A canvas taken off the stage mid-stroke ends the stroke and takes touches again later.
TEST_F(KTCanvasTouch, LeavingTheStageMidStrokeEndsIt)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    // Removal from the parent drops the scene's reference, so the test holds one of its own until
    // the canvas is back in the scene.
    canvas->retain();
    stage().touchDown(Vec2(10, 10));
    stage().touchMove(Vec2(20, 10));
    ASSERT_TRUE(canvas->isTouchDrawing());
    canvas->removeFromParent();
    // Checked before the finger lifts: leaving the stage ends the stroke by itself, without
    // waiting for the touch up.
    EXPECT_FALSE(canvas->isTouchDrawing());
    // The lift of the interrupted touch arrives while the canvas is off the stage and must not
    // disturb the next stroke.
    stage().touchUp(Vec2(20, 10));
    m_scene->addChild(canvas);
    canvas->release();
    m_events.clear();
    stage().tap(Vec2(40, 40));
    EXPECT_EQ(m_events, "bae");
    Image* image = picture(canvas);
    EXPECT_GT(pixelUp(image, 40, 40).a, 0);
    EXPECT_GT(pixelUp(image, 15, 10).a, 0); // the first stroke was kept
}

// The face model feeds the canvas itself; a canvas without pen draws and calls nothing.
TEST_F(KTCanvasTouch, WithoutAPenNothingHappens)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    canvas->setPen(nullptr);
    stroke({Vec2(10, 10), Vec2(30, 10)});
    EXPECT_EQ(paintedPixels(picture(canvas)), 0);
    // Without a pen the touch is refused at the start, so not even the began callback fires.
    EXPECT_EQ(m_events, "");
    EXPECT_FALSE(canvas->isTouchDrawing());
}

// Depth 3, five strokes: three snapshots, the last two pushes drop the oldest; three undos
// give the picture as it was before the third stroke; a fourth undo has nothing left.
TEST_F(KTCanvasTouch, UndoKeepsTheDepthAndTakesBackOneStrokeEach)
{
    KTCanvas* canvas = touchCanvas(64, 64);
    ASSERT_NE(canvas, nullptr);
    std::vector<CanvasUndoType> told;
    canvas->setOnUndoChanged([&told](KTCanvas*, CanvasUndoType type) { told.push_back(type); });
    canvas->setEnableUndo(true, 3);
    // Five stamps at x 8, 18, 28, 38 and 48, far enough apart for each to be told from its
    // neighbours in row 20.
    for (int i = 0; i < 5; ++i)
        stage().tap(Vec2(8.0f + 10.0f * i, 20));
    // A snapshot is the picture before a stroke; the three left are those before strokes 3, 4 and
    // 5.
    EXPECT_EQ(canvas->getUndoSize(), 3);
    const std::vector<CanvasUndoType> pushes = {UndoPushed, UndoPushed, UndoPushed,
                                                UndoPushedDroppedOldest, UndoPushedDroppedOldest};
    EXPECT_EQ(told, pushes);
    EXPECT_TRUE(stage().logContains("pushUndo: pop first: 2"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(canvas->undo());
    // The last undo restores the picture from before stroke 3, which holds the stamps at 8 and 18.
    EXPECT_EQ(paintedColumns(picture(canvas), 20), stampColumns({8, 18}, 64));
    EXPECT_FALSE(canvas->undo());
    EXPECT_FALSE(canvas->isUndoAble());
    EXPECT_EQ(told.back(), UndoRestored);
    EXPECT_TRUE(stage().logContains("undo: undo: 1"));

    // Drawing goes on after an undo, into the restored picture.
    stage().tap(Vec2(40, 40));
    EXPECT_GT(pixelUp(picture(canvas), 40, 40).a, 0);
    canvas->clearUndo(true);
    EXPECT_EQ(told.back(), UndoCleared);
    canvas->setEnableUndo(false);
    EXPECT_FALSE(canvas->isEnableUndo());
    EXPECT_EQ(canvas->getUndoSize(), 0);
}

// A depth below 1 is 1: the stack keeps the newest snapshot.
TEST_F(KTCanvasTouch, UndoDepthBelowOneIsOne)
{
    KTCanvas* canvas = touchCanvas(32, 32);
    ASSERT_NE(canvas, nullptr);
    std::vector<CanvasUndoType> told;
    canvas->setOnUndoChanged([&told](KTCanvas*, CanvasUndoType type) { told.push_back(type); });
    canvas->setEnableUndo(true, 0);
    EXPECT_EQ(canvas->getUndoDepth(), 1);
    stage().tap(Vec2(8, 8));
    stage().tap(Vec2(20, 20));
    EXPECT_EQ(canvas->getUndoSize(), 1);
    EXPECT_EQ(told, (std::vector<CanvasUndoType>{UndoPushed, UndoPushedDroppedOldest}));
    EXPECT_TRUE(canvas->undo());
    // The one remaining snapshot was taken before the second tap, so undoing brings back the
    // picture with the first stamp only.
    EXPECT_EQ(paintedColumns(picture(canvas), 8), stampColumns({8}, 32));
}

// A caller's stack is taken over and its images released with the canvas.
TEST_F(KTCanvasTouch, UndoTakesOverACallersStack)
{
    KTCanvas* canvas = touchCanvas(32, 32);
    ASSERT_NE(canvas, nullptr);
    // Ownership passes to the canvas with the call below, so the test must not delete the vector
    // or its images.
    auto* stack = new std::vector<Image*>();
    canvas->setEnableUndo(true, 2, stack);
    stage().tap(Vec2(8, 8));
    // The snapshot goes into the caller's own vector, not into a copy of it.
    EXPECT_EQ(stack->size(), 1u);
    canvas->setEnableUndo(true, 2); // emptied quietly, kept
    EXPECT_TRUE(canvas->isEnableUndo());
    EXPECT_EQ(canvas->getUndoSize(), 0);
}

// ---------------------------------------------------------------------------------------------
class KTCanvasPicture : public painttest::PaintFixture {};

// The stamp sits off centre and near the top, so a flipped or shifted copy of the picture would
// land on other rows or columns.
TEST_F(KTCanvasPicture, NewSizeKeepsThePictureUprightAtTheCentre)
{
    KTCanvas* canvas = canvasWithPen(32, 32);
    ASSERT_NE(canvas, nullptr);
    canvas->beginDraw();
    canvas->drawPoint(Vec2(4, 28)); // near the top left
    canvas->endDraw();
    engine::RenderTexture* before = canvas->getRender();
    canvas->setCanvasSize(32, 32);
    EXPECT_EQ(canvas->getRender(), before); // unchanged size: nothing happens

    // The old picture moves by half the growth on each axis: (48 - 32) / 2 = 8 columns and (40 -
    // 32) / 2 = 4 rows.
    canvas->setCanvasSize(48, 40);
    EXPECT_EQ(canvas->getCanvasSize(), engine::Size(48, 40));
    EXPECT_EQ(canvas->getTouchRect(), Rect(0, 0, 48, 40));
    Image* image = picture(canvas);
    ASSERT_EQ(image->getWidth(), 48);
    ASSERT_EQ(image->getHeight(), 40);
    // Centred: (4, 28) of the old picture is (12, 32) now; still near the top.
    EXPECT_EQ(paintedColumns(image, 32), stampColumns({12}, 48));
    EXPECT_EQ(paintedColumns(image, 31), stampColumns({12}, 48));
    // One 2 x 2 stamp, so the picture was copied once and not stretched.
    EXPECT_EQ(paintedPixels(image), 4);
    // And drawing goes on in the new size.
    canvas->beginDraw();
    // Beyond the old width of 32, so this stamp needs the new texture; it covers columns 45 and 46
    // and rows 1 and 2.
    canvas->drawPoint(Vec2(46, 2));
    canvas->endDraw();
    EXPECT_GT(pixelUp(picture(canvas), 45, 1).a, 0);
}

TEST_F(KTCanvasPicture, RandomClearIsOpaqueOrOneOfTheList)
{
    KTCanvas* canvas = canvasWithPen(8, 8);
    ASSERT_NE(canvas, nullptr);
    canvas->clearWithRandomColor();
    Image* image = picture(canvas);
    // The colour is not predictable, so the test checks only that it is opaque and the same in
    // opposite corners.
    const Color4B first = pixelUp(image, 0, 0);
    EXPECT_EQ(first.a, 255);
    EXPECT_EQ(pixelUp(image, 7, 7), first);
    // A list with a single entry makes the random choice certain, and alpha still comes out as
    // 255.
    canvas->setRandomCanvasColorArray({Color3B(10, 200, 30)});
    for (int i = 0; i < 3; ++i) {
        canvas->clearWithRandomColor();
        EXPECT_EQ(pixelUp(picture(canvas), 3, 3), Color4B(10, 200, 30, 255));
    }
}

// Reading into an image of another size is refused and copies nothing.
TEST_F(KTCanvasPicture, ReadingNeedsAnImageOfTheCanvasSize)
{
    KTCanvas* canvas = canvasWithPen(16, 8);
    ASSERT_NE(canvas, nullptr);
    canvas->clear(0, 1, 0, 1);
    Image* small = Image::createWithRawData(8, 8, nullptr);
    // A copy of the bytes taken before the call, to show that a refused read leaves the target
    // unchanged.
    std::vector<uint8_t> before(small->getData(), small->getData() + small->getDataLength());
    EXPECT_FALSE(canvas->readCanvasImage(small));
    EXPECT_EQ(std::memcmp(small->getData(), before.data(), before.size()), 0);
    EXPECT_FALSE(canvas->readCanvasImage(nullptr));
    Image* fitting = Image::createWithRawData(16, 8, nullptr);
    ASSERT_TRUE(canvas->readCanvasImage(fitting));
    // Byte 1 is the green channel of the first pixel, which the clear set to full.
    EXPECT_EQ(fitting->getData()[1], 255);
    // After a new size the old image no longer fits.
    canvas->setCanvasSize(20, 8);
    EXPECT_FALSE(canvas->readCanvasImage(fitting));
}

// A canvas below one pixel has no picture: drawing, clearing, touching and reading do
// nothing, and nothing crashes.
TEST_F(KTCanvasPicture, ACanvasOfSizeZeroDrawsAndReadsNothing)
{
    for (const engine::Size& size :
         {engine::Size(0, 0), engine::Size(0.5f, 40), engine::Size(40, 0)}) {
        KTCanvas* canvas =
            canvasWithPen(static_cast<int>(size.width), static_cast<int>(size.height));
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->getRender(), nullptr);
        EXPECT_EQ(canvas->getCanvasSprite(), nullptr);
        canvas->clear(1, 0, 0, 1);
        canvas->clearWithRandomColor();
        canvas->beginContinuousLine(true);
        canvas->beginDraw();
        canvas->drawLine(Vec2(0, 0), Vec2(10, 10));
        canvas->endDraw();
        canvas->endContinuousLine(true);
        EXPECT_EQ(canvas->getCanvasImageNew(), nullptr);
        EXPECT_FALSE(canvas->readCanvasImage(Image::createWithRawData(1, 1, nullptr)));
        canvas->setEnableUndo(true, 2);
        // Without this the message of an earlier round of the loop would satisfy the log check
        // below.
        stage().clearLog();
        canvas->pushUndo();
        EXPECT_EQ(canvas->getUndoSize(), 0);
        EXPECT_TRUE(stage().logContains("pushUndo: get render image failed."));
        EXPECT_FALSE(canvas->undo());
        canvas->setTouchDrawEnabled(true);
        m_scene->addChild(canvas);
        // Keeps the canvas alive through removeFromParent; the release at the end of the round
        // balances it.
        canvas->retain();
        stage().tap(Vec2(0, 0));
        canvas->removeFromParent();
        // Given a size, it has a picture and draws.
        canvas->setCanvasSize(8, 8);
        ASSERT_NE(canvas->getRender(), nullptr);
        canvas->beginDraw();
        canvas->drawPoint(Vec2(4, 4));
        canvas->endDraw();
        EXPECT_GT(pixelUp(picture(canvas), 4, 4).a, 0);
        canvas->release();
    }
}

// A two-layer pen paints its layers into textures of their own; the stroke texture shows
// the second over the first, and the lift merges that into the picture.
TEST_F(KTCanvasPicture, TwoLayerPenCompositesBothLayers)
{
    KTCanvas* canvas = KTCanvas::create(32, 16);
    ASSERT_NE(canvas, nullptr);
    KTPenDouble* pen = KTPenDouble::create(kHalfBrush, 255, kSecondBrush);
    ASSERT_NE(pen, nullptr);
    canvas->setPen(pen);
    EXPECT_TRUE(pen->isDoublePen());
    pen->setDrawStep(4);
    EXPECT_EQ(pen->getSecondPen()->getDrawStep(), 4);
    canvas->beginContinuousLine(true);
    canvas->beginDraw();
    // A line of no length leaves a single stamp, which makes each layer's pixels easy to place.
    canvas->drawLine(Vec2(8, 8), Vec2(8, 8));
    canvas->endDraw();
    ASSERT_NE(canvas->getPenRenderA(), nullptr);
    // The layer's texture is only a source for the stroke texture, so it stays hidden while that
    // one is shown.
    EXPECT_FALSE(canvas->getPenRenderA()->isVisible());
    EXPECT_TRUE(canvas->getTempRender()->isVisible());
    Image* stroke = canvas->getTempRender()->newImage(true);
    ASSERT_NE(stroke, nullptr);
    // Both brushes cover this pixel. The second is opaque, so its red hides the first layer
    // completely.
    EXPECT_EQ(pixelUp(stroke, 8, 8), Color4B(255, 0, 0, 255)); // the red layer on top
    EXPECT_NEAR(pixelUp(stroke, 5, 5).a, 128, 2);              // the first layer alone
    // The image from newImage belongs to the caller, so the test releases it.
    stroke->release();
    EXPECT_EQ(paintedPixels(picture(canvas)), 0); // not merged yet
    canvas->endContinuousLine(true);
    Image* merged = picture(canvas);
    EXPECT_EQ(pixelUp(merged, 8, 8), Color4B(255, 0, 0, 255));
    EXPECT_NEAR(pixelUp(merged, 5, 5).a, 128, 2);
    // After the merge the pen must no longer point at the stroke texture, or later drawing would
    // miss the picture.
    EXPECT_EQ(pen->getDrawContinuousLineRender(), nullptr);
    EXPECT_FALSE(canvas->getTempRender()->isVisible());
}

TEST_F(KTCanvasPicture, CopiesTakeThePictureAndThePen)
{
    KTCanvas* canvas = canvasWithPen(32, 16);
    ASSERT_NE(canvas, nullptr);
    canvas->getPen()->setDrawStep(3);
    canvas->setEnableUndo(true, 4);
    canvas->setTouchDrawEnabled(true, false, true, false);
    canvas->beginDraw();
    canvas->drawPoint(Vec2(4, 12));
    canvas->endDraw();
    auto* copy = dynamic_cast<KTCanvas*>(canvas->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCanvasSize(), canvas->getCanvasSize());
    EXPECT_EQ(std::memcmp(picture(copy)->getData(), picture(canvas)->getData(),
                          picture(canvas)->getDataLength()),
              0);
    ASSERT_NE(copy->getPen(), nullptr);
    // The copy has a pen object of its own with the same settings, so changing one pen leaves the
    // other as it was.
    EXPECT_NE(copy->getPen(), canvas->getPen());
    EXPECT_EQ(copy->getPen()->getDrawStep(), 3);
    EXPECT_EQ(copy->getUndoDepth(), 4);
    EXPECT_TRUE(copy->isTouchDrawSmooth());

    KTCanvas* target = KTCanvas::create(32, 16);
    // Fills the target with opaque blue first, so a transparent corner afterwards proves that
    // cloneTo cleared it.
    target->clear(0, 0, 1, 1);
    canvas->cloneTo(target);
    EXPECT_EQ(pixelUp(picture(target), 0, 0).a, 0); // cleared first
    EXPECT_GT(pixelUp(picture(target), 4, 12).a, 0);
}

TEST_F(KTCanvasPicture, DrawSpriteAndRenderVisitsDrawIntoThePicture)
{
    KTCanvas* canvas = canvasWithPen(32, 16);
    ASSERT_NE(canvas, nullptr);
    engine::Sprite* sprite = engine::Sprite::create(kSecondBrush);
    ASSERT_NE(sprite, nullptr);
    canvas->drawSprite(sprite, Vec2(10, 10));
    EXPECT_EQ(pixelUp(picture(canvas), 9, 9), Color4B(255, 0, 0, 255));
    // What is visited between this call and endRenderVisit goes into the picture. The sprite is
    // placed by hand here, while drawSprite takes the position as an argument.
    canvas->beginRenderVisit();
    sprite->setPosition(20, 4);
    sprite->visit();
    canvas->endRenderVisit(true);
    EXPECT_EQ(pixelUp(picture(canvas), 20, 4), Color4B(255, 0, 0, 255));
}

// ---------------------------------------------------------------------------------------------
// The same strokes in queued and in immediate mode leave the same pixels.
class KTCanvasModes : public painttest::PaintFixture {};

TEST_F(KTCanvasModes, QueuedAndImmediateGiveTheSamePixels)
{
    struct Case {
        const char* name;
        const char* brush;
        std::function<void(KTCanvas*)> paint;
    };
    // Each draw call needs its own beginDraw and endDraw, even inside one continuous line.
    auto bracket = [](KTCanvas* canvas, const std::function<void()>& draw) {
        canvas->beginDraw();
        draw();
        canvas->endDraw();
    };
    const std::vector<Case> cases = {
        {"a stroke of lines", kHalfBrush,
         [&](KTCanvas* c) {
             c->getPen()->setDrawStep(3);
             c->beginContinuousLine(true);
             bracket(c, [c] { c->drawLine(Vec2(4, 4), Vec2(30, 20)); });
             bracket(c, [c] { c->drawLine(Vec2(30, 20), Vec2(50, 8)); });
             c->endContinuousLine(true);
         }},
        {"a Bezier curve, tinted and rotated", kHalfBrush,
         [&](KTCanvas* c) {
             c->getPen()->setPenColor(Color3B(200, 40, 90));
             c->getPen()->setPenRotate(30.0f);
             bracket(c,
                     [c] { c->drawBezier(Vec2(4, 4), Vec2(20, 30), Vec2(40, -10), Vec2(60, 28)); });
         }},
        {"a smooth line", kBrush,
         [&](KTCanvas* c) {
             bracket(c, [c] {
                 c->drawSmoothLine({Vec2(4, 4), Vec2(20, 28), Vec2(36, 6), Vec2(60, 24)}, 0.0f);
             });
         }},
        {"an eraser over a clear", kHalfBrush,
         [&](KTCanvas* c) {
             // The eraser needs something to remove, so the picture is filled with opaque blue
             // beforehand.
             c->clear(0, 0, 1, 1);
             c->getPen()->setPenEraserMode(true);
             bracket(c, [c] { c->drawLine(Vec2(4, 16), Vec2(60, 16)); });
         }},
        {"a two-layer stroke", nullptr,
         [&](KTCanvas* c) {
             c->setPen(KTPenDouble::create(kHalfBrush, 200, kSecondBrush));
             c->getPen()->setDrawStep(5);
             c->beginContinuousLine(true);
             bracket(c, [c] { c->drawLine(Vec2(4, 4), Vec2(40, 28)); });
             c->endContinuousLine(true);
         }},
        {"a preview stroke merged unfinished", kBrush,
         [&](KTCanvas* c) {
             // Touch is off but preview is on, so the stroke starts in preview mode. The check for
             // painted bytes below holds for this case too, so ending with false must still bring
             // the stroke into the picture.
             c->setTouchDrawEnabled(false, true, false, false);
             c->beginContinuousLine(true);
             bracket(c, [c] { c->drawLine(Vec2(4, 30), Vec2(60, 2)); });
             c->endContinuousLine(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 holds the queued result and index 1 the immediate one.
        std::vector<uint8_t> pixels[2];
        for (const bool queued : {true, false}) {
            // The mode is a static setting shared by every canvas, so it is chosen before the
            // canvas is made and painted.
            KTCanvas::setUseRenderQueueMode(queued);
            KTCanvas* canvas = canvasWithPen(64, 32, c.brush ? c.brush : kBrush);
            ASSERT_NE(canvas, nullptr);
            c.paint(canvas);
            Image* image = picture(canvas);
            ASSERT_NE(image, nullptr);
            pixels[queued ? 0 : 1].assign(image->getData(),
                                          image->getData() + image->getDataLength());
        }
        // Back to queued mode, so that the following cases and tests do not inherit immediate
        // mode.
        KTCanvas::setUseRenderQueueMode(true);
        // Two empty pictures would also be equal, so the case must first have painted something.
        EXPECT_GT(
            std::count_if(pixels[0].begin(), pixels[0].end(), [](uint8_t v) { return v > 0; }), 0);
        EXPECT_TRUE(pixels[0] == pixels[1]);
    }
}

} // namespace
