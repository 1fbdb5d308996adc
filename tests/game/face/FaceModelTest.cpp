/*
 * Drives a face model through touches and simulated frames, then reads its effect textures back as
 * pixels to see where foam, mask, cream and soot ended up. A paint stroke follows one order:
 * choose the picture to lay on or the effect to cut away, set the pen, then send touch began,
 * moved and ended. Frames are stepped by hand because throttles, fades and the preview depend on
 * the time that passes. The later tests build a makeup model from a layout written on the spot and
 * follow its layers through global variables from one model to the next.
 */
#include "tests/game/face/FaceModelFixture.h"

#include "engine/platform/FileUtils.h"
#include "framework/paint/KTCanvas.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "tests/support/TemporaryFolder.h"

#include <cmath>

namespace facetest {
namespace {

constexpr const char* kCreamBrush = "03_spa/12_brush/creamBrush.png";
constexpr const char* kBowlBrush = "03_spa/12_brush/bowlBrush.png";
constexpr const char* kSpongeBrush = "03_spa/12_brush/spongeBrush.png";

// A point inside the first hair area (the top of the head) and one inside the cheeks.
const engine::Vec2 kOnHair(189.0f, 1035.0f);
// In the face texture this is pixel (200, 225): 389 - 189 across and 640 - 415 up, the point where
// the soot tests look.
const engine::Vec2 kOnCheeks(389.0f, 640.0f);
// Between the cheeks and the forehead: the eyes, where no foam goes.
const engine::Vec2 kOnEyes(389.0f, 760.0f);

// Looks at direct children of the layout only and knows a sparkle by its picture. Hidden sparkles
// count too, so a result of zero means they have left the layout.
int countSparkles(KTLayerJson* layout)
{
    int count = 0;
    for (engine::Node* child : layout->getChildren()) {
        auto* sprite = dynamic_cast<KTSprite*>(child);
        if (sprite && sprite->getSpriteFileName() == FaceModel::kSparkle) ++count;
    }
    return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(FaceModelFixture, SetsUpTheSpaEffectsInPlaceOfTheirPictures)
{
    for (RenderType type :
         {RenderConditioner, RenderSoot, RenderFaceMask, RenderEyePouch, RenderFacial})
        EXPECT_NE(m_model->getRenderTexture(type), nullptr) << type;
    // Foundation is not among the effects set up for the spa model, and asking for it yields null.
    EXPECT_EQ(m_model->getRenderTexture(RenderFoundation), nullptr);
    // The layout's own soot picture is hidden because the render texture now shows the soot. Left
    // visible, it would still show after the sponge had erased the texture.
    EXPECT_FALSE(m_model->getLayout()->getSubNode("Soot")->isVisible());
    EXPECT_EQ(m_model->getHairStatus(), 1);
    EXPECT_EQ(m_model->getFaceBubbleRects().size(), 3u);
    EXPECT_EQ(m_model->getHairBubbleRects().size(), 9u);
    EXPECT_EQ(m_model->getBrowHairs().size(), 16u);

    // The face starts dirty: soot in the middle of the face texture, nothing at its corner.
    engine::Image* soot = pixelsOf(RenderSoot);
    ASSERT_NE(soot, nullptr);
    EXPECT_GT(alphaUp(soot, 200, 225), 200);
    // Zero near the corner shows that the texture holds the picture's shape and was not simply
    // filled.
    EXPECT_EQ(alphaUp(soot, 10, 10), 0);
    // The mask and the cream start empty.
    engine::Image* mask = pixelsOf(RenderFaceMask);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(countPainted(mask, 0, 0, 400, 500), 0);
}

// While hair foam is left, a request to open the eyes is refused. Removing the foam opens them
// without a second request.
TEST_F(FaceModelFixture, EyesStayShutUnderHairFoamAndOpenWhenTheFoamIsGone)
{
    // The bottle name becomes part of the bubble's picture name: "02" gives bubble02.png.
    m_model->setBubbleName("02");
    m_model->eyeClose();
    m_model->addHairBubble(fingerAt(kOnHair));
    ASSERT_EQ(m_model->getHairBubbleLayer()->getChildrenCount(), 1u);
    auto* bubble = dynamic_cast<KTSprite*>(m_model->getHairBubbleLayer()->getChildren().front());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getSpriteFileName(), "03_spa/01_washHair/bubble02.png");

    m_model->eyeOpen();
    EXPECT_TRUE(m_model->isEyeClosed());
    m_model->removeAllHairBubble();
    EXPECT_FALSE(m_model->isEyeClosed());
    EXPECT_EQ(m_model->getHairBubbleLayer()->getChildrenCount(), 0u);
}

TEST_F(FaceModelFixture, HairFoamNeedsABottleAndAHairArea)
{
    m_model->addHairBubble(fingerAt(kOnHair)); // no bottle chosen
    // Lets time go by between the two attempts, so that the second is refused for its place on the
    // cheeks and not for coming too soon.
    pass(0.05f);
    m_model->setBubbleName("01");
    m_model->addHairBubble(fingerAt(kOnCheeks)); // the face, not the hair
    EXPECT_EQ(m_model->getHairBubbleLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(m_model->isNoBubbles());
}

// 320 attempts are made, each followed by 21 ms to get past the 20 ms throttle. The layer takes
// 301 bubbles and the last 19 attempts add nothing.
TEST_F(FaceModelFixture, FaceFoamStopsAt301BubblesAndStaysOverTheFaceAreas)
{
    engine::Touch* finger = fingerAt(kOnCheeks);
    for (int i = 0; i < 320; ++i) {
        m_model->addBubble(finger);
        pass(0.021f);
    }
    KTLayer* layer = m_model->getFaceBubbleLayer();
    EXPECT_EQ(layer->getChildrenCount(), 301u);
    EXPECT_FALSE(m_model->isNoBubbles());
    // Every bubble lies within 9 units of the point (layer coordinates).
    const engine::Vec2 point = layer->convertToNodeSpace(kOnCheeks);
    for (engine::Node* bubble : layer->getChildren()) {
        EXPECT_LE(std::fabs(bubble->getPositionX() - point.x), 9.0f);
        EXPECT_LE(std::fabs(bubble->getPositionY() - point.y), 9.0f);
    }
}

// The area check uses the touch plus the drawing offset, not the touch alone. The touch at y 760
// lies on the eyes; with the offset of -120 it counts as y 640, on the cheeks.
TEST_F(FaceModelFixture, FaceFoamGoesWhereTouchPlusOffsetLiesOverAFaceArea)
{
    KTLayer* layer = m_model->getFaceBubbleLayer();
    m_model->addBubble(fingerAt(kOnEyes));
    // Longer than the 20 ms throttle, so the next attempt cannot be refused for its timing.
    pass(0.03f);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    // The same touch with the tool's tip 120 units lower lands on the cheeks.
    m_model->setDrawingOffset(engine::Vec2(0.0f, -120.0f));
    m_model->addBubble(fingerAt(kOnEyes));
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    const engine::Vec2 expected = layer->convertToNodeSpace(kOnEyes) + engine::Vec2(0.0f, -120.0f);
    // The bubble may stray 9 units on each axis, so its distance from the point can reach the
    // diagonal, 9 * sqrt(2), about 12.7.
    EXPECT_LE(layer->getChildren().front()->getPosition().distance(expected),
              9.0f * std::sqrt(2.0f));
    // Within 20 ms nothing more.
    m_model->addBubble(fingerAt(kOnEyes));
    EXPECT_EQ(layer->getChildrenCount(), 1u);
}

// Counts accepted moves, not time: no frame passes between the calls. The change to status 2 also
// uses up the conditioner and sets the progress back to zero.
TEST_F(FaceModelFixture, RinsingNeedsConditionerAndEndsAtThe201stAcceptedMove)
{
    const engine::Vec2 onHair(389.0f, 1100.0f);
    // Without conditioner this move must not count. If it did, the 200 moves below would already
    // make 201 and the status would have changed too early.
    m_model->hairChange(fingerAt(onHair));
    EXPECT_EQ(m_model->getHairProgress(), 0.0f);

    m_model->setUsedConditioner(true);
    for (int i = 0; i < 200; ++i)
        m_model->hairChange(fingerAt(onHair));
    EXPECT_EQ(m_model->getHairStatus(), 1);
    EXPECT_LT(m_model->getHairProgress(), 1.0f);
    EXPECT_TRUE(m_model->isUsedConditioner());

    // The 201st accepted move completes the change.
    m_model->hairChange(fingerAt(onHair));
    EXPECT_EQ(m_model->getHairStatus(), 2);
    EXPECT_EQ(m_model->getHairProgress(), 0.0f);
    EXPECT_FALSE(m_model->isUsedConditioner());
}

// Tries at 0, 0.4 and 0.81 s. The refused try does not restart the 800 ms wait: the third comes
// only 0.41 s after it and still succeeds.
TEST_F(FaceModelFixture, PlucksAtMostOneBrowHairPer800Ms)
{
    const engine::Vec2 onBrow(274.0f, 822.0f);
    bool removed = false;
    m_model->removeEyebrow(fingerAt(onBrow), &removed);
    EXPECT_TRUE(removed);
    pass(0.4f);
    // Cleared by hand so that the true left by the first pluck cannot be taken for a result of the
    // second.
    removed = false;
    m_model->removeEyebrow(fingerAt(onBrow), &removed);
    EXPECT_FALSE(removed);
    pass(0.41f);
    m_model->removeEyebrow(fingerAt(onBrow), &removed);
    EXPECT_TRUE(removed);
    // Two hairs plucked, and they are gone after their fade.
    m_stage->stepSeconds(1.0f);
    int hidden = 0;
    for (KTSprite* hair : m_model->getBrowHairs())
        hidden += hair->isVisible() ? 0 : 1;
    // Two hidden hairs also show that the second pluck at the same point took another hair, not
    // the one already fading.
    EXPECT_EQ(hidden, 2);
}

// Drops from touches have a time limit of 800 ms. The random ones are limited by the number of
// drops already on the layer.
TEST_F(FaceModelFixture, WaterDropsAreThrottledAndLimited)
{
    KTLayer* water = m_model->getWaterLayer();
    m_model->addWater(fingerAt(kOnCheeks), 2.0f);
    m_model->addWater(fingerAt(kOnCheeks), 2.0f); // within 800 ms
    EXPECT_EQ(water->getChildrenCount(), 1u);
    // Comes at the same moment as the touches yet adds its three, so the touch throttle does not
    // hold it back: 1 + 3 = 4.
    m_model->addWaterRandom(3);
    EXPECT_EQ(water->getChildrenCount(), 4u);
    m_model->addWaterRandom(3); // more than 3 already
    EXPECT_EQ(water->getChildrenCount(), 4u);
    m_stage->stepSeconds(3.0f);
    EXPECT_EQ(water->getChildrenCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The mask brush paints the mask where it was dragged and nowhere else.
TEST_F(FaceModelFixture, PaintsTheMaskAlongTheStrokeOnly)
{
    KTSprite* mask = m_model->getSpriteCloneByRenderType(RenderFaceMask);
    ASSERT_NE(mask, nullptr);
    // Changes the picture of the clone, which is what the brush will lay on the face.
    mask->loadSpriteTexture("03_spa/07_mask/mask3.png", false, true);
    m_model->setCurSpriteImage(mask);
    m_model->setCurRenderType(RenderFaceMask);
    m_model->setCanvasPen(kBowlBrush, engine::Vec2::ZERO, 1.0f);

    // Half way: the preview shows the mask under the stroke so far.
    const engine::Vec2 from(250.0f, 600.0f);
    const engine::Vec2 to(530.0f, 600.0f);
    engine::Touch* finger = fingerAt(from);
    m_model->doCanvasTouchBegan(finger);
    finger->moveTo(engine::Vec2(390.0f, 600.0f));
    m_model->doCanvasTouchMoved(finger);
    // Longer than the preview's 100 ms interval, so this frame redraws it with the stroke so far.
    pass(0.11f);
    engine::Image* preview = m_model->getFacePreview()->newImage(true);
    ASSERT_NE(preview, nullptr);
    EXPECT_GT(alphaUp(preview, 130, 185), 200); // x 319 world, on the stroke
    // Column 300 is world x 489, while the finger has only come to 390.
    EXPECT_EQ(alphaUp(preview, 300, 185), 0);   // not reached yet
    // The image from newImage belongs to the caller here, unlike those from pixelsOf, which are
    // autoreleased.
    preview->release();
    finger->moveTo(to);
    m_model->doCanvasTouchMoved(finger);
    // No frame passes between the last move and the end, so the final stretch must reach the
    // texture without waiting for a preview redraw.
    m_model->doCanvasTouchEnded(finger);

    engine::Image* painted = pixelsOf(RenderFaceMask);
    ASSERT_NE(painted, nullptr);
    // Along the stroke (texture row 185 = world y 600), from x 61 to 341.
    for (int x : {70, 150, 250, 335})
        EXPECT_GT(alphaUp(painted, x, 185), 200) << x;
    // Nowhere else: far above and below the stroke, left and right of its ends.
    EXPECT_EQ(countPainted(painted, 0, 240, 400, 500), 0);
    EXPECT_EQ(countPainted(painted, 0, 0, 400, 130), 0);
    EXPECT_EQ(countPainted(painted, 0, 0, 30, 500), 0);
    EXPECT_EQ(countPainted(painted, 372, 0, 400, 500), 0);
    // The preview is cleared and the pen put away.
    EXPECT_FALSE(m_model->isPenActive());
    engine::Image* after = m_model->getFacePreview()->newImage(true);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(countPainted(after, 0, 0, 400, 500), 0);
    after->release();
}

// The sponge cuts the soot away under its stroke and leaves the rest of it.
TEST_F(FaceModelFixture, ErasesTheSootUnderTheStrokeOnly)
{
    m_model->clearRenderData();
    // Names the effect to be cut away, so no current picture or render type is set for this
    // stroke.
    m_model->setBeClearedRender(RenderSoot, RenderNone);
    m_model->setCanvasPen(kSpongeBrush, engine::Vec2::ZERO, 1.0f);
    // In the texture this runs along row 225 from column 111 to 291, across the dirty middle.
    stroke(engine::Vec2(300.0f, 640.0f), engine::Vec2(480.0f, 640.0f));

    engine::Image* soot = pixelsOf(RenderSoot);
    ASSERT_NE(soot, nullptr);
    EXPECT_EQ(alphaUp(soot, 200, 225), 0);  // the middle of the stroke
    EXPECT_GT(alphaUp(soot, 200, 300), 60); // 75 above it: still dirty
    EXPECT_GT(alphaUp(soot, 200, 150), 60); // 75 below it
    engine::Image* canvas = m_model->getFaceCanvas()->getCanvasImageNew();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(countPainted(canvas, 0, 0, 400, 500), 0) << "the stroke is cleared from the canvas";
    canvas->release();
}

// With the conditioner as render type the stroke goes to the hair's texture, which has its own
// origin, and the face textures stay untouched.
TEST_F(FaceModelFixture, ConditionerGoesOnTheHairWhereTheHandRubs)
{
    KTSprite* water = m_model->getSpriteCloneByRenderType(RenderConditioner);
    ASSERT_NE(water, nullptr);
    m_model->setCurSpriteImage(water);
    m_model->setCurRenderType(RenderConditioner);
    m_model->setCanvasPen("pen/solid_32.png", engine::Vec2::ZERO, 1.0f);
    stroke(engine::Vec2(200.0f, 1100.0f), engine::Vec2(580.0f, 1100.0f));

    engine::Image* hair = pixelsOf(RenderConditioner);
    ASSERT_NE(hair, nullptr);
    // hair01's texture starts at world (129, 480): the stroke is its row 620.
    EXPECT_GT(alphaUp(hair, 260, 620), 200);
    // Row 560 is 60 below the stroke, which leaves room for the width of the pen.
    EXPECT_EQ(countPainted(hair, 0, 0, 520, 560), 0);
    // The face canvas took no part.
    EXPECT_EQ(countPainted(pixelsOf(RenderFaceMask), 0, 0, 400, 500), 0);
}

// Cream over more than 40 % of the face ends in exactly 30 sparkles; a dab in none.
TEST_F(FaceModelFixture, CreamSparklesOnlyAboveFortyPercent)
{
    struct Case {
        float penSize;
        bool sweep;
        int sparkles;
    };
    // The dab uses the plain pen at a single point. The sweep runs with a pen 12 times the size
    // from texture row 5 to row 495 down the middle column.
    for (const Case& c : {Case{1.0f, false, 0}, Case{12.0f, true, FaceModel::kSparkleCount}}) {
        KTSprite* cream = m_model->getSpriteCloneByRenderType(RenderFacial);
        ASSERT_NE(cream, nullptr);
        m_model->clearRenderData();
        m_model->setCurSpriteImage(cream);
        m_model->setCurRenderType(RenderFacial);
        // Set again for each case because the end of a stroke puts the pen away.
        m_model->setCanvasPen(kCreamBrush, engine::Vec2::ZERO, c.penSize);
        if (c.sweep) {
            stroke(engine::Vec2(389.0f, 420.0f), engine::Vec2(389.0f, 910.0f));
        } else {
            engine::Touch* finger = fingerAt(kOnCheeks);
            m_model->doCanvasTouchBegan(finger);
            m_model->doCanvasTouchEnded(finger);
        }
        // Must be measured before frames pass: the cream's stroke stays on the canvas after the
        // touch ends, and the canvas is empty once the fade is over.
        const float share = m_model->getCanvasEffectiveRate(m_model->getFaceCanvas(), nullptr);
        // Ties the case to the real threshold: if brush or pen size no longer gave the intended
        // share, this would show it before the sparkles are counted.
        EXPECT_EQ(share > FaceModel::kSparkleShare, c.sparkles > 0) << share;
        // The fade starts after the dab as well; only the sparkles depend on the share.
        ASSERT_TRUE(m_model->isFacialFading());
        // The limit of 200 frames, about 3.3 s, makes a fade that never ends fail below instead of
        // hanging the test.
        for (int frame = 0; frame < 200 && m_model->isFacialFading(); ++frame)
            pass(1.0f / 60.0f);
        EXPECT_FALSE(m_model->isFacialFading());
        EXPECT_EQ(countSparkles(m_model->getLayout()), c.sparkles) << c.penSize;
        EXPECT_EQ(m_model->getCanvasEffectiveRate(m_model->getFaceCanvas(), nullptr), 0.0f);
        m_stage->stepSeconds(3.0f); // the sparkles go
        EXPECT_EQ(countSparkles(m_model->getLayout()), 0);
    }
}

// While the finger moves, the preview follows at most every 100 ms.
TEST_F(FaceModelFixture, ThePreviewIsRedrawnAtMostTenTimesASecond)
{
    KTSprite* mask = m_model->getSpriteCloneByRenderType(RenderFaceMask);
    ASSERT_NE(mask, nullptr);
    m_model->setCurSpriteImage(mask);
    m_model->setCurRenderType(RenderFaceMask);
    m_model->setCanvasPen(kBowlBrush, engine::Vec2::ZERO, 1.0f);
    engine::Touch* finger = fingerAt(engine::Vec2(250.0f, 600.0f));
    m_model->doCanvasTouchBegan(finger);
    // Gets past the interval after the touch began, so that the move below falls shortly after a
    // redraw.
    pass(0.11f);
    // Texture column 161 is world x 350, texture row 185 world y 600.
    auto previewAt = [this](int x, int y) {
        engine::Image* preview = m_model->getFacePreview()->newImage(true);
        // A missing image gives -1, which fails both checks below and cannot pass for a
        // transparent pixel.
        const int alpha = preview ? alphaUp(preview, x, y) : -1;
        if (preview) preview->release();
        return alpha;
    };
    finger->moveTo(engine::Vec2(350.0f, 600.0f));
    m_model->doCanvasTouchMoved(finger);
    pass(0.02f);
    EXPECT_EQ(previewAt(161, 185), 0) << "redrawn within 100 ms";
    // No new move is sent: 0.12 s after the last one, the frame itself must catch up with the
    // stroke.
    pass(0.1f);
    EXPECT_GT(previewAt(161, 185), 200);
    m_model->doCanvasTouchEnded(finger);
}

// The offset lifts the face, but the background inside the same layout must keep its world
// position, so the model has to offset the one against the other.
TEST_F(FaceModelFixture, MovingUpKeepsTheBackgroundInPlace)
{
    engine::Node* bg = m_model->getLayout()->getSubNode("bg");
    ASSERT_NE(bg, nullptr);
    const engine::Vec2 before = bg->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Rect face = m_model->getFaceRect();
    m_model->setPositionYOffset(40.0f);
    EXPECT_EQ(bg->convertToWorldSpace(engine::Vec2::ZERO), before);
    EXPECT_FLOAT_EQ(m_model->getFaceRect().origin.y, face.origin.y + 40.0f);
}

// A canvas of zero size has no pixels to take a share of. The result is 0, the list of points
// stays empty, and a null canvas gives 0 as well.
TEST_F(FaceModelFixture, PaintedShareOfACanvasWithoutPictureIsZero)
{
    KTCanvas* empty = KTCanvas::create(0.0f, 0.0f);
    ASSERT_NE(empty, nullptr);
    std::vector<engine::Vec2> points;
    EXPECT_EQ(m_model->getCanvasEffectiveRate(empty, &points), 0.0f);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(m_model->getCanvasEffectiveRate(nullptr, nullptr), 0.0f);
}

TEST_F(FaceModelFixture, AFallenCucumberSliceGivesItsMenuItemBack)
{
    KTSprite* item = KTSprite::create("03_spa/08_cuke/02_cukeTake/cuke02.png");
    ASSERT_NE(item, nullptr);
    item->setPosition(100.0f, 100.0f);
    m_scene->addChild(item);
    // Must come before the item is shrunk and hidden. The position (100, 100) and scale 1 saved
    // here are what it returns to at the end.
    item->saveCurrentProperties();
    item->setScale(0.0f);
    item->setVisible(false);

    KTSprite* slice = m_model->getCuke1();
    ASSERT_NE(slice, nullptr);
    slice->setVisible(true);
    m_model->setCuke1Object(item);
    // Touches the slice 30 units to the right of its position, so an exact hit is not needed.
    m_model->removeCuke(fingerAt(slice->getPositionWorld() + engine::Vec2(30.0f, 0.0f)));
    EXPECT_FALSE(slice->isVisible());
    // The model lets go of the item at once, though the item only reappears later.
    EXPECT_EQ(m_model->getCuke1Object(), nullptr);
    EXPECT_FALSE(item->isVisible()); // it comes back when the slice lands
    m_stage->stepSeconds(1.8f);
    EXPECT_TRUE(item->isVisible());
    // Back in the menu the item shows the picture of the same name from the 01_cuke folder instead
    // of 02_cukeTake.
    EXPECT_EQ(item->getSpriteFileName(), "03_spa/08_cuke/01_cuke/cuke02.png");
    EXPECT_EQ(item->getPosition(), engine::Vec2(100.0f, 100.0f));
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The makeup model with a layout of its own (the makeup page's content is not part of the
// spa), to see its layers outlive a page.
class MakeupModelFixture : public FaceModelFixture {
protected:
    void SetUp() override
    {
        FaceModelFixture::SetUp();
        // A skip in the base class only leaves the base SetUp, so this one has to stop by itself:
        // without GL there is no scene or model to go on with.
        if (IsSkipped()) return;
        ASSERT_TRUE(m_folder.make("makeup"));
        std::string children;
        const char* effects[] = {"facial",       "eyeShadow",    "eyeBrow",  "eyeLiner", "mascara",
                                 "blusherBlink", "blusherMatte", "lipMatte", "lipBlik",  "paste"};
        for (const char* name : effects) {
            children +=
                std::string(R"({"ctype":"SpriteObjectData","Name":")") + name +
                R"(","Position":{"X":387,"Y":706},"AnchorPoint":{"ScaleX":0.5,"ScaleY":0.5},)"
                R"("FileData":{"Path":"03_spa/11_cream/facial1.png"}},)";
        }
        // The entries above each end in a comma, so the last one here must not, or the JSON would
        // be invalid.
        children += R"({"ctype":"SpriteObjectData","Name":"eye","Position":{"X":387,"Y":760},)"
                    R"("FileData":{"Path":"03_spa/13_eyeClose/001.png"}},)"
                    R"({"ctype":"SpriteObjectData","Name":"hair","VisibleForFrame":false,)"
                    R"("FileData":{"Path":"03_spa/01_washHair/bubble01.png"}},)"
                    R"({"ctype":"SpriteObjectData","Name":"modelHair",)"
                    R"("FileData":{"Path":"03_spa/00_model/hair01.png"}})";
        m_folder.writeFile("json/makeup_fixture.json",
                           R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData",)"
                           R"("Name":"Scene","Children":[)" +
                               children + "]}}}}");
        // Taken before the temporary folder is added, so that TearDown can put back the earlier
        // list.
        m_searchPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(m_folder.path(), true);
        // Selects the eye picture a makeup model starts with: "02" leads to 002.png.
        g_flagEye = "02";
    }

    void TearDown() override
    {
        // The list is empty when SetUp stopped early, and then there is nothing to restore.
        if (!m_searchPaths.empty()) engine::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        // The global vector holds a reference to each layer beyond the life of a model. Without
        // the release and clear, the next test would start with this one's painted layers. It is
        // done before the base class stops the game.
        for (engine::Ref* layer : g_makeUpVector)
            layer->release();
        g_makeUpVector.clear();
        g_flagEye.clear();
        FaceModelFixture::TearDown();
    }

    FaceModel* makeupModel()
    {
        FaceModel* model =
            FaceModel::create(KTLayerJson::create("json/makeup_fixture.json"), ModelMakeup);
        // The scene keeps the model alive, so the returned pointer is good only until the model is
        // removed from it.
        if (model) m_scene->addChild(model);
        return model;
    }

    test::TemporaryFolder m_folder;
    std::vector<std::string> m_searchPaths;
};

// Layers live in g_makeUpVector, not in a model: a second model takes over the same textures with
// their paint, and only resetFace empties them. The two blusher types share one texture, as do the
// two lip types.
TEST_F(MakeupModelFixture, KeepsItsLayersForTheNextVisitUntilTheFaceIsReset)
{
    FaceModel* first = makeupModel();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(g_makeUpVector.size(), FaceModel::kMakeupLayerCount);
    EXPECT_EQ(first->getRenderTexture(RenderBlusherBlink),
              first->getRenderTexture(RenderBlusherMatte));
    EXPECT_EQ(first->getRenderTexture(RenderLipMatte), first->getRenderTexture(RenderLipBlink));
    EXPECT_EQ(first->getRenderTexture(RenderEyeShadow), g_makeUpVector[1]);
    EXPECT_EQ(first->getLayout()->getSubSprite("eye")->getSpriteFileName(),
              "03_spa/13_eyeClose/002.png");

    engine::RenderTexture* shadow = first->getRenderTexture(RenderEyeShadow);
    // An opaque fill serves as the mark to recognise: alpha 255 must still be there in the second
    // model.
    shadow->beginWithClear(1.0f, 0.0f, 0.0f, 1.0f);
    shadow->end();
    // From here on the first model must not be used, but shadow stays valid through the vector's
    // reference.
    first->removeFromParent(); // the page is left
    m_stage->stepFrame();

    FaceModel* second = makeupModel();
    ASSERT_NE(second, nullptr);
    // An unchanged count shows that the second model reused the layers and did not append its own.
    EXPECT_EQ(g_makeUpVector.size(), FaceModel::kMakeupLayerCount);
    ASSERT_EQ(second->getRenderTexture(RenderEyeShadow), shadow);
    // A node has one parent at a time, so the layer must have left the first layout to hang in
    // this one.
    EXPECT_EQ(shadow->getParent(), second->getLayout());
    engine::Image* kept = shadow->newImage(true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(alphaUp(kept, 200, 200), 255);
    kept->release();

    // Clears the paint but keeps the texture, so the same pointer can be read again. The eye
    // returns to 001.png even though g_flagEye was set to "02".
    second->resetFace();
    engine::Image* cleared = shadow->newImage(true);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(countPainted(cleared, 0, 0, 430, 560), 0);
    cleared->release();
    EXPECT_EQ(second->getLayout()->getSubSprite("eye")->getSpriteFileName(),
              "03_spa/13_eyeClose/001.png");
}

} // namespace facetest
