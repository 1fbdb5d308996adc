/*
 * Checks what size scenes and layers take at creation, which point they scale about and how a node
 * finds the scene above it. The nodes come from create() and are not released here; the fixture
 * clears the autorelease pool and resets the director before and after each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/StageFixture.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Vec2;

class SceneLayer : public stage_test::StageFixture {};

TEST_F(SceneLayer, ScenesAndLayersCoverTheDesignAreaAndScaleAboutItsCentre)
{
    struct Case {
        const char* name;
        std::function<Node*()> make;
    };
    const Case cases[] = {
        {"scene", [] { return static_cast<Node*>(engine::Scene::create()); }},
        {"layer", [] { return static_cast<Node*>(engine::Layer::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = c.make();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getBoundingBox(), Rect(0, 0, 768, 1363));

        // The anchor is ignored for the position but stays the pivot of scale and rotation.
        node->setScale(2.0f);
        // The pivot is the centre of 768 x 1363, so at scale 2 that point stays put, while the
        // origin moves to 384 - 2 * 384 = -384 and 681.5 - 2 * 681.5 = -681.5.
        EXPECT_TRUE(node->convertToWorldSpace(Vec2(384, 681.5f)).fuzzyEquals(Vec2(384, 681.5f), 1e-3f));
        EXPECT_TRUE(node->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(-384, -681.5f), 1e-3f));
        node->setScale(1.0f);
        node->setPosition(10, 20);
        // Back at scale 1 the position places the lower-left corner, not the centre, which shows
        // that the anchor does not shift the node.
        EXPECT_TRUE(node->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(10, 20), 1e-3f));
    }
}

TEST_F(SceneLayer, ALayerTakesTheDesignSizeOfItsCreation)
{
    engine::Layer* before = engine::Layer::create();
    // The change falls between the two creations: the older layer must keep its size and not
    // follow the new one.
    Director::getInstance()->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::ShowAll);
    engine::Layer* after = engine::Layer::create();
    EXPECT_EQ(before->getContentSize(), engine::Size(768, 1363));
    EXPECT_EQ(after->getContentSize(), engine::Size(480, 800));
}

TEST_F(SceneLayer, TheRootSceneIsFoundFromAnyNodeOfItsTree)
{
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    Node* leaf = Node::create();
    scene->addChild(layer);
    layer->addChild(leaf);
    EXPECT_EQ(leaf->getRootNode(), scene);
    EXPECT_EQ(scene->getRootNode(), scene);

    // Here the topmost node is a layer, and the search must give null instead of returning that
    // layer as a root.
    engine::Layer* loose = engine::Layer::create();
    Node* looseLeaf = Node::create();
    loose->addChild(looseLeaf);
    EXPECT_EQ(looseLeaf->getRootNode(), nullptr);   // not under a scene
}

} // namespace
