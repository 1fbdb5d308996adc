#pragma once

#include <string>
#include <vector>

#include "engine/render/QuadCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/ParticleSystem.h"

namespace engine {

// A particle system drawn as one textured quad per particle, all in one command: each
// particle is a square of its size, turned by its spin, tinted by its colour and by the
// node's displayed colour and opacity.
class ParticleSystemQuad : public ParticleSystem {
public:
    // Null (one diagnostic line) when the file is missing, unreadable or no particle file.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // An effect made in code; a null texture draws the default soft dot.
    static ParticleSystemQuad* createWithSettings(const ParticleSettings& settings,
                                                  Texture2D* texture = nullptr);

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override = default;

private:
    std::vector<V3F_C4B_T2F_Quad> m_quads; // rebuilt at every draw, node space
    QuadCommand m_command;
};

} // namespace engine
