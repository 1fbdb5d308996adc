/*
 * Loads a layout holding a skeleton node and checks that the node arrives with its animation
 * running, its touch size set and its child attached. The layout text is built around the
 * fixture's skeleton files and loaded twice, first from those files and then with the data already
 * in the shared cache. Both passes must give the same result.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJson1x.h"
#include "tests/framework/effects/SkeletonAnimationFixture.h"

namespace {

using LayerJson1xSkeleton = effects_test::SkeletonAnimationFixture;

// The skeleton's files, skin and animation come in a JSON text inside the options.
std::string fishLayout(const std::string& json, const std::string& atlas)
{
    // This JSON sits inside a JSON string, so its quotes carry backslashes, which the raw literal
    // keeps. The paths are inserted unescaped and must contain no quote or backslash.
    const std::string custom =
        R"({\"JsonFile\": \")" + json + R"(\", \"AtlasFile\": \")" + atlas +
        R"(\", \"Skin\": \"default\", \"Animation\": \"rise\", \"AniLoop\": true})";
    return R"({"widgetTree": {"classname": "Panel", "options": {"width": 400, "height": 300,
        "anchorPointX": 0, "anchorPointY": 0},
      "children": [{"classname": "QNSpineView", "options": {"classname": "QNSpineView",
          "name": "fish", "x": 40, "y": 30, "ignoreSize": false, "width": 50, "height": 60,
          "anchorPointX": 0, "anchorPointY": 0, "customProperty": ")" +
           custom + R"("},
        "children": [{"classname": "Panel", "options": {"name": "fin"}}]}]}})";
}

TEST_F(LayerJson1xSkeleton, ASkeletonNodeComesWithItsSkinAnimationAndTouchSize)
{
    // The pass from the files comes first, because the other one fills the cache.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "from the data cache" : "from the files");
        if (cached) {
            ASSERT_NE(KTSkeletonDataCache::getInstance()->addSkeletonData(m_json, m_atlas),
                      nullptr);
        }
        const std::string file =
            writeFile(cached ? "cached.json" : "plain.json", fishLayout(m_json, m_atlas));
        KTLayerJson1x* page = KTLayerJson1x::create(file);
        ASSERT_NE(page, nullptr);
        m_scene->addChild(page);

        KTSkeletonAnimation* fish = page->getSubSkeleton("fish");
        ASSERT_NE(fish, nullptr);
        EXPECT_EQ(fish->getSkeletonDataFile(), m_json);
        EXPECT_EQ(fish->getPlayingAnimationName(), "rise");
        EXPECT_TRUE(fish->isAnimationLoop());
        EXPECT_EQ(fish->getPositionX(), 40.0f);
        EXPECT_TRUE(fish->isCustomizeTouchRectEnabled());
        // With "ignoreSize" false, the width and height of the options become the touch rectangle.
        EXPECT_EQ(fish->getCustomizeTouchRect().size.width, 50.0f);
        EXPECT_EQ(fish->getCustomizeTouchRect().size.height, 60.0f);
        ASSERT_NE(page->getSubLayer("fin"), nullptr);
        // The child hangs on the skeleton itself, not on the page.
        EXPECT_EQ(page->getSubLayer("fin")->getParent(), fish);
        page->removeFromParent();
        // Releases this pass's page before the next one loads.
        engine::AutoreleasePool::getInstance()->clear();
    }
}

} // namespace
