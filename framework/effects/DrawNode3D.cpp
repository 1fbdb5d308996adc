/*
 * Collects coloured line segments as vertex pairs on the CPU and draws them with one GL call.
 * Adding or clearing lines only edits the vertex list and sets a dirty flag. draw() queues a
 * command, and drawLines(), run from that command, uploads the list if the flag is set and then
 * issues the call. GL buffer creation sets the same flag, so a new buffer is filled before it is
 * first drawn from.
 */
#include "framework/effects/DrawNode3D.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "engine/3d/Camera.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace {

engine::Color4B toBytes(const engine::Color4F& c)
{
    // Clamping comes first so that the cast cannot wrap: 1.2 gives 255, -0.1 gives 0, and 0.5
    // becomes 127.5, which rounds to 128.
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

} // namespace

DrawNode3D* DrawNode3D::create()
{
    auto* node = new (std::nothrow) DrawNode3D();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

DrawNode3D::~DrawNode3D()
{
    if (m_foregroundListener) {
        // The listener's callback captures this node, so it must be unregistered before the node
        // is gone.
        getEventDispatcher()->removeEventListener(m_foregroundListener);
        m_foregroundListener->release();
    }
    if (m_camera) m_camera->release();
    deleteBuffer();
}

bool DrawNode3D::init()
{
    if (!Node::init()) return false;
    m_capacity = kInitialCapacity;
    m_vertices.reserve(static_cast<size_t>(m_capacity));
    createBuffer();
    // A lost context takes the buffer with it; the vertices are kept and uploaded again.
    m_foregroundListener = getEventDispatcher()->addCustomEventListener(
        kEventComeToForeground, [this](engine::EventCustom*) {
            m_buffer = 0; // its name died with the old context
            createBuffer();
            m_dirty = true;
        });
    if (m_foregroundListener) m_foregroundListener->retain();
    return true;
}

void DrawNode3D::createBuffer()
{
    // This only reserves a name; the storage comes from glBufferData in drawLines(), hence the
    // dirty flag.
    glGenBuffers(1, &m_buffer);
    m_dirty = true;
}

void DrawNode3D::deleteBuffer()
{
    engine::GLStateCache::getInstance()->deleteBuffer(m_buffer);
    m_buffer = 0;
}

void DrawNode3D::setCamera(engine::Camera* camera)
{
    engine::assignRetained(m_camera, camera);
}

void DrawNode3D::ensureCapacity(int count)
{
    const int needed = static_cast<int>(m_vertices.size()) + count;
    if (m_capacity >= needed) return;
    // Either branch is enough because the size never exceeds the capacity. With 512 of 512 used,
    // adding 2 doubles to 1024; adding 600 to an empty list gives 512 + 600 = 1112.
    m_capacity = count < m_capacity ? m_capacity * 2 : m_capacity + count;
    m_vertices.reserve(static_cast<size_t>(m_capacity));
}

void DrawNode3D::drawLine(const engine::Vec3& from, const engine::Vec3& to,
                          const engine::Color4F& color)
{
    ensureCapacity(2);
    const engine::Color4B bytes = toBytes(color);
    m_vertices.push_back({from, bytes});
    m_vertices.push_back({to, bytes});
    m_dirty = true;
}

void DrawNode3D::drawCube(const engine::Vec3 corners[8], const engine::Color4F& color)
{
    // Two rings of four edges, 0-3 and 4-7, then four edges joining them, whose corner indices add
    // up to 7. One cube adds 24 vertices.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& edge : kEdges)
        drawLine(corners[edge[0]], corners[edge[1]], color);
}

void DrawNode3D::clear()
{
    m_vertices.clear();
    m_dirty = true;
}

void DrawNode3D::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t /*flags*/)
{
    if (!renderer || m_vertices.empty()) return;
    m_command.init(getGlobalZOrder());
    // The transform is captured by value since the reference may not outlive this call. The
    // vertices are read through the node when the command runs.
    m_command.func = [this, renderer, transform]() { drawLines(renderer, transform); };
    renderer->addCommand(m_command);
}

void DrawNode3D::drawLines(engine::Renderer* renderer, const engine::Mat4& transform)
{
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(
        engine::GLProgram::kShaderPositionColor);
    // Leaving here keeps the dirty flag set, so the upload still happens on a later draw.
    if (!program || m_buffer == 0) return;
    engine::GLStateCache* cache = engine::GLStateCache::getInstance();
    program->use();
    if (m_camera) {
        program->setUniformsForBuiltins(m_camera->getViewProjectionMatrix(), transform);
    } else {
        program->setUniformsForBuiltins(transform);
    }
    renderer->setDepthTest(true);
    cache->blendFunc(m_blend);
    cache->bindArrayBuffer(m_buffer);
    if (m_dirty) {
        // Sized by the vertices in use, not the capacity: one cube takes 24 x 16 = 384 bytes.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                     m_vertices.data(), GL_STREAM_DRAW);
        m_dirty = false;
    }
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Vertex holds no texture coordinates, so that array must not stay enabled from earlier
    // drawing.
    glDisableVertexAttribArray(engine::GLProgram::kAttributeTexCoord);
    glEnableVertexAttribArray(engine::GLProgram::kAttributePosition);
    glEnableVertexAttribArray(engine::GLProgram::kAttributeColor);
    glVertexAttribPointer(engine::GLProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(engine::GLProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_vertices.size()));
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(m_vertices.size());
    // Depth testing is switched off, not restored to its earlier state.
    renderer->setDepthTest(false);
}
