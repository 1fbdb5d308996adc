#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/3d/Animate3D.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/ModelData.h"
#include "engine/3d/ModelReader.h"
#include "engine/3d/Sprite3D.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using namespace engine;

// The content pipeline's figure: five joints, one skinned mesh, the 2-second "wave" in which
// the right arm (rest: x 14..50, y 52..60) turns up by 90 degrees at 1 s and back.
constexpr const char* kFigure = "3d/figure.gltf";

TEST(ModelReading, TheGeneratedFigureReadsWithItsSkinAndAnimation)
{
    test::TestStage stage(64, 64);
    const std::shared_ptr<const ModelData> model = ModelReader::read(kFigure);
    ASSERT_TRUE(model);
    EXPECT_GE(model->findNode("hips"), 0);
    EXPECT_GE(model->findNode("armR"), 0);
    EXPECT_LT(model->findNode("tail"), 0);
    ASSERT_EQ(model->meshes.size(), 1u);
    const ModelMesh& mesh = model->meshes.front();
    EXPECT_EQ(mesh.bones.size(), 5u);
    EXPECT_EQ(mesh.indices.size(), 5u * 36u); // five boxes of twelve triangles
    const ModelAnimation* wave = model->findAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_NEAR(wave->duration, 2.0f, 1e-4f);
    EXPECT_EQ(model->findAnimation(""), wave);
    EXPECT_EQ(model->findAnimation("run"), nullptr);
}

TEST(ModelReading, MissingAndBrokenFilesGiveNothing)
{
    test::TestStage stage(64, 64);
    EXPECT_FALSE(ModelReader::read("3d/nothing.gltf"));
    EXPECT_TRUE(stage.logContains("ModelReader::read"));
    const std::string broken =
        R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":7}}]}]})";
    EXPECT_FALSE(ModelReader::readFromMemory(reinterpret_cast<const unsigned char*>(broken.data()),
                                             broken.size(), "gltf"));
    EXPECT_FALSE(ModelReader::readFromMemory(nullptr, 0, "gltf"));
    EXPECT_EQ(Sprite3D::create("3d/nothing.gltf"), nullptr);
    EXPECT_EQ(Animation3D::create(kFigure, "run"), nullptr);
}

// The box follows the pose: the raised arm takes the figure's right edge in and its top up.
TEST(ModelAnimation, TheSkinFollowsTheAnimatedJoints)
{
    test::TestStage stage(64, 64);
    Scene* scene = stage.runScene();
    Sprite3D* figure = Sprite3D::create(kFigure);
    ASSERT_NE(figure, nullptr);
    scene->addChild(figure);
    const AABB rest = figure->getAABB();
    EXPECT_NEAR(rest.max.x, 50.0f, 0.01f);
    EXPECT_NEAR(rest.min.x, -50.0f, 0.01f);
    EXPECT_NEAR(rest.max.y, 87.0f, 0.01f); // the head

    Animation3D* wave = Animation3D::create(kFigure, "wave");
    ASSERT_NE(wave, nullptr);
    wave->retain(); // past the frames' release pool
    wave->apply(1.0f, figure->getPose());
    const AABB raised = figure->getAABB();
    EXPECT_NEAR(raised.max.y, 92.0f, 0.01f); // the right arm, straight up from y 56
    EXPECT_LT(raised.max.x, 20.0f);

    // Half way up (0.5 s: 45 degrees) as an action moves it, then back at the end.
    Animate3D* animate = Animate3D::create(wave, 0.0f, 2.0f);
    ASSERT_NE(animate, nullptr);
    wave->apply(0.0f, figure->getPose());
    figure->runAction(animate);
    stage.stepFrame(0.0f);
    stage.stepSeconds(0.5f);
    const float tip = 14.0f + 36.0f * 0.70710678f + 4.0f * 0.70710678f;
    EXPECT_NEAR(figure->getAABB().max.x, tip, 0.5f);
    stage.stepSeconds(1.6f);
    EXPECT_EQ(figure->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(figure->getAABB().max.x, 50.0f, 0.01f);

    // A hidden mesh leaves the box.
    figure->getMeshByIndex(0)->setVisible(false);
    EXPECT_TRUE(figure->getAABB().isEmpty());
    EXPECT_EQ(Animate3D::create(wave, 3.0f, 1.0f), nullptr); // starts past the end
    wave->release();
}

} // namespace
