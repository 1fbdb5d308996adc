#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/3d/Animate3D.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/ModelData.h"
#include "engine/3d/ModelPose.h"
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

// A translation channel whose key times come as 1, NaN, 0.5 (values x 10, x 99, x 5): the
// animation keeps the two finite keys in time order and lasts a finite time.
constexpr const char* kDisorderedKeys =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
    R"("nodes":[{"name":"mover","mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
    R"("animations":[{"name":"slide","samplers":[{"input":1,"output":2}],)"
    R"("channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
    R"("min":[0,0,0],"max":[4,4,0]},{"bufferView":1,"componentType":5126,"count":3,"type":"SCALAR"},)"
    R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC3"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12},)"
    R"({"buffer":0,"byteOffset":48,"byteLength":36}],"buffers":[{"byteLength":84,)"
    R"("uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAQAAAAAAAAAAAAAAAAAAAgE)"
    R"(AAAAAAAACAPwAAwH8AAAA/AAAgQQAAAAAAAAAAAADGQgAAxkIAAMZCAACgQAAAAAAAAAAA"}]})";

TEST(ModelReading, KeyTimesComeFiniteAndInOrder)
{
    test::TestStage stage(64, 64);
    const std::string text = kDisorderedKeys;
    const std::shared_ptr<const ModelData> model = ModelReader::readFromMemory(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), "gltf");
    ASSERT_TRUE(model);
    const ModelAnimation* slide = model->findAnimation("slide");
    ASSERT_NE(slide, nullptr);
    EXPECT_TRUE(std::isfinite(slide->duration));
    EXPECT_GE(slide->duration, 0.0f);
    const auto channel = slide->channels.find("mover");
    ASSERT_NE(channel, slide->channels.end());
    const auto& keys = channel->second.positions;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FLOAT_EQ(keys[0].first, 0.5f);
    EXPECT_FLOAT_EQ(keys[0].second.x, 5.0f);
    EXPECT_FLOAT_EQ(keys[1].first, 1.0f);
    EXPECT_FLOAT_EQ(keys[1].second.x, 10.0f);
}

// Played at NaN seconds, a channel of one key gives that key (and reads nothing past it).
TEST(ModelAnimation, AtNaNSecondsTheFirstKeyHolds)
{
    test::TestStage stage(64, 64);
    auto model = std::make_shared<ModelData>();
    model->nodes.push_back({"mover", -1, Mat4::IDENTITY});
    ModelAnimation slide;
    slide.name = "slide";
    slide.duration = 1.0f;
    slide.channels["mover"].positions = {{0.5f, Vec3{5, 0, 0}}};
    model->animations.push_back(slide);
    Animation3D* animation = Animation3D::create(model, "slide");
    ASSERT_NE(animation, nullptr);
    ModelPose pose;
    pose.reset(model);
    animation->apply(std::nanf(""), pose);
    EXPECT_FLOAT_EQ(pose.getLocal(0).m[12], 5.0f);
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
