#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"

namespace engine {

// A perspective (or orthographic) camera: an eye position looking at a point, and a
// projection. Draws of 3D nodes use its view-projection matrix; touches are turned back into
// rays through it. Main thread only.
class Camera : public Ref {
public:
    // Field of view in degrees (vertical), width / height, near and far planes (> 0).
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane,
                                     float farPlane);
    static Camera* createOrthographic(float width, float height, float nearPlane, float farPlane);
    // A perspective camera that shows the plane z = 0 exactly as the 2D design projection
    // does: (0, 0)..(size) fills the view, seen from the front at a 60 degree field of view.
    static Camera* createDefault(const Size& designSize);

    void setPosition3D(const Vec3& position);
    [[nodiscard]] const Vec3& getPosition3D() const { return m_position; }
    // Turns the camera to look at `target` with `up` roughly up (the camera keeps its place).
    void lookAt(const Vec3& target, const Vec3& up = Vec3{0.0f, 1.0f, 0.0f});

    [[nodiscard]] const Mat4& getViewMatrix() const { return m_view; }
    [[nodiscard]] const Mat4& getProjectionMatrix() const { return m_projection; }
    [[nodiscard]] Mat4 getViewProjectionMatrix() const;

    // The world point under the view point (src.x, src.y): design units from the top left of
    // a view of `viewSize`, with src.z the depth from 0 (near plane) to 1 (far plane).
    [[nodiscard]] Vec3 unproject(const Size& viewSize, const Vec3& src) const;
    // The view point (top-left origin) of a world point, z the depth 0..1.
    [[nodiscard]] Vec3 project(const Size& viewSize, const Vec3& world) const;

protected:
    Camera() = default;
    ~Camera() override = default;

private:
    Vec3 m_position{0.0f, 0.0f, 1.0f};
    Vec3 m_target{0.0f, 0.0f, 0.0f};
    Vec3 m_up{0.0f, 1.0f, 0.0f};
    Mat4 m_view;
    Mat4 m_projection;
};

} // namespace engine
