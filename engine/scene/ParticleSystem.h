#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Value.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

enum class ParticleEmitterMode { Gravity, Radius };

// Where living particles are kept when the emitter or its parents move:
//   Free      in the world: a moving emitter (or holder) leaves a trail behind it;
//   Relative  in the emitter's parent: they follow the parent (a holder node) but not the
//             emitter's own position, so moving the emitter itself leaves a trail;
//   Grouped   in the emitter: they move, turn and scale with it.
enum class ParticlePositionType { Free, Relative, Grouped };

// The emission and look of a particle effect, as read from a particle file. Angles in
// degrees (counter-clockwise for the emission angle, clockwise for a particle's spin),
// times in seconds, distances in units, colours 0..1.
struct ParticleSettings {
    ParticleEmitterMode mode = ParticleEmitterMode::Gravity;
    ParticlePositionType positionType = ParticlePositionType::Free;
    float duration = -1.0f; // -1: emits for ever
    int totalParticles = 0; // the most alive at once
    float life = 0.0f, lifeVar = 0.0f;
    float angle = 0.0f, angleVar = 0.0f;
    Vec2 posVar; // emission spread around the emitter
    float startSize = 0.0f, startSizeVar = 0.0f;
    float endSize = 0.0f, endSizeVar = 0.0f; // endSize -1: keeps the start size
    Color4F startColor, startColorVar, endColor, endColorVar;
    float startSpin = 0.0f, startSpinVar = 0.0f;
    float endSpin = 0.0f, endSpinVar = 0.0f;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0.0f, speedVar = 0.0f;
    float radialAccel = 0.0f, radialAccelVar = 0.0f;
    float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;
    bool rotationIsDir = false; // a particle turns to face where it flies
    // Radius mode: from the start radius to the end radius while turning.
    float startRadius = 0.0f, startRadiusVar = 0.0f;
    float endRadius = 0.0f, endRadiusVar = 0.0f; // endRadius -1: keeps the start radius
    float rotatePerSecond = 0.0f, rotatePerSecondVar = 0.0f;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

// A particle emitter: the simulation and the controls. ParticleSystemQuad draws it.
//
// Particle files are property lists with the common particle-designer keys: emitterType
// (0 gravity, 1 radius), duration, maxParticles, particleLifespan(Variance), angle(Variance),
// speed(Variance), gravityx/y, radialAcceleration / radialAccelVariance,
// tangentialAcceleration / tangentialAccelVariance, start/finishParticleSize(Variance),
// startColor* / startColorVariance* / finishColor* / finishColorVariance* (Red, Green,
// Blue, Alpha), rotationStart/End(Variance), sourcePositionVariancex/y, maxRadius(Variance)
// (the start radius), minRadius(Variance) (the end radius), rotatePerSecond(Variance),
// blendFuncSource/Destination (GL enums), textureFileName (beside the file), textureImageData
// (base64 of a gzip'd PNG, used when the texture file is absent), positionType (0 free,
// 1 relative, 2 grouped), rotationIsDir. sourcePositionx/y place the emitter node (callers
// usually move it). Absent blend keys mean straight alpha blending; with a premultiplied
// texture a SRC_ALPHA source factor is drawn as ONE.
//
// Particles are born at a rate of maxParticles / particleLifespan per second while the
// system is active; after `duration` (unless -1) it stops emitting, and the living
// particles run out their lives. The simulation runs in update(), scheduled while the node
// is on stage. Free and relative particles are drawn where the last update left them
// relative to the emitter: a drawing that places the tree differently only for itself (a
// capture scales and moves the captured node, a render texture visits it under another
// parent) shows them beside their emitter as on the screen, not left behind.
class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1.0f;

    // Random numbers of every particle system come from one generator; tests seed it.
    static void setRandomSeed(uint32_t seed);

    [[nodiscard]] bool initWithFile(const std::string& plistFile);
    // `folder` (ending with "/" or empty) is where textureFileName is looked for first.
    [[nodiscard]] bool initWithDictionary(const ValueMap& dictionary, const std::string& folder,
                                          const std::string& nameForLog);
    [[nodiscard]] bool initWithSettings(const ParticleSettings& settings, Texture2D* texture);

    // ---- running ----
    // Starts emitting again from the beginning; living particles are removed.
    void resetSystem();
    // Stops emitting; living particles run out their lives.
    void stopSystem();
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isFull() const { return m_particles.size() >= m_capacity; }
    [[nodiscard]] size_t getParticleCount() const { return m_particles.size(); }
    // When set, the system removes itself from its parent once it has stopped and its last
    // particle has died.
    void setAutoRemoveOnFinish(bool autoRemove) { m_autoRemoveOnFinish = autoRemove; }
    [[nodiscard]] bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    // Seconds of emission from the last reset; -1 (any negative) for ever.
    void setDuration(float duration) { m_settings.duration = duration; }
    [[nodiscard]] float getDuration() const { return m_settings.duration; }
    [[nodiscard]] float getElapsed() const { return m_elapsed; }

    // ---- settings ----
    [[nodiscard]] const ParticleSettings& getSettings() const { return m_settings; }
    // Also sets the emission rate (total / life); particles past a smaller total are dropped.
    void setSettings(const ParticleSettings& settings);
    [[nodiscard]] float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond > 0.0f ? perSecond : 0.0f; }
    [[nodiscard]] int getTotalParticles() const { return m_settings.totalParticles; }
    void setPositionType(ParticlePositionType type) { m_settings.positionType = type; }
    [[nodiscard]] ParticlePositionType getPositionType() const { return m_settings.positionType; }
    [[nodiscard]] ParticleEmitterMode getEmitterMode() const { return m_settings.mode; }
    void setBlendFunc(const BlendFunc& blend) { m_settings.blend = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return m_settings.blend; }
    void setTexture(Texture2D* texture);
    [[nodiscard]] Texture2D* getTexture() const { return m_texture; }

    // ---- node ----
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    // A living particle. `pos` is measured from the emission origin, in the emitter's units.
    struct Particle {
        Vec2 pos;
        Vec2 origin; // Free: world point; Relative: parent point; Grouped: unused
        Color4F color;
        Color4F deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f; // degrees, clockwise
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        // Radius mode.
        Vec2 spread;                   // the emission offset the circle is drawn around
        float angle = 0.0f;            // radians
        float degreesPerSecond = 0.0f; // radians per second, despite the name
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    };

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Where a particle is drawn, in the emitter's space, for its position type (through the
    // placement of the emitter at the last update).
    [[nodiscard]] Vec2 drawPosition(const Particle& particle) const;

    std::vector<Particle> m_particles; // the living ones
    ParticleSettings m_settings;
    Texture2D* m_texture = nullptr; // retained

private:
    void emitParticle(const Vec2& origin);
    [[nodiscard]] Vec2 emissionOrigin() const;
    void advanceParticle(Particle& particle, float dt) const;
    // Takes the emitter's placement that the particles of this update are measured in.
    void rememberPlacement();
    [[nodiscard]] static float random11();

    size_t m_capacity = 0;       // the total the system was made for
    float m_emissionRate = 0.0f; // particles a second
    float m_emitCounter = 0.0f;
    float m_elapsed = 0.0f;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    // The emitter's placement at the last update: world to emitter (free particles) and
    // parent to emitter (relative ones).
    AffineTransform m_worldToNode = AffineTransform::IDENTITY;
    AffineTransform m_parentToNode = AffineTransform::IDENTITY;
};

} // namespace engine
