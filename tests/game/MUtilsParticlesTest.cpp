// The particle effect put at a node's place: its holder, z order, following and late start.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTLayer.h"
#include "game/MUtils.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Node;
using engine::ParticleSystem;
using engine::Vec2;

// Converted places pass through scaled parents in float arithmetic, so they are compared within a
// thousandth; exact comparison is kept for values set directly.
void expectNear(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class MUtilsParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(96, 170);
        m_scene = m_stage->runScene();
        // A small looping effect.
        m_file = m_stage->getDataFolder() + "/sparkle.plist";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before any test loads it.
        std::ofstream(m_file)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>8</integer>"
               "<key>particleLifespan</key><real>0.3</real>"
               "<key>duration</key><real>-1</real></dict></plist>\n";

        // The target sits at (10, 20) in `m_page`, a node at (100, 50) scaled 2; `m_other`
        // at (300, 400) scaled 0.5 sees that place at (-360, -620).
        m_page = Node::create();
        m_page->setPosition({100, 50});
        m_page->setScale(2.0f);
        m_target = Node::create();
        m_target->setPosition({10, 20});
        // A z order other than the default 0 lets the first test tell a copied z from one that was
        // left unset.
        m_page->addChild(m_target, 5);
        m_other = Node::create();
        // Through the world: the target is at (100 + 2 * 10, 50 + 2 * 20) = (120, 90), and seen
        // from here that is ((120 - 300) / 0.5, (90 - 400) / 0.5) = (-360, -620).
        m_other->setPosition({300, 400});
        m_other->setScale(0.5f);
        m_scene->addChild(m_page);
        m_scene->addChild(m_other);
    }
    void TearDown() override { m_stage.reset(); }

    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
    std::string m_file;
    // Plain pointers that the fixture does not release: the page and the other node hang on the
    // scene, the target on the page.
    Node* m_page = nullptr;
    Node* m_target = nullptr;
    Node* m_other = nullptr;
};

TEST_F(MUtilsParticleTest, HolderStandsAtTheTargetsPlaceWithTheRightZOrder)
{
    struct Case {
        const char* name;
        bool intoTargetsParent;
        Vec2 holderPosition;
        int holderZ;
    };
    const Case cases[] = {
        {"the target's own parent: the target's z", true, {10, 20}, 5},
        {"another parent: z 1000", false, {-360, -620}, MUtils::kParticleForeignZOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = c.intoTargetsParent ? m_page : m_other;
        // Counted anew for each case, since the holder of an earlier case stays in the tree.
        const size_t childrenBefore = parent->getChildren().size();
        ParticleSystem* particle =
            MUtils::createParticle(parent, m_target, m_file, false, {3, 4}, 0.0f);
        ASSERT_NE(particle, nullptr);
        // The effect, not the holder, comes back; the holder is owned by the parent.
        Node* holder = particle->getParent();
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(convertToKTBase(holder), nullptr);
        EXPECT_EQ(holder->getParent(), parent);
        EXPECT_EQ(holder->getChildren().size(), 1u);
        EXPECT_EQ(parent->getChildren().size(), childrenBefore + 1);
        EXPECT_EQ(holder->getLocalZOrder(), c.holderZ);
        expectNear(holder->getPosition(), c.holderPosition);
        // The offset is the effect's own position inside the holder, with no conversion involved,
        // so it must match exactly.
        EXPECT_EQ(particle->getPosition(), Vec2(3, 4));
        // The holder's origin is its position: the effect is at the target's place + offset.
        expectNear(parent->convertToNodeSpace(particle->convertToWorldSpace(Vec2::ZERO)),
                   c.holderPosition + Vec2(3, 4));
    }
}

TEST_F(MUtilsParticleTest, FollowingHolderKeepsUpWithTheTarget)
{
    // This overload takes no parent. The positions expected below are in the page's units, so the
    // holder has to stand beside the target. The two effects differ only in the follow flag.
    ParticleSystem* following = MUtils::createParticle(m_target, m_file, true, {0, 0}, 0.0f);
    ParticleSystem* staying = MUtils::createParticle(m_target, m_file, false, {0, 0}, 0.0f);
    ASSERT_NE(following, nullptr);
    ASSERT_NE(staying, nullptr);
    m_target->setPosition({40, 60});
    // The check comes after two frames, so a follower that lags one frame behind the move still
    // passes.
    m_stage->stepFrames(2);
    expectNear(following->getParent()->getPosition(), {40, 60});
    expectNear(staying->getParent()->getPosition(), {10, 20});
}

TEST_F(MUtilsParticleTest, DelayKeepsTheEffectSilentUntilItIsOver)
{
    ParticleSystem* atOnce = MUtils::createParticle(m_target, m_file, false, {0, 0}, 0.0f);
    ParticleSystem* late = MUtils::createParticle(m_target, m_file, false, {0, 0}, 0.5f);
    ASSERT_NE(atOnce, nullptr);
    ASSERT_NE(late, nullptr);
    // Just short of the 0.5 s delay: the undelayed effect must already have particles while the
    // late one is neither active nor filled.
    m_stage->stepSeconds(0.45f);
    EXPECT_TRUE(atOnce->isActive());
    EXPECT_GT(atOnce->getParticleCount(), 0u);
    EXPECT_FALSE(late->isActive());
    EXPECT_EQ(late->getParticleCount(), 0u);
    // Now 0.55 s have passed, just over the delay. Only the active state is checked here, because
    // the first particle may need some more frames.
    m_stage->stepSeconds(0.1f);
    EXPECT_TRUE(late->isActive());
    m_stage->stepSeconds(0.1f);
    EXPECT_GT(late->getParticleCount(), 0u);
}

TEST_F(MUtilsParticleTest, NothingIsAddedWithoutParentTargetOrFile)
{
    // It has no parent, so the overload that puts the holder next to its target finds no place for
    // it.
    Node* orphan = Node::create();
    const size_t pageChildren = m_page->getChildren().size();
    // Each call has a single bad argument and is otherwise valid, so a null result can be traced
    // to that one.
    EXPECT_EQ(MUtils::createParticle(nullptr, m_target, m_file, true, {0, 0}, 0.0f), nullptr);
    EXPECT_EQ(MUtils::createParticle(m_page, nullptr, m_file, true, {0, 0}, 0.0f), nullptr);
    EXPECT_EQ(MUtils::createParticle(m_page, m_target, "no/such.plist", true, {0, 0}, 0.0f),
              nullptr);
    EXPECT_EQ(MUtils::createParticle(nullptr, m_file, true, {0, 0}, 0.0f), nullptr);
    EXPECT_EQ(MUtils::createParticle(orphan, m_file, true, {0, 0}, 0.0f), nullptr);
    // Guards against an empty holder left behind, above all by the unreadable file, where parent
    // and target were both usable.
    EXPECT_EQ(m_page->getChildren().size(), pageChildren);
}

} // namespace
