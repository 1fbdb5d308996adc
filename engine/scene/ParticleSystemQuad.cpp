/*
 * Builds one batch of vertices from the particles the base class's simulation has left alive, then
 * queues it with the renderer. Drawing changes no particle: centres come from drawPosition(),
 * which relies on the emitter placement of the last update. Corners stay in node space, and the
 * transform travels with the command.
 */
#include "engine/scene/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

uint8_t toByte(float value)
{
    // Clamping comes first because a value past 255 would wrap in the cast; 0.5 gives 127.5, which
    // rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    // A failed init never reached autorelease(), so the new object is released here.
    if (system) system->release();
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithSettings(const ParticleSettings& settings,
                                                           Texture2D* texture)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithSettings(settings, texture)) {
        system->autorelease();
        return system;
    }
    if (system) system->release();
    return nullptr;
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || m_particles.empty() || !m_texture) return;

    const bool premultiplied = m_texture->hasPremultipliedAlpha();
    const Color3B& tint = getDisplayedColor();
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.0f;

    m_quads.resize(m_particles.size());
    for (size_t i = 0; i < m_particles.size(); ++i) {
        const Particle& p = m_particles[i];
        const Vec2 centre = drawPosition(p);

        const float a = std::clamp(p.color.a, 0.0f, 1.0f) * opacity;
        // Premultiplied textures need colour scaled by alpha too: full red at alpha 0.5, untinted
        // and opaque, becomes 128 instead of 255.
        const float k = premultiplied ? a : 1.0f;
        const Color4B color(toByte(std::clamp(p.color.r, 0.0f, 1.0f) * tint.r / 255.0f * k),
                            toByte(std::clamp(p.color.g, 0.0f, 1.0f) * tint.g / 255.0f * k),
                            toByte(std::clamp(p.color.b, 0.0f, 1.0f) * tint.b / 255.0f * k),
                            toByte(a));

        // A square of the particle's size around its centre, turned clockwise by its spin.
        const float half = p.size * 0.5f;
        // Negated because the rotation below turns counter-clockwise; a spin of 90 takes the
        // top-left corner to the top right.
        const float radians = -degreesToRadians(p.rotation);
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        auto corner = [&](float x, float y) {
            return Vec3{x * c - y * s + centre.x, x * s + y * c + centre.y, 0.0f};
        };
        V3F_C4B_T2F_Quad& quad = m_quads[i];
        // Texture v grows downwards, so the bottom corners take 1 and the top ones 0.
        quad.bl = {corner(-half, -half), color, {0.0f, 1.0f}};
        quad.br = {corner(half, -half), color, {1.0f, 1.0f}};
        quad.tl = {corner(-half, half), color, {0.0f, 0.0f}};
        quad.tr = {corner(half, half), color, {1.0f, 0.0f}};
    }
    // The pointer is taken after the resize, which may move the buffer.
    m_command.init(getGlobalZOrder(), m_texture, getProgramState(), getBlendFunc(), m_quads.data(),
                   m_quads.size(), transform, flags);
    renderer->addCommand(m_command);
}

} // namespace engine
