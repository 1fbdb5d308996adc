/*
 * Checks how a posed skeleton becomes a list of draw items: which slots give one, in what order,
 * and with which colour, blend mode, texture and vertex range. A test changes m_pose and calls
 * drawnSlots(), which rebuilds m_list, so the items, vertices and indices can then be read from
 * that list. The atlas's texture resolver obeys m_found and counts its calls in m_resolves, which
 * lets a test hide the texture and see how often it is looked up.
 */
#include <gtest/gtest.h>

#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawList.h"

#include "engine/base/Log.h"

#include "tests/skeleton/SkeletonTestSupport.h"

namespace {

using skeleton::DrawItem;
using skeleton::SkeletonDrawList;
using skeleton_test::FakeTexture;

class ArmDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_arm = skeleton_test::loadArm();
        ASSERT_TRUE(m_arm.data) << m_arm.error;
        m_texture = new FakeTexture();
        // The lambda reads m_found at the time of the call, so a test can flip it after SetUp and
        // change the next answer. The empty TextureInfo is what a page without a texture gives.
        m_arm.atlas->setTextureResolver([this](const skeleton::AtlasPage& page) {
            ++m_resolves;
            if (!m_found || page.getName() != "arm.png") return skeleton::TextureInfo{};
            return skeleton::TextureInfo{m_texture, 256, 128};
        });
        m_pose = std::make_unique<skeleton::Skeleton>(*m_arm.data);
    }

    void TearDown() override
    {
        // The pose was made from *m_arm.data, so it is dropped before m_arm is replaced.
        m_pose.reset();
        m_arm = skeleton_test::Loaded();
        m_texture->release();
        // A test's hook may capture that test's locals by reference, so it must not stay installed
        // after the test.
        engine::setLogHook(nullptr);
    }

    std::vector<int> drawnSlots()
    {
        // The list takes its positions from world transforms, so a changed pose has to be updated
        // before the build.
        m_pose->updateWorldTransform();
        m_list.build(*m_pose);
        std::vector<int> slots;
        for (const DrawItem& item : m_list.getItems())
            slots.push_back(item.slotIndex);
        return slots;
    }

    skeleton_test::Loaded m_arm;
    std::unique_ptr<skeleton::Skeleton> m_pose;
    FakeTexture* m_texture = nullptr;
    SkeletonDrawList m_list;
    int m_resolves = 0;
    bool m_found = true;
};

TEST_F(ArmDrawing, ItemsFollowTheDrawOrderWithTheirColoursBlendAndTexture)
{
    m_pose->setColor(engine::Color4F(1.0f, 1.0f, 1.0f, 0.5f));
    ASSERT_EQ(drawnSlots(), (std::vector<int>{0, 1, 2})); // the hat slot shows nothing
    const std::vector<DrawItem>& items = m_list.getItems();
    for (const DrawItem& item : items) {
        EXPECT_EQ(item.texture, m_texture);
        EXPECT_EQ(item.indexCount, 6u);
        EXPECT_FLOAT_EQ(item.color.a, 0.5f);
    }
    EXPECT_NEAR(items[1].color.g, 128.0f / 255.0f, 1e-6f); // the slot's own tint
    EXPECT_EQ(items[2].blendMode, skeleton::BlendMode::Additive);
    EXPECT_EQ(items[0].blendMode, skeleton::BlendMode::Normal);

    // The upper arm: 100 x 20 from the shoulder, top left of a 256 x 128 page.
    const skeleton::DrawVertex expected[4] = {{0, -10, 0, 20.0f / 128},
                                              {0, 10, 0, 0},
                                              {100, 10, 100.0f / 256, 0},
                                              {100, -10, 100.0f / 256, 20.0f / 128}};
    for (int i = 0; i < 4; ++i) {
        // The items share one vertex array; firstVertex is where this item's four corners start.
        const skeleton::DrawVertex& v = m_list.getVertices()[items[0].firstVertex + i];
        EXPECT_NEAR(v.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(v.y, expected[i].y, 1e-4f) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i].v) << i;
    }
    // One quad of 4 vertices comes before item 1, and two quads of 6 indices come before item 2.
    EXPECT_EQ(items[1].firstVertex, 4u);
    EXPECT_EQ(items[2].firstIndex, 12u);
    EXPECT_EQ(m_list.getIndices()[items[2].firstIndex + 2], 2u); // indices count from the item
}

TEST_F(ArmDrawing, AnimatedDrawOrderAndFadesChangeTheItems)
{
    struct Case {
        const char* animation;
        float time;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {"reorder", 0.0f, {1, 2, 0}}, // the upper arm moves two places to the front
        {"fade", 0.5f, {0, 1, 2}},
        {"fade", 1.0f, {0, 2}}, // the forearm has faded out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        // apply() changes the pose in place, so without this reset the reordering of the first
        // case could carry over into the fades.
        m_pose->setToSetupPose();
        m_arm.data->findAnimation(c.animation)->apply(*m_pose, c.time, false);
        EXPECT_EQ(drawnSlots(), c.slots);
    }
}

TEST_F(ArmDrawing, AtlasMayBeDisposedBeforeTheSkeletonData)
{
    m_arm.atlas.reset();   // the attachments keep their regions and pages
    ASSERT_EQ(drawnSlots().size(), 3u);
    EXPECT_EQ(m_list.getItems()[2].texture, m_texture);
}

TEST_F(ArmDrawing, MissingTextureIsReportedOnceAndRetried)
{
    int lines = 0;
    engine::setLogHook([&](const std::string& text) {
        if (text.find("arm.png") != std::string::npos) ++lines;
    });
    m_found = false;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(drawnSlots().size(), 3u);
        EXPECT_EQ(m_list.getItems()[0].texture, nullptr);
    }
    // Three frames with three items each may leave only one line, so a missing picture does not
    // flood the log.
    EXPECT_EQ(lines, 1);
    m_found = true;
    // A failed lookup must not be final: this build has to ask the resolver again.
    drawnSlots();
    EXPECT_EQ(m_list.getItems()[0].texture, m_texture);
    const int resolvesWhenFound = m_resolves;
    drawnSlots();
    EXPECT_EQ(m_resolves, resolvesWhenFound); // bound once, not looked up every frame
}

} // namespace
