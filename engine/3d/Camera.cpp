/*
 * Builds cameras and converts points between world and view. The factories check their arguments
 * and set the projection once; setPosition3D and lookAt each rebuild m_view from the stored
 * position, target and up vector, so it follows every change. project and unproject both go
 * through the product of the two matrices and are inverse mappings wherever that product can be
 * inverted.
 */
#include "engine/3d/Camera.h"

#include <cmath>
#include <new>

#include "engine/3d/Math3D.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr float kDefaultFieldOfView = 60.0f;

// Passes null through, so a failed allocation reaches the caller as null.
Camera* made(Camera* camera)
{
    if (camera) camera->autorelease();
    return camera;
}

} // namespace

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane,
                                  float farPlane)
{
    // The negated comparisons also refuse NaN. The near plane must be above 0 because perspective
    // depth divides by it.
    if (!(fieldOfView > 0.0f && fieldOfView < 180.0f) || !(aspectRatio > 0.0f) ||
        !(nearPlane > 0.0f) || !(farPlane > nearPlane)) {
        logDebug("Camera::createPerspective", "bad projection");
        return nullptr;
    }
    auto* camera = new (std::nothrow) Camera();
    if (camera)
        camera->m_projection = Mat4::perspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    return made(camera);
}

Camera* Camera::createOrthographic(float width, float height, float nearPlane, float farPlane)
{
    // Unlike the perspective case, the near plane may be 0 or negative; only the order of the
    // planes matters.
    if (!(width > 0.0f) || !(height > 0.0f) || !(farPlane > nearPlane)) {
        logDebug("Camera::createOrthographic", "bad projection");
        return nullptr;
    }
    auto* camera = new (std::nothrow) Camera();
    if (camera)
        camera->m_projection = Mat4::orthographic(-width / 2.0f, width / 2.0f, -height / 2.0f,
                                                  height / 2.0f, nearPlane, farPlane);
    return made(camera);
}

Camera* Camera::createDefault(const Size& designSize)
{
    if (!(designSize.width > 0.0f) || !(designSize.height > 0.0f)) return nullptr;
    const float halfFov = kDefaultFieldOfView * 0.5f * 3.14159265f / 180.0f;
    // At this distance the half height exactly spans half the field of view. For a height of 640
    // that is 320 / tan(30°), about 554.3, and the far plane lies at about 874.3, half a height
    // behind z = 0.
    const float eyeZ = designSize.height * 0.5f / std::tan(halfFov);
    Camera* camera = createPerspective(kDefaultFieldOfView, designSize.width / designSize.height,
                                       0.5f, eyeZ + designSize.height * 0.5f);
    if (!camera) return nullptr;
    const Vec3 centre{designSize.width * 0.5f, designSize.height * 0.5f, 0.0f};
    camera->setPosition3D(Vec3{centre.x, centre.y, eyeZ});
    camera->lookAt(centre);
    return camera;
}

void Camera::setPosition3D(const Vec3& position)
{
    m_position = position;
    // The target stays, so moving the camera also turns it. The engine:: prefix is needed because
    // the member lookAt hides the free function.
    m_view = engine::lookAt(m_position, m_target, m_up);
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    m_target = target;
    m_up = up;
    m_view = engine::lookAt(m_position, m_target, m_up);
}

Mat4 Camera::getViewProjectionMatrix() const
{
    // The view stands on the right because it is applied to a point first.
    return m_projection * m_view;
}

Vec3 Camera::unproject(const Size& viewSize, const Vec3& src) const
{
    if (!(viewSize.width > 0.0f) || !(viewSize.height > 0.0f)) return {};
    // In a 200 by 100 view, (50, 25, 0.5) becomes (-0.5, 0.5, 0): y is flipped from top-down to
    // bottom-up, and all three are stretched to -1..1.
    const Vec4 ndc{src.x / viewSize.width * 2.0f - 1.0f,
                   (viewSize.height - src.y) / viewSize.height * 2.0f - 1.0f, src.z * 2.0f - 1.0f,
                   1.0f};
    const Vec4 world = getViewProjectionMatrix().getInversed().transformVec4(ndc);
    if (world.w == 0.0f) return {world.x, world.y, world.z};
    // Dividing by w undoes the perspective; without it the point would be off by that factor.
    return {world.x / world.w, world.y / world.w, world.z / world.w};
}

Vec3 Camera::project(const Size& viewSize, const Vec3& world) const
{
    const Vec4 clip =
        getViewProjectionMatrix().transformVec4(Vec4{world.x, world.y, world.z, 1.0f});
    if (clip.w == 0.0f) return {};
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    const float z = clip.z / clip.w;
    // The reverse of unproject's mapping: x = -0.5 in a view 200 wide gives 50, and y is flipped
    // back to count from the top.
    return {(x + 1.0f) * 0.5f * viewSize.width,
            viewSize.height - (y + 1.0f) * 0.5f * viewSize.height, (z + 1.0f) * 0.5f};
}

} // namespace engine
