// The dress-up frame's parts that stand alone: the thumbnail strips read from numbered
// pictures, the made-up face laid over a sprite, and the item numbers of the outfit record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "game/dressup/DressupFrame.h"
#include "game/dressup/FaceOverlay.h"
#include "game/dressup/Outfit.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TemporaryContentRoot.h"
#include "tests/support/TestStage.h"

namespace {

// Runs the strip builder and the face overlay on a started game stage, and checks the outfit
// number helpers without one. The fixture's tests prepare the input themselves, as numbered
// pictures in a temporary content root or as layers in the global makeup vector, then inspect the
// nodes and cached textures that come out. The makeup vector and the eye number are globals the
// overlay reads, so TearDown empties them and the next test starts from nothing.
class DressupFrameParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(96, 170);
        // A skip here leaves out the test body, but TearDown still runs, so its steps must cope
        // with a test that prepared nothing.
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
    }
    void TearDown() override
    {
        // The layers are render textures, so they are released while the game is still up.
        clearMakeup();
        m_content.remove();
        m_game.stop();
    }
    static void clearMakeup()
    {
        // Gives back the one reference per layer that the test took with retain; clearing the
        // vector alone would not do so.
        for (engine::Ref* layer : g_makeUpVector)
            layer->release();
        g_makeUpVector.clear();
        g_flagEye.clear();
    }
    void writeThumbs(const std::string& prefix, const std::vector<int>& numbers)
    {
        // A failed write is recorded and ends this helper only; the calling test carries on.
        for (int n : numbers)
            ASSERT_TRUE(m_content.writePicture(KTUtils::createFileName(prefix.c_str(), n, 2, ".png"), 8, 10,
                                               engine::Color4B(200, 80, 80, 255)));
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    test::TemporaryContentRoot m_content;
};

// A folder of 12 thumbnails gives 12 items; a gap ends the list there, and a list whose
// first picture is missing is empty, yet can be shown and paged without harm.
TEST_F(DressupFrameParts, AStripEndsAtTheFirstMissingThumbnail)
{
    ASSERT_TRUE(m_content.install("dressup"));
    std::vector<int> twelve;
    for (int n = 1; n <= 12; ++n)
        twelve.push_back(n);
    writeThumbs("tiaraThumb/0", twelve);
    // Number 4 is missing, so the strip stops after 3 items although pictures 5 and 6 exist.
    std::vector<int> gap = {1, 2, 3, 5, 6};
    writeThumbs("gap/", gap);
    writeThumbs("late/", {2, 3});

    struct Case {
        const char* prefix;
        int items;
    };
    engine::Scene* scene = engine::Scene::create();
    m_stage->runScene(scene);
    for (const Case& c : {Case{"tiaraThumb/0", 12}, Case{"gap/", 3}, Case{"late/", 0}, Case{"none/", 0}}) {
        SCOPED_TRACE(c.prefix);
        KTHScrollLayer* strip = DressupFrame::createThumbStrip(c.prefix, "tiara", 768.0f);
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(strip->getItemCount(), c.items);
        // Items count from 0 but pictures from 1, so item 0 carries the name made from number 1,
        // without the prefix.
        for (int i = 0; i < c.items; ++i) {
            engine::Node* thumb = strip->getItem(i)->getContentNode();
            EXPECT_EQ(thumb->getName(), KTUtils::createFileName("", i + 1, 2, ""));
            EXPECT_EQ(dynamic_cast<KTSprite*>(thumb)->getUserString(), "tiara");
        }
        scene->addChild(strip);
        m_stage->stepFrame();
        // Paging to the end and back must leave the strip at its first page position, for the
        // empty strips too.
        strip->showLast(false, false);
        strip->showPage(0, false, false);
        m_stage->stepFrame();
        EXPECT_FLOAT_EQ(strip->getPositionX(), strip->getFirstPagePosition().x);
    }
}

// The painted layers 1 to 7 become pictures cached under fixed keys (the foundation is left
// out), each drawn at its own depth; the chosen eyes come between face and lash lines.
TEST_F(DressupFrameParts, TheFaceOverlayCarriesTheMakeupLayersAndTheChosenEyes)
{
    // Eight layers are needed to fill indices 0 to 7; index 0 is the foundation, which the overlay
    // passes over.
    for (int i = 0; i < 8; ++i) {
        engine::RenderTexture* layer = engine::RenderTexture::create(43, 56);
        ASSERT_NE(layer, nullptr);
        layer->retain();
        g_makeUpVector.push_back(layer);
    }
    g_flagEye = "04";
    engine::Node* target = engine::Node::create();
    ASSERT_NE(target, nullptr);
    const engine::Vec2 offset(5.0f, 7.0f);
    // The 7 counts makeup layers 1 to 7, the 5 the remaining parts, among them the face, eyes and
    // closed eyes looked up below.
    EXPECT_EQ(FaceOverlay::addTo(target, offset), 7 + 5);

    // Entry i - 1 belongs to layer i: layer 4 is expected at depth 8, just under the closed eyes
    // at 9, and layer 1 at depth 1, behind the face at 2.
    const int depth[] = {1, 5, 5, 8, 2, 5, 3};
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        engine::Node* layer = target->getChildByName("makeup" + std::to_string(i));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), depth[i - 1]);
        EXPECT_FLOAT_EQ(layer->getScale(), FaceOverlay::kScale);
        // The offset is added to the fixed place: 277.5 + 5 and 820 + 7 give (282.5, 827).
        EXPECT_EQ(layer->getPosition(), engine::Vec2(277.5f, 820.0f) + offset);
        EXPECT_NE(cache->getTextureForKey("makeupRenderTexture" + std::to_string(i)), nullptr);
    }
    EXPECT_EQ(target->getChildByName("makeup0"), nullptr);
    auto* eyes = dynamic_cast<KTSprite*>(target->getChildByName(FaceOverlay::kEyeName));
    ASSERT_NE(eyes, nullptr);
    // The eye number "04" set above selects picture "004.png".
    EXPECT_EQ(eyes->getSpriteFileName(), "04_makeUp/04_eye/02_facial/004.png");
    EXPECT_EQ(eyes->getLocalZOrder(), 3);
    EXPECT_EQ(target->getChildByName(FaceOverlay::kFaceName)->getLocalZOrder(), 2);
    EXPECT_EQ(target->getChildByName(FaceOverlay::kEyeCloseName)->getLocalZOrder(), 9);

    // A second overlay replaces the cached pictures under the same keys.
    engine::Texture2D* before = cache->getTextureForKey("makeupRenderTexture3");
    engine::Node* other = engine::Node::create();
    FaceOverlay::addTo(other, engine::Vec2::ZERO);
    EXPECT_NE(cache->getTextureForKey("makeupRenderTexture3"), nullptr);
    // The old pointer serves only as an address to compare and is not dereferenced, since its
    // cache entry has been replaced.
    EXPECT_NE(cache->getTextureForKey("makeupRenderTexture3"), before);
    // Without a target nothing is added and the count is 0, even though the makeup layers are
    // still filled.
    EXPECT_EQ(FaceOverlay::addTo(nullptr, offset), 0);
}

TEST(OutfitRecord, HairSkinsAreTheNumberWithoutLeadingZeros)
{
    // "00" keeps one zero instead of becoming empty, while text without a number gives an empty
    // skin.
    const std::pair<const char*, const char*> cases[] = {
        {"07", "7"}, {"01", "1"}, {"12", "12"}, {"50", "50"}, {"", ""}, {"00", "0"}, {"x", ""}};
    for (const auto& [number, skin] : cases)
        EXPECT_EQ(Outfit::hairSkin(number), skin) << number;
    // The default goes only into an empty value; "05" stays as it is.
    std::string value;
    Outfit::putDefault(value);
    EXPECT_EQ(value, "01");
    value = "05";
    Outfit::putDefault(value);
    EXPECT_EQ(value, "05");
}

} // namespace
