/*
 * Exercises a 3D model node on a small test stage: which points its touch box accepts, the sizes,
 * names and clone taken from the model, how animation plays repeat and end, and how a line buffer
 * grows. The fixture builds a fresh stage and running scene for each test, and a helper places the
 * figure with a click handler that adds to a shared counter. A tap counts as a hit when that
 * counter rises. A derived fixture turns real drawing on through one virtual method, and its tests
 * read back screen pixels at 8 design units per pixel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/3d/Camera.h"
#include "engine/3d/Mesh3D.h"
#include "engine/action/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "framework/effects/DrawNode3D.h"
#include "framework/effects/KTSprite3D.h"
#include "framework/touch/KTBase.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The content pipeline's figure (see tests/engine/3d/ModelTest.cpp), at (384, 600) scaled by
// 4: body x 328..440, y 680..856; the right arm at rest x 440..584, y 808..840, raised (the
// middle of "wave", 1 s) x 424..456, y 824..968.
constexpr const char* kFigure = "3d/figure.gltf";
const Vec2 kPlace(384, 600);
constexpr float kScale = 4.0f;
// Inside the body and so inside the whole touch box, which is 100 x 87 in model units: scaled by 4
// around kPlace it spans x 184..584 and y 600..948.
const Vec2 kOnBody(384, 760);
const Vec2 kOutside(100, 760); // left of the left hand (x 184)

class Sprite3DFixture : public ::testing::Test {
protected:
    // The virtual drawing() is asked here and not in a constructor, so a derived fixture's
    // override decides how the stage is made.
    void SetUp() override
    {
        // The moving touch id is global and outlives a test, so it is set to -1 both before and
        // after, or one test's touch could affect the next.
        KTBase::setGlobalMovingTouchId(-1);
        m_stage = std::make_unique<test::TestStage>(96, 170, drawing());
        m_scene = m_stage->runScene();
    }
    void TearDown() override
    {
        m_stage.reset();
        KTBase::setGlobalMovingTouchId(-1);
    }
    [[nodiscard]] virtual test::TestStage::Drawing drawing() const
    {
        return test::TestStage::Drawing::Off;
    }

    // Returns null when the model can't be created, so callers assert on the result first. The
    // click handler captures the fixture, so clicks on several figures of one test add to the same
    // m_clicks.
    KTSprite3D* addFigure(engine::Camera* camera = nullptr)
    {
        KTSprite3D* figure = KTSprite3D::create(kFigure, camera);
        if (!figure) return nullptr;
        figure->setPosition(kPlace);
        figure->setScale(kScale);
        figure->setOnClick([this](engine::Node*, KTTouchEvent*) { ++m_clicks; });
        m_scene->addChild(figure);
        return figure;
    }
    // Whether a tap at `at` clicks the figure.
    bool clicks(const Vec2& at)
    {
        // Compares against the count before the tap, so clicks from earlier in the test don't
        // matter. The frame is stepped before the counter is read again.
        const int before = m_clicks;
        m_stage->tap(at);
        m_stage->stepFrame();
        return m_clicks > before;
    }

    std::unique_ptr<test::TestStage> m_stage;
    // A plain pointer to the scene that m_stage runs; don't use it after the stage is reset in
    // TearDown.
    engine::Scene* m_scene = nullptr;
    int m_clicks = 0;
};

// ---------------------------------------------------------------------------------------------
using KTSprite3DTouch = Sprite3DFixture;

// The suite name is an alias of the fixture, which lets the touch and animation tests share one
// fixture class but report under separate names.
TEST_F(KTSprite3DTouch, WithoutAnyCameraItIsNeverHit)
{
    KTSprite3D* figure = addFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getKTInstanceType(), KTInstanceType::Sprite3D);
    EXPECT_EQ(KTBase::nodeKTInstanceType(figure), KTInstanceType::Sprite3D);
    EXPECT_EQ(figure->getCamera3d(), nullptr);
    // With no camera on the node or on the scene, even a point in the middle of the body misses.
    EXPECT_FALSE(clicks(kOnBody));
    EXPECT_FALSE(clicks(kOutside));
}

TEST_F(KTSprite3DTouch, TheSceneCameraOrItsOwnCameraCarriesTheTouch)
{
    const engine::Size design = engine::Director::getInstance()->getWinSize();
    KTSprite3D* figure = addFigure();
    ASSERT_NE(figure, nullptr);
    m_scene->setDefaultCamera(engine::Camera::createDefault(design));
    EXPECT_TRUE(clicks(kOnBody));
    EXPECT_FALSE(clicks(kOutside));
    // Moved left (box x -200..200), the box goes with the node.
    figure->setPosition(Vec2(0, 600));
    // kOnBody (x 384) now lies right of the box and kOutside (x 100) within it, so both answers
    // swap.
    EXPECT_FALSE(clicks(kOnBody));
    EXPECT_TRUE(clicks(kOutside));

    // The same point hit a moment ago, so a miss here can come only from the missing camera. The
    // node's own camera then brings the hit back while the scene still has none.
    m_scene->setDefaultCamera(nullptr);
    EXPECT_FALSE(clicks(kOutside));
    figure->setCamera3d(engine::Camera::createDefault(design));
    EXPECT_TRUE(clicks(kOutside));
    // Passing in the camera already held must not lose it; a setter that released the old one
    // before retaining the new one could free it here.
    figure->setCamera3d(figure->getCamera3d()); // the same: kept
    EXPECT_NE(figure->getCamera3d(), nullptr);
}

// The touch box normally comes from the visible meshes. A customised box replaces it until it is
// cancelled, and after that the mesh box counts again.
TEST_F(KTSprite3DTouch, ACustomisedBoxIsUsedEvenWithTheMeshesHiddenUntilCancelled)
{
    KTSprite3D* figure =
        addFigure(engine::Camera::createDefault(engine::Director::getInstance()->getWinSize()));
    ASSERT_NE(figure, nullptr);
    ASSERT_EQ(figure->getMeshCount(), 1u);
    // The model has a single mesh, so hiding it leaves nothing to build a box from.
    figure->getMeshByIndex(0)->setVisible(false);
    EXPECT_TRUE(figure->getTouchAABB().isEmpty());
    EXPECT_FALSE(clicks(kOnBody));

    // A box only round the left of the figure, in its own space (x -50..-30).
    figure->setCustomizeTouchAABB(engine::AABB(Vec3{-50, 0, -10}, Vec3{-30, 100, 10}));
    EXPECT_TRUE(figure->isCustomizeTouchAABBEnabled());
    EXPECT_FALSE(clicks(kOnBody));
    // The custom box is given in the node's space and follows its scale: x -50..-30 becomes
    // 184..264 in the design. The tap at 384 - 40 * 4 = 224 is inside, while kOnBody at x 384 is
    // not.
    EXPECT_TRUE(clicks(Vec2(kPlace.x - 40 * kScale, 760)));

    figure->cancelCustomizeTouchAABB();
    EXPECT_FALSE(clicks(Vec2(kPlace.x - 40 * kScale, 760))); // hidden meshes: no box
    figure->getMeshByIndex(0)->setVisible(true);
    EXPECT_TRUE(clicks(kOnBody));
    // The touch box is in the node's own space, so its right edge is 50 and not the scaled 200.
    EXPECT_NEAR(figure->getTouchAABB().max.x, 50.0f, 0.01f);
}

TEST_F(KTSprite3DTouch, RectanglesAndCloneFollowTheBoundingBox)
{
    KTSprite3D* figure = addFigure();
    ASSERT_NE(figure, nullptr);
    // Created at scale 1: 100 x 87.
    EXPECT_NEAR(figure->getContentSize().width, 100.0f, 0.01f);
    EXPECT_NEAR(figure->getContentSize().height, 87.0f, 0.01f);
    // The content size ignores the scale, and this one includes it: 100 * 4 = 400.
    EXPECT_NEAR(figure->getContentScaleSize().width, 400.0f, 0.05f);
    const engine::Rect world = figure->getContentRectInWorld();
    // The box is centred on the node in x and stands on it in y, so the world rectangle starts at
    // x 184, y 600 and ends at y 948.
    EXPECT_NEAR(world.getMinX(), 384.0f - 200.0f, 0.05f);
    EXPECT_NEAR(world.getMinY(), 600.0f, 0.05f);
    EXPECT_NEAR(world.getMaxY(), 600.0f + 87.0f * 4, 0.05f);
    const engine::Rect node = figure->getContentRectInNode();
    EXPECT_NEAR(node.getMinX(), -50.0f, 0.01f);
    EXPECT_NEAR(node.size.height, 87.0f, 0.01f);
    EXPECT_EQ(figure->getModelFileName(), kFigure);
    EXPECT_EQ(figure->getModelTextureFileName(), "");

    figure->setOpacity(100);
    figure->setUserString("wave:hello");
    // The cast proves that the clone is again a KTSprite3D and not a plain node.
    auto* copy = dynamic_cast<KTSprite3D*>(figure->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getModelFileName(), kFigure);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getUserString(), "wave:hello");
    // The source has no camera of its own here, so this shows only that cloning doesn't invent
    // one.
    EXPECT_EQ(copy->getCamera3d(), nullptr);
    // A missing model gives null, unlike a missing picture below, which still gives a node.
    EXPECT_EQ(KTSprite3D::create("3d/none.gltf", nullptr), nullptr);

    // With a picture of its own, kept by the clone too.
    KTSprite3D* pictured = KTSprite3D::create(kFigure, "debug/effects_picture.png", nullptr);
    ASSERT_NE(pictured, nullptr);
    EXPECT_EQ(pictured->getModelTextureFileName(), "debug/effects_picture.png");
    EXPECT_NE(pictured->getMeshByIndex(0)->getTexture(), nullptr);
    auto* pictureCopy = dynamic_cast<KTSprite3D*>(pictured->clone(false, false));
    ASSERT_NE(pictureCopy, nullptr);
    EXPECT_EQ(pictureCopy->getModelTextureFileName(), "debug/effects_picture.png");
    // A missing picture leaves the model's own look and no name.
    KTSprite3D* unpictured = KTSprite3D::create(kFigure, "debug/none.png", nullptr);
    ASSERT_NE(unpictured, nullptr);
    EXPECT_EQ(unpictured->getModelTextureFileName(), "");
}

// ---------------------------------------------------------------------------------------------
using KTSprite3DAnimation = Sprite3DFixture;

TEST_F(KTSprite3DAnimation, RepeatCountZeroLoopsAndTwoPlaysTwice)
{
    KTSprite3D* looping = addFigure();
    KTSprite3D* twice = addFigure();
    ASSERT_TRUE(looping && twice);
    ASSERT_NE(looping->playAnimation(0.0f, 2.0f, 0, true), nullptr);
    // This move would last 100 s, so if the next play didn't stop it, the count below would be 2.
    twice->runAction(engine::MoveBy::create(100.0f, Vec2(1, 0)));
    ASSERT_NE(twice->playAnimation("", "wave", 0.0f, 2.0f, 2, true), nullptr);
    EXPECT_EQ(twice->getNumberOfRunningActions(), 1u); // the move was stopped
    // A zero-length frame lets the new actions begin, so the seconds stepped afterwards count from
    // the start of the animation.
    m_stage->stepFrame(0.0f);

    m_stage->stepSeconds(3.0f); // second round, at 1 s: the arm up
    EXPECT_EQ(twice->getNumberOfRunningActions(), 1u);
    // The raised arm reaches x 456 in the design, which is (456 - 384) / 4 = 18 in the node's
    // space; the resting arm reaches 50.
    EXPECT_LT(twice->getAABB().max.x, 20.0f);
    // 3.0 + 1.2 = 4.2 s, just past two rounds of 2 s.
    m_stage->stepSeconds(1.2f); // past the end of the second round
    EXPECT_EQ(twice->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(twice->getAABB().max.x, 50.0f, 0.01f); // at rest again

    m_stage->stepSeconds(20.0f);
    // About 24 s have gone by, twelve rounds of 2 s, and the play with repeat count 0 is still
    // running.
    EXPECT_EQ(looping->getNumberOfRunningActions(), 1u);
}

TEST_F(KTSprite3DAnimation, UnknownAnimationsAndFilesPlayNothing)
{
    KTSprite3D* figure = addFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->playAnimation("", "run", 0.0f, 1.0f, 1, false), nullptr);
    EXPECT_EQ(figure->playAnimation("3d/none.gltf", "", 0.0f, 1.0f, 1, false), nullptr);
    // The start of 5 s lies beyond the 2 s of "wave", so nothing plays, though file and name are
    // both good.
    EXPECT_EQ(figure->playAnimation(kFigure, "wave", 5.0f, 1.0f, 1, false), nullptr);
    EXPECT_NE(figure->playAnimation(kFigure, "wave", 0.5f, 0.0f, 1, false), nullptr);
    // Only the last call started an action; the three that returned null left nothing behind on
    // the node.
    EXPECT_EQ(figure->getNumberOfRunningActions(), 1u);
}

// ---------------------------------------------------------------------------------------------
TEST(DrawNode3DBuffer, ThreeHundredLinesGrowTheBufferFrom512To1024Once)
{
    test::TestStage stage(64, 64);
    DrawNode3D* lines = DrawNode3D::create();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->getCapacity(), 512);
    // The set keeps each distinct capacity seen, so an extra growth step on the way would show up
    // as a third value.
    std::set<int> capacities{lines->getCapacity()};
    // A line takes two vertices, so 256 lines fill the 512 places and the 257th makes the buffer
    // double. All 600 vertices then fit in 1024.
    for (int i = 0; i < 300; ++i) {
        lines->drawLine(Vec3{0, 0, 0}, Vec3{float(i), 1, 0}, engine::Color4F(1, 0, 0, 1));
        capacities.insert(lines->getCapacity());
    }
    EXPECT_EQ(capacities, (std::set<int>{512, 1024}));
    EXPECT_EQ(lines->getVertexCount(), 600);
    EXPECT_EQ(lines->getVertices()[599].color, engine::Color4B(255, 0, 0, 255));

    engine::AABB box(Vec3{0, 0, 0}, Vec3{1, 1, 1});
    Vec3 corners[8];
    box.getCorners(corners);
    lines->clear();
    lines->drawCube(corners, engine::Color4F(0, 1, 0, 1));
    EXPECT_EQ(lines->getVertexCount(), 24); // twelve edges
    // Clearing drops the vertices but keeps the grown buffer.
    EXPECT_EQ(lines->getCapacity(), 1024);
}

// ---------------------------------------------------------------------------------------------
class KTSprite3DDrawing : public Sprite3DFixture {
protected:
    [[nodiscard]] test::TestStage::Drawing drawing() const override
    {
        return test::TestStage::Drawing::On;
    }
    // The screen pixel under a design point.
    engine::Color4B pixelAt(const Vec2& design)
    {
        engine::Image* screen = m_stage->captureScreen();
        if (!screen) return engine::Color4B(1, 2, 3, 4);
        const int x = static_cast<int>(design.x / 8.0f);
        // Design y grows upwards while the picture's rows run from the top, so the row is flipped.
        // For (530, 824) the column is 530 / 8 = 66 and the row from the bottom is 822.5 / 8 =
        // 102, which is row 67 of a 170 high picture.
        const int y = screen->getHeight() - 1 - static_cast<int>((design.y - 1.5f) / 8.0f);
        // Four bytes a pixel; the row product is widened to size_t before it is used as an offset.
        const uint8_t* p =
            screen->getData() + (static_cast<size_t>(y) * screen->getWidth() + x) * 4;
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }
    static bool isArmRed(const engine::Color4B& c) { return c.r > 150 && c.g < 100 && c.b < 100; }
    static bool isBackground(const engine::Color4B& c) { return c.r < 30 && c.g < 30 && c.b < 30; }
};

// At 0 s the right arm points right, at 1 s (the middle of "wave") straight up.
TEST_F(KTSprite3DDrawing, TheAnimatedModelIsDrawnAtTwoPosesAtTwoTimes)
{
    KTSprite3D* figure = addFigure();
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->playAnimation(0.0f, 2.0f, 0, true), nullptr);
    m_stage->stepFrame(0.0f);
    // Each point lies in the arm's box of one pose and outside both the body and the other pose's
    // arm, so the two checks together tell the poses apart.
    const Vec2 armRight(530, 824);
    const Vec2 armUp(440, 930);
    EXPECT_TRUE(isArmRed(pixelAt(armRight)));
    EXPECT_TRUE(isBackground(pixelAt(armUp)));
    EXPECT_FALSE(isBackground(pixelAt(Vec2(384, 760)))); // the body

    m_stage->stepSeconds(1.0f);
    EXPECT_TRUE(isBackground(pixelAt(armRight)));
    EXPECT_TRUE(isArmRed(pixelAt(armUp)));

    // The same through the scene's default camera, which sees the page plane as the 2D view.
    m_scene->setDefaultCamera(
        engine::Camera::createDefault(engine::Director::getInstance()->getWinSize()));
    // The animation is now at 2 s, the end of a round. The points are the same as before the
    // camera was set, so the camera must not shift or resize the figure.
    m_stage->stepSeconds(1.0f); // back at rest
    EXPECT_TRUE(isArmRed(pixelAt(armRight)));
    EXPECT_TRUE(isBackground(pixelAt(armUp)));
}

TEST_F(KTSprite3DDrawing, DebugDrawingOutlinesTheTouchBoxInGreen)
{
    KTSprite3D* figure = addFigure();
    ASSERT_NE(figure, nullptr);
    // True if some pixel in the given columns of one row, counted from the bottom, is clearly
    // green. A span of columns is searched because a thin line may land a pixel or so beside its
    // computed place.
    auto greenInColumns = [this](int from, int to, int row) {
        engine::Image* screen = m_stage->captureScreen();
        if (!screen) return false;
        for (int x = from; x <= to; ++x) {
            const uint8_t* p =
                screen->getData() +
                (static_cast<size_t>(screen->getHeight() - 1 - row) * screen->getWidth() + x) * 4;
            if (p[1] > 150 && p[0] < 80 && p[2] < 80) return true;
        }
        return false;
    };
    // The box's left edge at x 184 (column 23), from y 600 to 948 (rows 75 to 118).
    m_stage->stepFrame();
    // Row 95 is about half way up the box, so it meets the upright left edge away from the
    // corners. The first look, without debug drawing, shows that the figure itself has no green
    // there.
    EXPECT_FALSE(greenInColumns(20, 26, 95));
    figure->setDebugDrawEnabled(true);
    ASSERT_NE(figure->getDebugDrawNode(), nullptr);
    EXPECT_EQ(figure->getDebugDrawNode()->getParent(), figure);
    m_stage->stepFrame();
    EXPECT_EQ(figure->getDebugDrawNode()->getVertexCount(), 24);
    EXPECT_TRUE(greenInColumns(20, 26, 95));

    // A new GL context after the app comes back: the buffer is made and filled again.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        DrawNode3D::kEventComeToForeground);
    m_stage->stepFrame();
    EXPECT_TRUE(greenInColumns(20, 26, 95));

    figure->setDebugDrawEnabled(false);
    EXPECT_EQ(figure->getDebugDrawNode(), nullptr);
    // The outline node was the figure's only child, so switching off must take it out of the tree
    // and not merely hide it.
    EXPECT_EQ(figure->getChildrenCount(), 0u);
    m_stage->stepFrame();
    EXPECT_FALSE(greenInColumns(20, 26, 95));
}

} // namespace
