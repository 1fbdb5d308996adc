#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Mat4.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GL.h"
#include "engine/scene/Node.h"

namespace engine {
class Camera;
class EventListenerCustom;
class Renderer;
} // namespace engine

// A node drawing coloured 3D line segments (a 3D sprite's touch box while debugging), with
// the depth test on. The vertices (three floats of position, four bytes of colour) go into a
// buffer that starts with room for 512 and grows as lines are added; they are uploaded to GL
// only after a change.
class DrawNode3D : public engine::Node {
public:
    static constexpr int kInitialCapacity = 512;
    // Sent when the app returns to the foreground: the GL objects are made again.
    static constexpr const char* kEventComeToForeground = "event_come_to_foreground";

    struct Vertex {
        engine::Vec3 position;
        engine::Color4B color;
    };
    static_assert(sizeof(Vertex) == 16, "the vertex layout is shared with GL");

    static DrawNode3D* create();
    bool init() override;

    void drawLine(const engine::Vec3& from, const engine::Vec3& to, const engine::Color4F& color);
    // The twelve edges of a box given by its corners in AABB::getCorners order.
    void drawCube(const engine::Vec3 corners[8], const engine::Color4F& color);
    void clear();

    [[nodiscard]] const engine::BlendFunc& getBlendFunc() const { return m_blend; }
    void setBlendFunc(const engine::BlendFunc& blend) { m_blend = blend; }

    // Drawn through `camera` (retained) instead of the 2D projection, as a 3D sprite drawn
    // through a camera needs for its outline; null goes back to the 2D projection.
    void setCamera(engine::Camera* camera);
    [[nodiscard]] engine::Camera* getCamera() const { return m_camera; }

    [[nodiscard]] int getCapacity() const { return m_capacity; }
    [[nodiscard]] int getVertexCount() const { return static_cast<int>(m_vertices.size()); }
    [[nodiscard]] const std::vector<Vertex>& getVertices() const { return m_vertices; }

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    DrawNode3D() = default;
    ~DrawNode3D() override;

    // Room for `count` more vertices: twice the capacity when that is enough, else the
    // capacity plus `count`.
    void ensureCapacity(int count);

private:
    void drawLines(engine::Renderer* renderer, const engine::Mat4& transform);
    void createBuffer();
    void deleteBuffer();

    std::vector<Vertex> m_vertices; // reserved to m_capacity
    int m_capacity = 0;
    bool m_dirty = false;
    engine::BlendFunc m_blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    GLuint m_buffer = 0;
    engine::CustomCommand m_command;
    engine::EventListenerCustom* m_foregroundListener = nullptr; // retained while registered
    engine::Camera* m_camera = nullptr;                          // retained
};
