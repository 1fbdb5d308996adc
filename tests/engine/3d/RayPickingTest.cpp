#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/AABB.h"
#include "engine/3d/Camera.h"
#include "engine/3d/Math3D.h"
#include "engine/3d/OBB.h"
#include "engine/3d/Ray.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Mat4.h"

namespace {

using namespace engine;

const AABB kUnitBox(Vec3{-1, -1, -1}, Vec3{1, 1, 1});

struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    Mat4 transform;
    bool hit;
};

TEST(RayPicking, RaysAgainstOrientedBoxes)
{
    const Mat4 moved = Mat4::translation(10, 0, 0);
    const Mat4 turned = Quaternion::fromAxisAngle(Vec3{0, 0, 1}, 3.14159265f / 4).toMatrix();
    const Mat4 stretched = Mat4::scale(5, 1, 1);
    const RayCase cases[] = {
        {"through the centre", {0, 0, 10}, {0, 0, -1}, Mat4::IDENTITY, true},
        {"beside the box", {1.5f, 0, 10}, {0, 0, -1}, Mat4::IDENTITY, false},
        {"box behind the origin", {0, 0, 10}, {0, 0, 1}, Mat4::IDENTITY, false},
        {"origin inside", {0, 0, 0}, {1, 0, 0}, Mat4::IDENTITY, true},
        {"moved box, old place", {0, 0, 10}, {0, 0, -1}, moved, false},
        {"moved box, new place", {10, 0, 10}, {0, 0, -1}, moved, true},
        // Turned 45 degrees, the corner reaches out to sqrt(2) on x.
        {"turned box, its corner", {1.3f, 0, 10}, {0, 0, -1}, turned, true},
        {"turned box, past the corner", {1.5f, 0, 10}, {0, 0, -1}, turned, false},
        {"stretched box", {4.5f, 0, 10}, {0, 0, -1}, stretched, true},
        {"parallel to a face, outside", {0, 2, 10}, {0, 0, -1}, Mat4::IDENTITY, false},
        {"slanted", {-10, -10, 0}, {1, 1, 0}, Mat4::IDENTITY, true},
    };
    for (const RayCase& c : cases) {
        const Ray ray(c.origin, c.direction);
        EXPECT_EQ(ray.intersects(OBB(kUnitBox, c.transform)), c.hit) << c.name;
    }
}

TEST(RayPicking, AnEmptyBoxIsNeverHit)
{
    const Ray ray(Vec3{0, 0, 10}, Vec3{0, 0, -1});
    EXPECT_FALSE(ray.intersects(AABB()));
    EXPECT_FALSE(ray.intersects(OBB(AABB(), Mat4::IDENTITY)));
    EXPECT_FALSE(ray.intersects(OBB()));
}

TEST(RayPicking, BoxesMergeAndTransform)
{
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    box.merge(AABB()); // nothing
    EXPECT_TRUE(box.isEmpty());
    box.merge(AABB(Vec3{0, 0, 0}, Vec3{1, 2, 3}));
    box.merge(AABB(Vec3{-1, 1, 1}, Vec3{0, 5, 1}));
    EXPECT_FLOAT_EQ(box.min.x, -1);
    EXPECT_FLOAT_EQ(box.max.y, 5);
    EXPECT_FLOAT_EQ(box.max.z, 3);
    const AABB moved = box.transformed(Mat4::translation(10, 0, 0) * Mat4::scale(2, 2, 2));
    EXPECT_FLOAT_EQ(moved.min.x, 8);
    EXPECT_FLOAT_EQ(moved.max.x, 12);
    EXPECT_FLOAT_EQ(moved.max.y, 10);
}

// The default camera sees the plane z = 0 as the 2D projection does: a view point (top-left
// origin) unprojects onto the design point below it, and the ray goes into the screen.
TEST(RayPicking, TheDefaultCameraMapsViewPointsOntoTheDesignPlane)
{
    const Size design(768, 1363);
    Camera* camera = Camera::createDefault(design);
    ASSERT_NE(camera, nullptr);
    const Vec2 points[] = {{384, 681.5f}, {0, 0}, {768, 1363}, {100, 1200}};
    for (const Vec2& p : points) {
        const Vec3 nearPoint = camera->unproject(design, Vec3{p.x, p.y, 0});
        const Vec3 farPoint = camera->unproject(design, Vec3{p.x, p.y, 1});
        const Vec3 direction = normalized(subtract(farPoint, nearPoint));
        ASSERT_LT(direction.z, 0.0f);
        // Where the ray meets z = 0.
        const float t = -nearPoint.z / direction.z;
        const Vec3 onPlane = add(nearPoint, scaled(direction, t));
        EXPECT_NEAR(onPlane.x, p.x, 0.2f); // float precision of the inverse, well below a pixel
        EXPECT_NEAR(onPlane.y, design.height - p.y,
                    0.2f); // float precision of the inverse, well below a pixel
        const Vec3 back = camera->project(design, onPlane);
        EXPECT_NEAR(back.x, p.x, 0.2f); // float precision of the inverse, well below a pixel
        EXPECT_NEAR(back.y, p.y, 0.2f); // float precision of the inverse, well below a pixel
    }
    EXPECT_EQ(Camera::createPerspective(0, 1, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 1, 10, 1), nullptr);
    AutoreleasePool::getInstance()->clear();
}

} // namespace
