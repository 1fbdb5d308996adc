/*
 * Checks how KTSprite and KTSpriteImageView pick, load, drop and swap their pictures. The loading
 * fixture writes small coloured pictures, and the tests then compare the name of the picture
 * shown, the loaded flag, the size and the reference count. Background loads run in two steps: the
 * call starts one, and finishBackgroundLoads delivers its answer, so a test can remove or change
 * the sprite in between. The last fixture turns drawing on and reads screen pixels, because draw
 * order cannot be seen from names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTSpriteImageView.h"
#include "tests/framework/touch/PictureFixture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Vec2;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// The button pictures are 20 x 10 and other.png is 6 x 6, so a swap between them shows in the
// content size as well as in the name. The tests rely on missing/nothing.png never being written
// here.
class KTSpriteLoading : public touchtest::PictureFixture {
protected:
    void SetUp() override
    {
        PictureFixture::SetUp();
        writePicture("button/play.png", kRed, 20, 10);
        writePicture("button/play_selected.png", kGreen, 20, 10);
        writePicture("other.png", kBlue, 6, 6);
    }

    // A sprite waiting for `file`, with a look that loading must keep.
    KTSprite* lazySprite(const std::string& file)
    {
        // A null result is reported with EXPECT_NE because ASSERT_NE returns without a value,
        // which does not compile in a function that returns a pointer.
        KTSprite* sprite = KTSprite::spriteWithoutLoad(file);
        EXPECT_NE(sprite, nullptr);
        // The two anchor axes and the three colour channels all differ, so a swapped value fails
        // the comparison just as a reset one does.
        sprite->setAnchorPoint(Vec2(0.25f, 0.75f));
        sprite->setColor(Color3B(10, 20, 30));
        sprite->setOpacity(77);
        sprite->setFlippedX(true);
        sprite->setFlippedY(true);
        return sprite;
    }

    // These values must match the ones set in lazySprite; change both together. Content size is
    // left out because it follows the picture.
    static void expectKeptLook(const KTSprite* sprite)
    {
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));
        EXPECT_EQ(sprite->getColor(), Color3B(10, 20, 30));
        EXPECT_EQ(sprite->getOpacity(), 77);
        EXPECT_TRUE(sprite->isFlippedX());
        EXPECT_TRUE(sprite->isFlippedY());
    }
};

TEST_F(KTSpriteLoading, LazySpriteShowsPlaceholderUntilLoaded)
{
    struct Case {
        const char* file;
        const char* shownAfterLoad;
        engine::Size sizeAfterLoad;
    };
    // The last column is the picture's own size: 20 x 10 for the button, 4 x 4 for the placeholder
    // that stays when nothing is found.
    const std::vector<Case> cases = {
        {"button/play.png", "button/play.png", {20, 10}},
        // A missing picture leaves the placeholder in its place.
        {"missing/nothing.png", "base/none.png", {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KTSprite* sprite = lazySprite(c.file);
        EXPECT_EQ(shownPicture(sprite), "base/none.png");
        EXPECT_FALSE(sprite->isSpriteLoaded());
        EXPECT_EQ(sprite->getSpriteFileName(), c.file);

        sprite->loadSpriteTexture(false);
        EXPECT_EQ(shownPicture(sprite), c.shownAfterLoad);
        EXPECT_EQ(sprite->getContentSize(), c.sizeAfterLoad);
        // The flag is true in the missing case too: it tells that a load was carried out, not that
        // a picture was found.
        EXPECT_TRUE(sprite->isSpriteLoaded());
        expectKeptLook(sprite);

        // Unloading brings back the placeholder and clears the flag, so the sprite is again as it
        // was before loading.
        sprite->unloadSpriteTexture();
        EXPECT_EQ(shownPicture(sprite), "base/none.png");
        EXPECT_FALSE(sprite->isSpriteLoaded());
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));
    }
}

TEST_F(KTSpriteLoading, CreationFromAMissingFileFails)
{
    // Unlike a lazy sprite, which accepts a missing file and shows the placeholder, a sprite
    // created with its picture gives null when the file is not there.
    EXPECT_EQ(KTSprite::create("missing/nothing.png", true), nullptr);
    EXPECT_EQ(KTSpriteImageView::create("missing/nothing.png"), nullptr);
    KTSprite* sprite = KTSprite::create("button/play.png", true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), "button/play.png");
}

TEST_F(KTSpriteLoading, BackgroundLoadShowsPictureWhenItArrives)
{
    KTSprite* sprite = lazySprite("button/play.png");
    m_scene->addChild(sprite);
    stage().stepFrame(); // the creation's autorelease is settled
    // The baseline is taken after the frame step. Taken earlier, it would still include the pool's
    // pending release, and the later comparisons would be off by one.
    const unsigned references = sprite->getReferenceCount();
    sprite->loadSpriteTexture(true);
    EXPECT_TRUE(sprite->isSpriteLoaded()); // already while the picture is on its way
    // The running load holds one reference of its own, which keeps the sprite alive until the
    // answer comes. It must be given back then, or the sprite would leak.
    EXPECT_EQ(sprite->getReferenceCount(), references + 1);
    EXPECT_EQ(shownPicture(sprite), "base/none.png");

    finishBackgroundLoads();
    EXPECT_EQ(shownPicture(sprite), "button/play.png");
    EXPECT_EQ(sprite->getReferenceCount(), references);
    expectKeptLook(sprite);
}

TEST_F(KTSpriteLoading, FailedBackgroundLoadKeepsPlaceholderAndLoadedFlag)
{
    KTSprite* sprite = lazySprite("missing/nothing.png");
    m_scene->addChild(sprite);
    stage().stepFrame(); // the creation's autorelease is settled
    const unsigned references = sprite->getReferenceCount();
    sprite->loadSpriteTexture(true);
    finishBackgroundLoads();
    // A failed answer has to clean up like a good one: the extra reference is returned, while the
    // placeholder and the flag stay as they were.
    EXPECT_EQ(shownPicture(sprite), "base/none.png");
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getReferenceCount(), references);
}

// The sprite is gone from the tree (and would be freed) before its picture arrives.
TEST_F(KTSpriteLoading, LateTextureForRemovedSpriteIsSafe)
{
    KTSprite* sprite = lazySprite("button/play.png");
    m_scene->addChild(sprite);
    // The load has to start before the sprite leaves the scene, since its reference is what keeps
    // the pointer valid once the parent and the pool have let go.
    sprite->loadSpriteTexture(true);
    sprite->removeFromParent();
    engine::AutoreleasePool::getInstance()->clear();
    // Only the load's reference holds it now; the answer frees it (ASan checks the rest).
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    // The sprite is freed in this call, so the pointer must not be used from here on. The extra
    // frames give any leftover work on it a chance to run.
    finishBackgroundLoads();
    stage().stepFrames(2);
}

// A picture change after a background load started wins over the late texture.
TEST_F(KTSpriteLoading, LateTextureDoesNotOverrideALaterChange)
{
    struct Case {
        const char* name;
        void (*change)(KTSprite*);
        const char* shown;
        bool loaded;
    };
    // In both cases the late button/play.png must be ignored: after an unload the placeholder
    // stays, and after a second, immediate load other.png stays.
    const std::vector<Case> cases = {
        {"unloaded meanwhile", [](KTSprite* s) { s->unloadSpriteTexture(); }, "base/none.png",
         false},
        {"another picture loaded meanwhile",
         [](KTSprite* s) { s->loadSpriteTexture("other.png", false, true); }, "other.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTSprite* sprite = lazySprite("button/play.png");
        m_scene->addChild(sprite);
        stage().stepFrame();
        const unsigned references = sprite->getReferenceCount();
        sprite->loadSpriteTexture(true);
        // The change must fall between the start of the load and its answer; in any other place
        // the case would not test a late texture.
        c.change(sprite);
        finishBackgroundLoads();
        EXPECT_EQ(shownPicture(sprite), c.shown);
        EXPECT_EQ(sprite->isSpriteLoaded(), c.loaded);
        // An ignored answer still has to return the load's reference.
        EXPECT_EQ(sprite->getReferenceCount(), references);
        sprite->removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------
class KTSpriteSuffix : public KTSpriteLoading {};

// With a zero anchor the 20 x 10 picture covers x 300 to 320 and y 500 to 510, so kInside is its
// centre.
const Vec2 kSpriteAt(300.0f, 500.0f);
const Vec2 kInside(310.0f, 505.0f);

TEST_F(KTSpriteSuffix, PressPictureWhileHeld)
{
    struct Case {
        const char* name;
        void (*setUp)(KTSprite*);
        const char* pressed;
    };
    const std::vector<Case> cases = {
        {"suffix and text",
         [](KTSprite* s) {
             // A suffix built at run time: the sprite must not keep the caller's pointer.
             std::string suffix = "_";
             std::string text = "selected";
             // Suffix and text go in front of the extension: button/play.png with "_" and
             // "selected" becomes button/play_selected.png. Both strings die when this function
             // returns, before the touch uses them.
             s->setSelectedSpriteSuffix(suffix.c_str(), text.c_str(), false);
         },
         "button/play_selected.png"},
        {"whole file name",
         [](KTSprite* s) {
             s->setSelectedFileName("other.png");
             s->setNormalFileName("button/play.png");
         },
         "other.png"},
        // The picture shown stays when the pressed one does not load.
        {"suffix whose picture is missing",
         [](KTSprite* s) { s->setSelectedSpriteSuffix("_", "gone", false); }, "button/play.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTSprite* sprite = KTSprite::create("button/play.png", true);
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(kSpriteAt);
        // The handler is empty because only the pictures are checked here, not the click.
        sprite->setOnClick([](engine::Node*, KTTouchEvent*) {});
        c.setUp(sprite);
        m_scene->addChild(sprite);

        stage().touchDown(kInside);
        EXPECT_EQ(shownPicture(sprite), c.pressed);
        stage().touchUp(kInside);
        // Release must restore the normal picture and its file name in each case, including the
        // one where pressing changed nothing.
        EXPECT_EQ(shownPicture(sprite), "button/play.png");
        EXPECT_EQ(sprite->getSpriteFileName(), "button/play.png");
        sprite->removeFromParent();
    }
}

TEST_F(KTSpriteSuffix, NullSuffixArgumentsChangeNothing)
{
    KTSprite* sprite = KTSprite::create("button/play.png", true);
    ASSERT_NE(sprite, nullptr);
    // The calls run in a row on one sprite, and the single check at the end expects the first
    // picture still to be there.
    sprite->loadSpriteTextureAddSuffix(nullptr, "selected", false);
    sprite->loadSpriteTextureAddSuffix("_", nullptr, false);
    sprite->loadSpriteTextureRemoveSuffix(nullptr, false);
    sprite->loadSpriteTextureAddSuffix("|", nullptr, false);
    sprite->loadSpriteTextureRemoveSuffix("|", false); // no normal file name set
    EXPECT_EQ(shownPicture(sprite), "button/play.png");
}

TEST_F(KTSpriteSuffix, DisabledLookFollowsEnabled)
{
    // The disabled picture must exist before setEnabled(false, false) looks for it; SetUp does not
    // write it. The sprite is never added to the scene, so the change of look does not depend on
    // being in the tree.
    writePicture("button/play_off.png", kBlue, 20, 10);
    KTSprite* sprite = KTSprite::create("button/play.png", true);
    ASSERT_NE(sprite, nullptr);
    sprite->setDisabledSpriteSuffix("_", "off");
    sprite->setEnabled(false, false);
    EXPECT_EQ(shownPicture(sprite), "button/play_off.png");
    sprite->setEnabled(true, false);
    EXPECT_EQ(shownPicture(sprite), "button/play.png");
}

// ---------------------------------------------------------------------------------------
class KTSpriteImageViewSize : public KTSpriteLoading {};

TEST_F(KTSpriteImageViewSize, KeptContentSizeSurvivesPictureChanges)
{
    struct Case {
        const char* name;
        bool keep;
        engine::Size afterChange;
    };
    const std::vector<Case> cases = {
        {"kept", true, {80, 20}},
        {"not kept: each picture its own size", false, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTSpriteImageView* view = KTSpriteImageView::create("button/play.png");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getContentSize(), engine::Size(20, 10));
        // The view starts at the picture's 20 x 10 and is then set to 80 x 20. Loading the 6 x 6
        // picture must leave that size alone when it is kept, and replace it with 6 x 6 when not.
        view->keepContentSize(c.keep);
        view->setContentSize(engine::Size(80, 20));
        view->loadSpriteTexture("other.png", false, true);
        EXPECT_EQ(view->getContentSize(), c.afterChange);
        // The picture fills the node whatever its own size.
        engine::Scale9Sprite* nine = view->getScale9Sprite();
        ASSERT_NE(nine, nullptr);
        // The inner sprite is stretched from 6 x 6 to the view's size. Kept, the scales are 80 / 6
        // and 20 / 6, about 13.33 and 3.33; not kept, both are 1.
        EXPECT_FLOAT_EQ(nine->getScaleX() * 6.0f, c.afterChange.width);
        EXPECT_FLOAT_EQ(nine->getScaleY() * 6.0f, c.afterChange.height);
    }
}

// ---------------------------------------------------------------------------------------
// Pixels: a 96 x 170 screen shows the design area at 1/8.
class KTSpriteDrawing : public touchtest::PictureFixture {
protected:
    [[nodiscard]] int stageWidth() const override { return 96; }
    [[nodiscard]] int stageHeight() const override { return 170; }
    [[nodiscard]] test::TestStage::Drawing drawing() const override
    {
        return test::TestStage::Drawing::On;
    }

    // The screen pixel (x from the left, y from the top), RGB.
    Color3B pixel(int x, int y)
    {
        engine::Image* screen = stage().captureScreen();
        // This colour matches none of the expected ones, so a failed capture shows up as a failed
        // comparison.
        if (!screen) return Color3B(1, 2, 3);
        // Rows are stored from the top with four bytes per pixel. At a width of 96, pixel (5, 150)
        // starts at byte (150 * 96 + 5) * 4 = 57620. The caller must keep x and y inside the
        // screen.
        const uint8_t* p =
            screen->getData() +
            (static_cast<size_t>(y) * screen->getWidth() + static_cast<size_t>(x)) * 4;
        return Color3B(p[0], p[1], p[2]);
    }
};

TEST_F(KTSpriteDrawing, ProtectedNodeDrawsBetweenPictureAndChildren)
{
    writePicture("red.png", kRed, 8, 8);
    KTSprite* sprite = KTSprite::create("red.png", true);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(40.0f); // one picture pixel: 40 design units, 5 screen pixels
    // In the sprite's space: white under everything, green over the left half, blue over
    // the left quarter.
    sprite->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255), 8, 8), -1);
    // The protected node's content must cover the red picture but stay under the blue child at
    // order 1. The white layer at order -1 would show wherever the picture failed to cover it.
    sprite->getProtectedNode()->addChild(engine::LayerColor::create(kGreen, 4, 8));
    sprite->addChild(engine::LayerColor::create(kBlue, 2, 8), 1);
    m_scene->addChild(sprite);
    stage().stepFrame();

    struct Probe {
        int x;
        Color3B color;
    };
    const int row = 150; // 20 screen pixels above the bottom
    // The sprite is 8 * 5 = 40 screen pixels wide from the left edge. Blue covers x 0 to 10, green
    // shows from 10 to 20, red from 20 to 40, and x = 60 lies outside on the black background.
    for (const Probe& p : std::vector<Probe>{{5, Color3B(0, 0, 255)},
                                             {15, Color3B(0, 255, 0)},
                                             {30, Color3B(255, 0, 0)},
                                             {60, Color3B(0, 0, 0)}}) {
        EXPECT_EQ(pixel(p.x, row), p.color) << p.x;
    }
}

} // namespace
