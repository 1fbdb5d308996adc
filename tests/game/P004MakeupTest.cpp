#include "tests/game/P004MakeupFixture.h"

#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "engine/director/Director.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTTrackBar.h"

#include <string>

namespace makeuptest {
namespace {

// A stroke across both cheeks and one across the lips, as the tools' tips reach them.
const std::vector<engine::Vec2> kAcrossTheCheeks = {{250.0f, 650.0f}, {520.0f, 650.0f}};
const std::vector<engine::Vec2> kAcrossTheLips = {{330.0f, 576.0f}, {440.0f, 576.0f}};
// The cotton wipes where the finger is: two broad passes over the cheeks and the lips.
const std::vector<engine::Vec2> kWipeCheeksAndLips = {
    {200.0f, 680.0f}, {580.0f, 680.0f}, {580.0f, 620.0f}, {200.0f, 620.0f}, {200.0f, 570.0f}, {580.0f, 570.0f}};

bool greenest(int r, int g, int b, int a) { return a > 60 && g > r + 30 && g > b; }
bool reddest(int r, int g, int b, int a) { return a > 60 && r > g + 30 && r > b; }

} // namespace

TEST_F(MakeupPageFixture, BuildsTheFaceTheNineToolPagesTheListsAndTheDrawLayer)
{
    ASSERT_NE(m_page->getFaceModel(), nullptr);
    EXPECT_EQ(m_page->getScrollLayer()->getPageCount(), P004::kPageCount);
    EXPECT_EQ(m_page->getTrackBar()->getCount(), P004::kPageCount);
    for (int page = 0; page < P004::kPageCount; ++page) {
        ASSERT_NE(m_page->getPageLayout(page), nullptr) << page;
        EXPECT_FALSE(m_page->getPageLayout(page)->getSubNode("bottomBar")->isVisible()) << page;
        EXPECT_NE(tool(page, "cotton"), nullptr) << page;
    }
    for (int type = 0; type < P004::ThumbCount; ++type) {
        KTVScrollLayer* list = m_page->getThumbList(static_cast<P004::ScrollThumbType>(type));
        ASSERT_NE(list, nullptr) << type;
        EXPECT_EQ(list->getItemCount(), 6) << type;
        EXPECT_FALSE(list->isVisible()) << type;
    }
    EXPECT_FALSE(m_page->getThumbLayer()->isVisible());
    EXPECT_EQ(m_page->getDrawLayer()->getBoundingBox().size, m_page->getFaceModel()->getFaceRect().size);
    EXPECT_TRUE(m_page->getNextButton()->isVisible());
    EXPECT_EQ(g_makeUpVector.size(), FaceModel::kMakeupLayerCount);
    // The hair chooser of the last page goes by the name of the comb.
    EXPECT_EQ(m_page->getPageSprite(8, "eyeBox_close")->getName(), "comb");
}

TEST_F(MakeupPageFixture, TheCottonOfTheMatteBlusherPageWipesBothBlushersAndNotTheLipstick)
{
    showMenuPage(4);
    paintWith(tool(4, "brush_01"), kAcrossTheCheeks);
    showMenuPage(6);
    paintWith(tool(6, "blusherBlink_01"), kAcrossTheLips);
    const int blusher = paintedPixels(layer(RenderBlusherBlink));
    const int lips = paintedPixels(layer(RenderLipMatte));
    ASSERT_GT(blusher, 2000);
    ASSERT_GT(lips, 500);

    showMenuPage(4);
    paintWith(tool(4, "cotton"), kWipeCheeksAndLips);
    EXPECT_LT(paintedPixels(layer(RenderBlusherBlink)), blusher / 20);
    EXPECT_EQ(layer(RenderBlusherBlink), layer(RenderBlusherMatte));
    EXPECT_EQ(paintedPixels(layer(RenderLipMatte)), lips);
}

TEST_F(MakeupPageFixture, ShimmerOverMatteBlusherLaysTheNewColourOverTheOldInOneLayer)
{
    showMenuPage(4);
    paintWith(tool(4, "brush_01"), kAcrossTheCheeks); // colour 01, reddish
    const int before = paintedPixels(layer(RenderBlusherBlink));
    ASSERT_GT(countPixels(layer(RenderBlusherBlink), reddest), 1000);

    showMenuPage(5);
    // Shimmer 03 (greenish) over the left half only.
    paintWith(tool(5, "brush_03"), {{250.0f, 650.0f}, {380.0f, 650.0f}});
    engine::RenderTexture* shared = layer(RenderBlusherMatte);
    EXPECT_EQ(shared, layer(RenderBlusherBlink));
    EXPECT_GE(paintedPixels(shared), before);
    EXPECT_GT(countPixels(shared, greenest), 500);
    EXPECT_GT(countPixels(shared, reddest), 500); // the matte right half is still there
}

// Foundation and brows replace their own layer's colour under the stroke while it is being
// drawn (the preview shows the new one); eye shadow paints over what is there.
struct ReplaceCase {
    int page;
    const char* tool;
    RenderType type;
    std::vector<engine::Vec2> stroke;
    bool cut;
};

class MakeupReplaceTest : public MakeupPageFixture, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(MakeupReplaceTest, UnderTheStrokeTheOldColourGoesOnlyForItsOwnLayerTypes)
{
    const ReplaceCase& test = GetParam();
    showMenuPage(test.page);
    KTSprite* brush = tool(test.page, test.tool);
    ASSERT_NE(brush, nullptr);
    paintWith(brush, test.stroke);
    const int before = paintedPixels(layer(test.type));
    ASSERT_GT(before, 1000);

    // The same stroke again, the finger still down.
    paintWith(brush, test.stroke, false);
    const int during = paintedPixels(layer(test.type));
    EXPECT_GT(paintedPixels(m_page->getFaceModel()->getFacePreview()), 1000);
    if (test.cut) {
        EXPECT_LT(during, before / 2);
    } else {
        EXPECT_GE(during, before);
    }
    m_stage->touchUp(test.stroke.back());
    m_stage->stepSeconds(0.5f);
    EXPECT_GE(paintedPixels(layer(test.type)), before * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, MakeupReplaceTest,
    ::testing::Values(ReplaceCase{0, "sponge", RenderFoundation, {{250.0f, 700.0f}, {520.0f, 700.0f}}, true},
                      ReplaceCase{1, "eyeBrowBrush", RenderEyebrow, {{260.0f, 850.0f}, {520.0f, 850.0f}}, true},
                      ReplaceCase{2, "eyeShadowBrush", RenderEyeShadow, {{260.0f, 790.0f}, {520.0f, 790.0f}}, false}));

namespace {

// Where a tool paints: its draw point, or its centre.
engine::Vec2 tipOf(P004* page, engine::Node* tool)
{
    engine::Node* at = page->getToolDrawPoint(tool);
    if (!at) return tool->convertToWorldSpace(engine::Vec2(tool->getContentSize().width / 2.0f,
                                                           tool->getContentSize().height / 2.0f));
    return at->getParent()->convertToWorldSpace(at->getPosition());
}

struct LiftCase {
    int page;
    const char* tool;
    RenderType type;
    float strokeY; // design height of the layer's middle
};

} // namespace

class MakeupLiftTest : public MakeupPageFixture, public ::testing::WithParamInterface<LiftCase> {};

// A player does not wait for the picked tool to finish rising out of the menu: the finger
// moves on at once. The tool still ends up under the finger as after a still lift, and paints
// where its tip goes.
TEST_P(MakeupLiftTest, AFingerMovingWhileTheToolLiftsKeepsTheToolUnderIt)
{
    const LiftCase& test = GetParam();
    showMenuPage(test.page);
    KTSprite* brush = tool(test.page, test.tool);
    ASSERT_NE(brush, nullptr);
    const engine::Vec2 from = centreOf(brush);

    // A still lift: the finger waits until the tool has risen.
    m_stage->touchDown(from);
    m_stage->stepSeconds(0.45f);
    const engine::Vec2 reach = tipOf(m_page, brush) - from;
    m_stage->touchUp(from);
    m_stage->stepSeconds(1.0f);
    ASSERT_LT(centreOf(brush).distance(from), 1.0f); // back in the menu

    // The finger sets off as soon as the tool starts to rise (0.2 s) and goes straight to
    // where the tip reaches the layer.
    m_stage->touchDown(from);
    m_stage->stepSeconds(0.25f);
    const engine::Vec2 target = engine::Vec2(300.0f, test.strokeY) - reach;
    engine::Vec2 finger = from;
    for (int i = 1; i <= 6; ++i) {
        finger = from + (target - from) * (static_cast<float>(i) / 6.0f);
        m_stage->touchMove(finger);
        m_stage->stepSeconds(0.05f);
    }
    m_stage->stepSeconds(0.2f);
    const engine::Vec2 moved = tipOf(m_page, brush) - finger;
    EXPECT_NEAR(moved.x, reach.x, 2.0f);
    EXPECT_NEAR(moved.y, reach.y, 2.0f);

    for (int i = 1; i <= 10; ++i) {
        finger = target + engine::Vec2(18.0f * static_cast<float>(i), 0.0f);
        m_stage->touchMove(finger);
        m_stage->stepSeconds(0.05f);
    }
    m_stage->touchUp(finger);
    m_stage->stepSeconds(0.5f);
    EXPECT_GT(paintedPixels(layer(test.type)), 300);
}

INSTANTIATE_TEST_SUITE_P(Tools, MakeupLiftTest,
                         ::testing::Values(LiftCase{1, "eyeBrowBrush", RenderEyebrow, 850.0f},
                                           LiftCase{3, "brush_02", RenderMascara, 800.0f},
                                           LiftCase{6, "blusherBlink_02", RenderLipMatte, 576.0f}),
                         [](const ::testing::TestParamInfo<LiftCase>& info) {
                             return std::string(info.param.tool);
                         });

TEST_F(MakeupPageFixture, TheBrowColourChosenInItsListIsWhatTheBrushPaints)
{
    showMenuPage(1);
    KTSprite* brush = tool(1, "eyeBrowBrush");
    m_stage->tap(centreOf(tool(1, "eyeBrowBox_close")));
    m_stage->stepSeconds(1.2f);
    EXPECT_TRUE(tool(1, "eyeBrowBox_open")->isVisible());
    ASSERT_EQ(m_page->getShownThumbList(), m_page->getThumbList(P004::ThumbEyebrow));
    tapThumb(P004::ThumbEyebrow, 2);
    EXPECT_EQ(m_page->getEyebrowKey(), "02");
    EXPECT_EQ(brush->getSpriteFileName(), "04_makeUp/05_eyeBrow/02_brush/brush02.png");
    m_stage->stepSeconds(1.0f);
    paintWith(brush, {{260.0f, 850.0f}, {520.0f, 850.0f}}, false);
    ASSERT_NE(m_page->getFaceModel()->getCurSpriteImage(), nullptr);
    EXPECT_EQ(m_page->getFaceModel()->getCurSpriteImage()->getSpriteFileName(),
              "04_makeUp/05_eyeBrow/05_facial/eyeBrow02.png");
    m_stage->touchUp(engine::Vec2(520.0f, 850.0f));
    m_stage->stepSeconds(0.5f);
}

TEST_F(MakeupPageFixture, TheEyeChooserBoxOpensTheEyeListAndClosesIt)
{
    showMenuPage(1);
    KTSprite* closed = tool(1, "eyeBox_close");
    KTSprite* open = tool(1, "eyeBox_open");
    m_stage->tap(centreOf(closed));
    EXPECT_FALSE(closed->isVisible());
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(m_page->getShownThumbList(), m_page->getThumbList(P004::ThumbEye));
    EXPECT_TRUE(m_page->isScrollThumbVisible());
    m_stage->stepSeconds(1.2f); // the list's first run-down

    tapThumb(P004::ThumbEye, 3);
    EXPECT_EQ(g_flagEye, "03");
    KTSprite* eye = m_page->getFaceModel()->getLayout()->getSubSprite("eye");
    EXPECT_EQ(eye->getSpriteFileName(), "04_makeUp/04_eye/02_facial/003.png");

    m_stage->stepSeconds(1.1f);
    m_stage->tap(centreOf(open));
    EXPECT_TRUE(closed->isVisible());
    EXPECT_FALSE(open->isVisible());
    EXPECT_FALSE(m_page->isScrollThumbVisible());
    EXPECT_EQ(m_page->getShownThumbList(), nullptr);
}

TEST_F(MakeupPageFixture, HairThreeIsWornAtOnceAndKeptForTheDressUpPages)
{
    showMenuPage(8);
    m_stage->tap(centreOf(m_page->getPageSprite(8, "eyeBox_close")));
    ASSERT_EQ(m_page->getShownThumbList(), m_page->getThumbList(P004::ThumbHair));
    m_stage->stepSeconds(1.2f);
    tapThumb(P004::ThumbHair, 3);
    EXPECT_EQ(g_flagHair, "03");
    KTLayerJson* face = m_page->getFaceModel()->getLayout();
    EXPECT_TRUE(face->getSubSprite("hair")->isVisible());
    EXPECT_EQ(face->getSubSprite("hair")->getSpriteFileName(), "04_makeUp/15_hair/01_hair/hair03.png");
    EXPECT_FALSE(face->getSubNode("modelHair")->isVisible());
}

TEST_F(MakeupPageFixture, AfterTheResetTheFaceHasNoMakeupTheFirstEyesAndItsOwnHair)
{
    showMenuPage(6);
    paintWith(tool(6, "blusherBlink_02"), kAcrossTheLips);
    ASSERT_GT(paintedPixels(layer(RenderLipMatte)), 500);
    m_page->doChangeEye("04");
    m_page->doChangeHair("05");

    m_page->resetGame();
    m_stage->stepFrame();
    for (RenderType type : {RenderFoundation, RenderEyeShadow, RenderEyebrow, RenderEyeLiner, RenderMascara,
                            RenderBlusherBlink, RenderLipMatte, RenderPaste})
        EXPECT_EQ(paintedPixels(layer(type)), 0) << type;
    EXPECT_TRUE(g_flagEye.empty());
    EXPECT_TRUE(g_flagHair.empty());
    KTLayerJson* face = m_page->getFaceModel()->getLayout();
    EXPECT_EQ(face->getSubSprite("eye")->getSpriteFileName(), "04_makeUp/04_eye/02_facial/001.png");
    EXPECT_FALSE(face->getSubSprite("hair")->isVisible());
    EXPECT_TRUE(face->getSubNode("modelHair")->isVisible());
    EXPECT_EQ(m_page->getCurrentPage(), 0);
}

TEST_F(MakeupPageFixture, TheMakeupLeavesThePageForTheDressUpFrameAndComesBackOnTheNextVisit)
{
    showMenuPage(6);
    paintWith(tool(6, "blusherBlink_03"), kAcrossTheLips);
    const int lips = paintedPixels(layer(RenderLipMatte));
    ASSERT_GT(lips, 500);
    m_page->doChangeEye("02");
    m_page->doChangeHair("04");
    engine::Ref* lipLayer = g_makeUpVector[6];

    m_stage->tap(centreOf(m_page->getNextButton()));
    m_stage->stepSeconds(6.0f);
    m_page = nullptr; // gone with its scene
    EXPECT_EQ(Loading::s_lastGameNumber, toInt(GameNumber::DressMermaid));

    // What the dress-up frame reads: eight layers of the face rectangle's size, the lip one
    // still painted, and the eye and hair chosen.
    ASSERT_EQ(g_makeUpVector.size(), FaceModel::kMakeupLayerCount);
    for (engine::Ref* entry : g_makeUpVector) {
        auto* texture = dynamic_cast<engine::RenderTexture*>(entry);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getSprite()->getContentSize(), engine::Size(430.0f, 560.0f));
    }
    EXPECT_EQ(g_makeUpVector[6], lipLayer);
    EXPECT_EQ(paintedPixels(dynamic_cast<engine::RenderTexture*>(g_makeUpVector[6])), lips);
    EXPECT_EQ(g_flagEye, "02");
    EXPECT_EQ(g_flagHair, "04");

    // A later visit wears the same face.
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    m_stage->stepFrame();
    EXPECT_EQ(layer(RenderLipMatte), lipLayer);
    EXPECT_EQ(paintedPixels(layer(RenderLipMatte)), lips);
    KTLayerJson* face = m_page->getFaceModel()->getLayout();
    EXPECT_EQ(face->getSubSprite("eye")->getSpriteFileName(), "04_makeUp/04_eye/02_facial/002.png");
    EXPECT_EQ(face->getSubSprite("hair")->getSpriteFileName(), "04_makeUp/15_hair/01_hair/hair04.png");
}

TEST_F(MakeupPageFixture, TheArrowHintRunsOnlyOnTheLastToolPage)
{
    showMenuPage(8);
    ASSERT_NE(m_page->getArrowHint(), nullptr);
    EXPECT_GT(m_page->getArrowHint()->getNumberOfRunningActions(), 0u);
    showMenuPage(7);
    EXPECT_EQ(m_page->getArrowHint()->getNumberOfRunningActions(), 0u);
}

// A phone taller than the design (its screen shows less than the design's width): each tool
// page lies centred in the visible width, so its tools stay where the design puts them.
class TallMakeupPageFixture : public MakeupPageFixture {
protected:
    [[nodiscard]] engine::Size frameSize() const override { return {90.0f, 200.0f}; }
};

TEST_F(TallMakeupPageFixture, TheToolsOfEveryPageKeepTheirDesignPlaces)
{
    ASSERT_LT(engine::Director::getInstance()->getVisibleSize().width, 700.0f);
    for (int page = 0; page < P004::kPageCount; ++page) {
        showMenuPage(page);
        KTLayerJson* layout = m_page->getPageLayout(page);
        KTSprite* cotton = tool(page, "cotton");
        ASSERT_NE(cotton, nullptr) << page;
        ASSERT_EQ(cotton->getParent(), layout) << page;
        const engine::Vec2 world = layout->convertToWorldSpace(cotton->getPosition());
        EXPECT_NEAR(world.x, cotton->getPosition().x, 0.5f) << page;
        EXPECT_NEAR(world.y, cotton->getPosition().y, 0.5f) << page;
    }
    // And a picked tool still paints where its tip goes.
    showMenuPage(7);
    KTSprite* lipstick = tool(7, "lipBlink_02");
    ASSERT_NE(lipstick, nullptr);
    paintWith(lipstick, kAcrossTheLips);
    EXPECT_GT(paintedPixels(layer(RenderLipBlink)), 500);
}

// On that phone the pages, drawn for the design's width, reach into their neighbours' slots:
// a tool of the page next to the one shown stands partly inside the screen. It is not drawn
// there (each slot clips its page) and a touch there does not reach it: the shown page's
// tools alone take it.
TEST_F(TallMakeupPageFixture, TheToolsOfThePagesNotShownAreNotTouched)
{
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    int peeking = 0;
    for (int page = 0; page < P004::kPageCount; ++page) {
        showMenuPage(page);
        for (int other : {page - 1, page + 1}) {
            KTLayerJson* layout = m_page->getPageLayout(other);
            if (!layout) continue;
            for (engine::Node* child : layout->getChildren()) {
                auto* sprite = dynamic_cast<KTSprite*>(child);
                if (!sprite || !sprite->isVisible()) continue;
                const engine::Rect box = sprite->getContentRectInWorld();
                if (!box.intersectsRect(visible)) continue;
                const engine::Rect inside = box.intersection(visible);
                if (inside.size.width < 4.0f || inside.size.height < 4.0f) continue;
                SCOPED_TRACE(std::to_string(page) + ": " + sprite->getName() + " of page " +
                             std::to_string(other));
                ++peeking;
                const engine::Vec2 position = sprite->getPosition();
                m_stage->tap(engine::Vec2(inside.getMidX(), inside.getMidY()));
                m_stage->stepSeconds(0.1f);
                EXPECT_NE(m_page->getCurDrawNode(), sprite);
                if (engine::Ref* held = sprite->getUserObject()) {
                    EXPECT_NE(m_page->getCurDrawNode(), held) << "the tool of a pot was picked";
                }
                EXPECT_TRUE(sprite->isVisible()) << "a box of another page opened";
                EXPECT_EQ(sprite->getPosition(), position);
                EXPECT_EQ(m_page->getCurrentPage(), page);
                m_stage->stepSeconds(1.0f); // the shown page's tool, if touched, settles
            }
        }
    }
    EXPECT_GT(peeking, 0) << "no tool of a neighbouring page reaches into the screen here";
}

// The tablet shows 1024 units of the design's height; with the banner's strip over the top
// (as high as the tablet's banner: its frame's own size), the next and back buttons come down
// to where the side list's top would be. The list stands between the tool menu and the buttons
// there, and its first thumbnail takes its own touch.
class TabletMakeupPageFixture : public MakeupPageFixture {
protected:
    [[nodiscard]] engine::Size frameSize() const override { return {1536.0f, 2048.0f}; }
};

TEST_F(TabletMakeupPageFixture, TheSideListStandsClearOfTheButtonsAndTheMenu)
{
    ASSERT_TRUE(m_page->isAdBarShown()) << "the banner's strip is expected over the top here";
    showMenuPage(1);
    m_stage->tap(centreOf(tool(1, "eyeBrowBox_close")));
    m_stage->stepSeconds(1.2f);
    ASSERT_EQ(m_page->getShownThumbList(), m_page->getThumbList(P004::ThumbEyebrow));
    const engine::Rect side = KTUtils::calculateAABBInWorld(m_page->getThumbLayer());
    for (KTButton* button : {m_page->getNextButton(), m_page->getBackButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(side.intersectsRect(KTUtils::calculateAABBInWorld(button)))
            << button->getName();
    }
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    EXPECT_GE(side.getMinY(), origin.y + ToolMenu::kMenuHeight);

    tapThumb(P004::ThumbEyebrow, 2);
    tapThumb(P004::ThumbEyebrow, 1);
    EXPECT_EQ(m_page->getEyebrowKey(), "01") << "the first thumbnail's touch went elsewhere";
    EXPECT_EQ(m_page->getCurrentPage(), 1);
}

} // namespace makeuptest
