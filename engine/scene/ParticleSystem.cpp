/*
 * Simulates a particle emitter: settings come from a property list or a ready ParticleSettings,
 * and update() then ages, moves and gives birth to particles frame by frame. initWithFile leads to
 * initWithDictionary, which turns the keys into settings and finds a texture, and then to
 * initWithSettings, where both ways of setting up meet. Each birth draws its variations from one
 * generator shared by all systems, and stores rates of change per second that advanceParticle only
 * has to multiply by time. A particle keeps the origin it was born at apart from its offset, and
 * drawPosition joins the two through the matrices that update() stored, so update() has to run
 * before positions follow a moved emitter.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/base/AffineTransform.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/EncodedData.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// One draw command holds at most 16384 quads.
constexpr int kMaxParticles = 16000;
// The dot is kept in the texture cache under this key, so it is drawn once and shared by the
// systems that fall back to it.
constexpr const char* kDefaultTextureKey = "__particle_default_texture";
constexpr int kDefaultTextureSide = 16;
// Deltas are spread over at least this life, so a particle born dead divides by no zero.
constexpr float kMinLifeSec = 1e-6f;

std::mt19937& generator()
{
    // 5489 is the default seed of std::mt19937, so a run that never calls setRandomSeed starts
    // from the same sequence each time.
    static std::mt19937 s_generator(5489u);
    return s_generator;
}

float number(const ValueMap& dictionary, const char* key, float fallback = 0.0f)
{
    // An absent key gives the fallback, 0 unless the caller names another. initWithDictionary
    // therefore overwrites the defaults of ParticleSettings even for keys the file lacks.
    auto found = dictionary.find(key);
    return found == dictionary.end() ? fallback : found->second.asFloat();
}

// The first key present of two spellings.
float number(const ValueMap& dictionary, const char* key, const char* otherKey)
{
    // The first spelling wins whenever it is present, even with the value 0; the other is read
    // only when the first is absent.
    auto found = dictionary.find(key);
    if (found != dictionary.end()) return found->second.asFloat();
    return number(dictionary, otherKey);
}

// A whole-number key (a count, a type or a blend factor): its value cut to an int, or
// `fallback` when it is absent, or with one log line when it is no number an int can hold.
int wholeNumber(const ValueMap& dictionary, const char* key, int fallback,
                const std::string& nameForLog)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end()) return fallback;
    // Read as a double because casting an out-of-range value to int is undefined; the range has to
    // be checked first. A value of 2.9 becomes 2, and -2147483648.5 still fits, as -2147483648.
    const double value = found->second.asDouble();
    // The open range (INT_MIN - 1, INT_MAX + 1) is what truncation maps into an int; NaN fails.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        logDebug("ParticleSystem::initWithDictionary",
                 std::string(key) + " out of range in " + nameForLog + ", using", fallback);
        return fallback;
    }
    return static_cast<int>(value);
}

std::string text(const ValueMap& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? std::string() : found->second.asString();
}

Color4F color(const ValueMap& dictionary, const std::string& stem)
{
    // Components are read one by one, and an absent one is 0, alpha included: a file that gives
    // only Red, Green and Blue gets a fully transparent colour.
    return {
        number(dictionary, (stem + "Red").c_str()), number(dictionary, (stem + "Green").c_str()),
        number(dictionary, (stem + "Blue").c_str()), number(dictionary, (stem + "Alpha").c_str())};
}

bool isBlendFactor(int value)
{
    // GL_ZERO and GL_ONE are 0 and 1, apart from the continuous run of the other factors, hence
    // the separate tests.
    return value == GL_ZERO || value == GL_ONE ||
           (value >= GL_SRC_COLOR && value <= GL_SRC_ALPHA_SATURATE) ||
           (value >= 0x8001 && value <= 0x8004); // the constant colour and alpha factors
}

// The blend of the file; absent keys mean ordinary (straight) alpha blending.
BlendFunc readBlend(const ValueMap& dictionary, const std::string& nameForLog)
{
    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const bool hasSource = dictionary.count("blendFuncSource") != 0;
    const bool hasDestination = dictionary.count("blendFuncDestination") != 0;
    // With one key present the work goes on, and the missing factor takes its half of straight
    // alpha blending.
    if (!hasSource && !hasDestination) return blend;
    // A factor beyond an int's range reads as that factor's default (one line).
    const int source = wholeNumber(dictionary, "blendFuncSource", GL_SRC_ALPHA, nameForLog);
    const int destination =
        wholeNumber(dictionary, "blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA, nameForLog);
    // GL_SRC_ALPHA_SATURATE passes isBlendFactor but is taken here as a source only, so a
    // destination of that value is refused too.
    if (!isBlendFactor(source) || !isBlendFactor(destination) ||
        destination == GL_SRC_ALPHA_SATURATE) {
        // Logs the factor that failed: the source if it is the bad one, otherwise the destination.
        logDebug("ParticleSystem::initWithDictionary", "unknown blend factor in " + nameForLog,
                 isBlendFactor(source) ? destination : source);
        // One bad factor discards both, so a valid source is never paired with a destination the
        // file did not ask for.
        return blend;
    }
    blend.src = static_cast<GLenum>(source);
    blend.dst = static_cast<GLenum>(destination);
    return blend;
}

// The maxParticles key: 0 when absent, not positive or no number, and one more than a system
// holds for any larger number, infinity included (setSettings keeps its most, with a line).
int particleCount(const ValueMap& dictionary)
{
    auto found = dictionary.find("maxParticles");
    if (found == dictionary.end()) return 0;
    const double value = found->second.asDouble();
    if (!(value > 0.0)) return 0; // NaN too
    // Returning 16001 for anything larger keeps the cast below in range and still lets setSettings
    // see that the limit was passed. Fractions are cut, so 0.5 gives 0 and initWithDictionary
    // refuses the file.
    if (value > kMaxParticles) return kMaxParticles + 1;
    return static_cast<int>(value);
}

ParticlePositionType positionType(int value)
{
    switch (value) {
    case 1:
        return ParticlePositionType::Relative;
    case 2:
        return ParticlePositionType::Grouped;
    // An unknown number is treated like 0, so a file with an odd positionType still loads.
    default:
        return ParticlePositionType::Free;
    }
}

// A soft white dot, for effects whose picture is missing.
Texture2D* defaultTexture()
{
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* texture = cache->getTextureForKey(kDefaultTextureKey)) return texture;
    std::vector<uint8_t> rgba(kDefaultTextureSide * kDefaultTextureSide * 4);
    // The centre lies between the two middle pixels, at 7.5 for a side of 16, which keeps the dot
    // symmetric.
    const float centre = (kDefaultTextureSide - 1) * 0.5f;
    for (int y = 0; y < kDefaultTextureSide; ++y) {
        for (int x = 0; x < kDefaultTextureSide; ++x) {
            // Distance from the centre as a share of the half side, 8. Pixel (7, 7) is 0.707 away,
            // giving d = 0.088 and alpha 232; the corner (0, 0) is 10.6 away, giving d = 1.33,
            // which the clamp turns into alpha 0.
            const float d = std::hypot(x - centre, y - centre) / (kDefaultTextureSide * 0.5f);
            const auto a =
                static_cast<uint8_t>(std::lround(std::clamp(1.0f - d, 0.0f, 1.0f) * 255.0f));
            uint8_t* p = rgba.data() + (y * kDefaultTextureSide + x) * 4;
            p[0] = p[1] = p[2] = p[3] = a; // premultiplied white
        }
    }
    Image* image =
        Image::createWithRawData(kDefaultTextureSide, kDefaultTextureSide, rgba.data(), true);
    return image ? cache->addImage(image, kDefaultTextureKey) : nullptr;
}

// The texture of a particle file: the named file beside it (or through the search paths),
// else the embedded picture, else the default dot.
Texture2D* readTexture(const ValueMap& dictionary, const std::string& folder,
                       const std::string& nameForLog)
{
    FileUtils* files = FileUtils::getInstance();
    TextureCache* cache = TextureCache::getInstance();
    const std::string name = text(dictionary, "textureFileName");
    if (!name.empty()) {
        // An absolute name is used as it stands; any other is first tried in the particle file's
        // own folder.
        const std::string beside = FileUtils::isAbsolutePath(name) ? name : folder + name;
        if (files->isFileExist(beside)) {
            if (Texture2D* texture = cache->addImage(beside)) return texture;
        } else if (files->isFileExist(name)) {
            if (Texture2D* texture = cache->addImage(name)) return texture;
        }
    }
    const std::string data = text(dictionary, "textureImageData");
    if (!data.empty()) {
        // Keyed by the particle file, so two files embedding different pictures under one
        // name do not share a texture.
        const std::string key = nameForLog + "#" + name;
        // Looked up before decoding, so a second system from the same file skips the decoding.
        // This makes nameForLog part of a cache key: callers that pass one name for different
        // dictionaries with the same textureFileName would share the first picture.
        if (Texture2D* texture = cache->getTextureForKey(key)) return texture;
        if (Image* image = EncodedData::decodeImage(data, nameForLog)) {
            if (Texture2D* texture = cache->addImage(image, key)) return texture;
        }
    }
    logDebug("ParticleSystem::initWithDictionary", "no texture for " + nameForLog + ": " + name);
    return defaultTexture();
}

} // namespace

// ---------------------------------------------------------------------------------------
void ParticleSystem::setRandomSeed(uint32_t seed)
{
    generator().seed(seed);
}

float ParticleSystem::random11()
{
    // 24 random bits, the same on every standard library.
    const uint32_t bits = generator()() >> 8;
    // Maps 0 to -1 and 0xFFFFFF to 1, both ends included, so `value + variance * random11()`
    // covers value ± variance. A float holds 24-bit whole numbers exactly, which is why eight bits
    // are dropped above.
    return static_cast<float>(bits) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
}

ParticleSystem::~ParticleSystem()
{
    // Gives back the reference that setTexture took.
    if (m_texture) m_texture->release();
}

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        logDebug("ParticleSystem::initWithFile", "missing particle file " + plistFile);
        return false;
    }
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    if (dictionary.empty()) return false; // the reader has logged why
    const size_t slash = fullPath.find_last_of('/');
    // Keeps the slash, as initWithDictionary joins folder and file name without adding one:
    // "effects/fire.plist" gives "effects/".
    const std::string folder =
        slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    // The full path serves as nameForLog, which also keeps the cache keys of embedded pictures
    // apart from file to file.
    return initWithDictionary(dictionary, folder, fullPath);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& folder,
                                        const std::string& nameForLog)
{
    ParticleSettings s;
    const int total = particleCount(dictionary);
    // The only key a file must have; the others fall back to a default.
    if (total <= 0) {
        logDebug("ParticleSystem::initWithDictionary", "no maxParticles in " + nameForLog);
        return false;
    }
    s.totalParticles = total;
    s.mode = wholeNumber(dictionary, "emitterType", 0, nameForLog) == 1
                 ? ParticleEmitterMode::Radius
                 : ParticleEmitterMode::Gravity;
    s.positionType = positionType(wholeNumber(dictionary, "positionType", 0, nameForLog));
    // The one plain number whose absence does not mean 0: without the key the system emits until
    // it is stopped.
    s.duration = number(dictionary, "duration", kDurationInfinity);
    s.life = number(dictionary, "particleLifespan");
    s.lifeVar = number(dictionary, "particleLifespanVariance");
    s.angle = number(dictionary, "angle");
    s.angleVar = number(dictionary, "angleVariance");
    s.posVar = Vec2(number(dictionary, "sourcePositionVariancex"),
                    number(dictionary, "sourcePositionVariancey"));
    s.startSize = number(dictionary, "startParticleSize");
    s.startSizeVar = number(dictionary, "startParticleSizeVariance");
    s.endSize = number(dictionary, "finishParticleSize");
    s.endSizeVar = number(dictionary, "finishParticleSizeVariance");
    s.startColor = color(dictionary, "startColor");
    s.startColorVar = color(dictionary, "startColorVariance");
    s.endColor = color(dictionary, "finishColor");
    s.endColorVar = color(dictionary, "finishColorVariance");
    s.startSpin = number(dictionary, "rotationStart");
    s.startSpinVar = number(dictionary, "rotationStartVariance");
    s.endSpin = number(dictionary, "rotationEnd");
    s.endSpinVar = number(dictionary, "rotationEndVariance");
    s.gravity = Vec2(number(dictionary, "gravityx"), number(dictionary, "gravityy"));
    s.speed = number(dictionary, "speed");
    s.speedVar = number(dictionary, "speedVariance");
    s.radialAccel = number(dictionary, "radialAcceleration");
    s.radialAccelVar = number(dictionary, "radialAccelVariance", "radialAccelerationVariance");
    s.tangentialAccel = number(dictionary, "tangentialAcceleration");
    s.tangentialAccelVar =
        number(dictionary, "tangentialAccelVariance", "tangentialAccelerationVariance");
    s.rotationIsDir = number(dictionary, "rotationIsDir") != 0.0f;
    s.startRadius = number(dictionary, "maxRadius");
    s.startRadiusVar = number(dictionary, "maxRadiusVariance");
    s.endRadius = number(dictionary, "minRadius");
    s.endRadiusVar = number(dictionary, "minRadiusVariance");
    s.rotatePerSecond = number(dictionary, "rotatePerSecond");
    s.rotatePerSecondVar = number(dictionary, "rotatePerSecondVariance");
    s.blend = readBlend(dictionary, nameForLog);
    // Only logged: the system is still made, but setSettings gives it an emission rate of 0, so
    // nothing is born unless setEmissionRate is called.
    if (s.life <= 0.0f) {
        logDebug("ParticleSystem::initWithDictionary",
                 "particle life is not positive in " + nameForLog);
    }

    Texture2D* texture = readTexture(dictionary, folder, nameForLog);
    // Files are written for straight-alpha pictures; the texture cache premultiplies, so
    // the source factor that multiplies by alpha is already in the pixels.
    if (texture && texture->hasPremultipliedAlpha() && s.blend.src == GL_SRC_ALPHA)
        s.blend.src = GL_ONE;
    if (!initWithSettings(s, texture)) return false;
    // The position belongs to the node and not to the settings, so it is set here, once Node::init
    // has succeeded.
    setPosition(Vec2(number(dictionary, "sourcePositionx"), number(dictionary, "sourcePositiony")));
    return true;
}

bool ParticleSystem::initWithSettings(const ParticleSettings& settings, Texture2D* texture)
{
    if (!Node::init()) return false;
    setSettings(settings);
    // A null texture means the default dot, so a caller may leave the picture out.
    setTexture(texture ? texture : defaultTexture());
    m_active = true;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    return true;
}

void ParticleSystem::setSettings(const ParticleSettings& settings)
{
    m_settings = settings;
    if (m_settings.totalParticles > kMaxParticles) {
        logDebug("ParticleSystem::setSettings", "too many particles, keeping", kMaxParticles);
        m_settings.totalParticles = kMaxParticles;
    }
    // A negative total would become a huge number in the cast to size_t below.
    m_settings.totalParticles = std::max(0, m_settings.totalParticles);
    m_capacity = static_cast<size_t>(m_settings.totalParticles);
    // Room for the full total is taken at once. update() gives birth only below m_capacity, so the
    // vector does not reallocate in the middle of a frame.
    m_particles.reserve(m_capacity);
    if (m_particles.size() > m_capacity) m_particles.resize(m_capacity);
    // The rate that keeps the total alive in a steady state: 100 particles living 2 seconds need
    // 50 births a second. It replaces a rate set earlier with setEmissionRate, so that call has to
    // come after this one.
    m_emissionRate = m_settings.life > 0.0f
                         ? static_cast<float>(m_settings.totalParticles) / m_settings.life
                         : 0.0f;
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    assignRetained(m_texture, texture);
}

// ---------------------------------------------------------------------------------------
void ParticleSystem::resetSystem()
{
    m_active = true;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    // clear() keeps the reserved memory, so starting again allocates nothing.
    m_particles.clear();
}

void ParticleSystem::stopSystem()
{
    // Only resetSystem and initWithSettings turn emission on again. update() also comes through
    // here when the duration has run out.
    m_active = false;
    m_elapsed = m_settings.duration;
    m_emitCounter = 0.0f;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // Particles are aged only while the node is on stage; leaving it freezes them as they are, and
    // they go on from there when it enters again.
    scheduleUpdate();
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

Vec2 ParticleSystem::emissionOrigin() const
{
    // The point is taken in the space that must hold the particle still: the world, the emitter's
    // parent, or the emitter itself, where the origin is simply zero. drawPosition maps it back
    // with the matching matrix, so the two switches have to change together.
    switch (m_settings.positionType) {
    case ParticlePositionType::Free:
        return convertToWorldSpace(Vec2::ZERO);
    case ParticlePositionType::Relative:
        return getNodeToParentAffineTransform().applyPoint(Vec2::ZERO);
    case ParticlePositionType::Grouped:
        return Vec2::ZERO;
    }
    return Vec2::ZERO;
}

void ParticleSystem::rememberPlacement()
{
    // Both, so a position type changed between an update and a drawing has its own.
    m_worldToNode = getWorldToNodeAffineTransform();
    m_parentToNode = getNodeToParentAffineTransform().invert();
}

void ParticleSystem::update(float dt)
{
    // The placement the origins of this update's births are taken in; drawing goes through
    // it too, so a drawing that moves the emitter only for itself cannot shift the particles.
    rememberPlacement();

    // The living particles age by the frame...
    for (size_t i = 0; i < m_particles.size();) {
        Particle& particle = m_particles[i];
        particle.timeToLive -= dt;
        if (particle.timeToLive > 0.0f) {
            advanceParticle(particle, dt);
            ++i;
        } else {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. The index stays put, because the particle moved in has not been aged
            // yet.
            particle = m_particles.back();
            m_particles.pop_back();
        }
    }

    // ...and those born during it by the part of it after their birth, so a long frame
    // spreads its particles along their paths instead of bunching them at the emitter.
    if (m_active && m_emissionRate > 0.0f) {
        const float interval = 1.0f / m_emissionRate;
        // Time is saved up only while there is room; otherwise a full system would collect births
        // and release them in a burst once particles die.
        if (m_particles.size() < m_capacity) m_emitCounter += dt;
        if (m_emitCounter > interval && m_particles.size() < m_capacity) {
            const Vec2 origin = emissionOrigin();
            // With a rate of 10 the interval is 0.1; a frame of 0.35 from an empty counter bears
            // three particles, aged 0.25, 0.15 and 0.05, and carries 0.05 over to the next frame.
            // The counter shrinks even when a particle is dropped below, so the loop ends.
            while (m_particles.size() < m_capacity && m_emitCounter > interval) {
                m_emitCounter -= interval;
                emitParticle(origin);
                Particle& born = m_particles.back();
                // What is left in the counter is the time since this birth. It can exceed the
                // frame when time was carried over from earlier ones, and a particle must not be
                // older than the frame it is born in.
                const float age = std::min(m_emitCounter, dt);
                born.timeToLive -= age;
                if (born.timeToLive > 0.0f) {
                    advanceParticle(born, age);
                } else {
                    // A life shorter than its age in this frame means the particle was born and
                    // died between two drawings. It is the last in the vector, so popping it
                    // removes exactly this one.
                    m_particles.pop_back();
                }
            }
        }
        m_elapsed += dt;
        // Checked after the births, so the frame that passes the duration still emits in full. A
        // negative duration never gets here, which is how an endless system runs.
        if (m_settings.duration >= 0.0f && m_settings.duration < m_elapsed) stopSystem();
    }

    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && getParent()) {
        // Kept alive until the frame ends: this update is still on the stack.
        retain();
        autorelease();
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::emitParticle(const Vec2& origin)
{
    const ParticleSettings& s = m_settings;
    Particle p;
    // A variance larger than the life can give a negative result, which is cut to 0; update() then
    // drops such a particle right after its birth.
    p.timeToLive = std::max(0.0f, s.life + s.lifeVar * random11());
    const float life = std::max(p.timeToLive, kMinLifeSec);
    p.origin = origin;
    p.spread = Vec2(s.posVar.x * random11(), s.posVar.y * random11());
    // Measured from the origin, which is stored apart, so moving the emitter later does not alter
    // it.
    p.pos = p.spread;

    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Both ends are clamped before the rate is worked out, so the colour moves in a straight line
    // between two valid ones.
    const Color4F start(clamp01(s.startColor.r + s.startColorVar.r * random11()),
                        clamp01(s.startColor.g + s.startColorVar.g * random11()),
                        clamp01(s.startColor.b + s.startColorVar.b * random11()),
                        clamp01(s.startColor.a + s.startColorVar.a * random11()));
    const Color4F end(clamp01(s.endColor.r + s.endColorVar.r * random11()),
                      clamp01(s.endColor.g + s.endColorVar.g * random11()),
                      clamp01(s.endColor.b + s.endColorVar.b * random11()),
                      clamp01(s.endColor.a + s.endColorVar.a * random11()));
    p.color = start;
    // Change per second: alpha from 1 to 0 over a life of 2 seconds gives -0.5.
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life,
                           (end.b - start.b) / life, (end.a - start.a) / life);

    p.size = std::max(0.0f, s.startSize + s.startSizeVar * random11());
    // -1 is a marker and not a size, so it is tested before the variance is added, and the end
    // variance is ignored with it.
    if (s.endSize == -1.0f) {
        p.deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, s.endSize + s.endSizeVar * random11());
        p.deltaSize = (endSize - p.size) / life;
    }

    p.rotation = s.startSpin + s.startSpinVar * random11();
    const float endSpin = s.endSpin + s.endSpinVar * random11();
    // The end spin is a final angle, not a speed. A file with rotationStart 90 and no rotationEnd
    // turns its particles back to 0 over their lives.
    p.deltaRotation = (endSpin - p.rotation) / life;

    const float angle = degreesToRadians(s.angle + s.angleVar * random11());
    switch (s.mode) {
    case ParticleEmitterMode::Gravity: {
        const float speed = s.speed + s.speedVar * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = s.radialAccel + s.radialAccelVar * random11();
        p.tangentialAccel = s.tangentialAccel + s.tangentialAccelVar * random11();
        // The heading is counter-clockwise and the spin clockwise, hence the sign: a particle
        // flying straight up, at 90 degrees, gets -90.
        if (s.rotationIsDir) p.rotation = -radiansToDegrees(p.dir.getAngle());
        break;
    }
    case ParticleEmitterMode::Radius: {
        const float startRadius = s.startRadius + s.startRadiusVar * random11();
        const float endRadius = s.endRadius + s.endRadiusVar * random11();
        p.radius = startRadius;
        // As with the size, the marker is tested on the setting itself, before any variance.
        p.deltaRadius = s.endRadius == -1.0f ? 0.0f : (endRadius - startRadius) / life;
        p.angle = angle;
        // Converted here because advanceParticle adds it to `angle`, which is in radians.
        p.degreesPerSecond =
            degreesToRadians(s.rotatePerSecond + s.rotatePerSecondVar * random11());
        // The minus signs put the particle opposite the angle: at angle 0 and radius 50 it starts
        // at (-50, 0) from its spread point. advanceParticle uses the same formula, and the two
        // must agree or particles would jump on their first step.
        p.pos = p.spread + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        break;
    }
    }
    m_particles.push_back(p);
}

void ParticleSystem::advanceParticle(Particle& p, float dt) const
{
    switch (m_settings.mode) {
    case ParticleEmitterMode::Gravity: {
        // Radial acceleration points away from the emission origin, tangential across it.
        Vec2 radial = (p.pos.x != 0.0f || p.pos.y != 0.0f) ? p.pos.getNormalized() : Vec2::ZERO;
        // The outward direction turned a quarter counter-clockwise: (1, 0) gives (0, 1). It has to
        // be taken before `radial` is scaled, or the radial acceleration would be mixed into it.
        Vec2 tangential(-radial.y, radial.x);
        radial *= p.radialAccel;
        tangential *= p.tangentialAccel;
        // Velocity changes first and the position then uses the new one: from rest, with gravity
        // -10 and a step of 0.1, the speed becomes -1 and the particle moves by -0.1.
        p.dir += (radial + tangential + m_settings.gravity) * dt;
        p.pos += p.dir * dt;
        break;
    }
    case ParticleEmitterMode::Radius:
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Worked out anew from angle and radius, not added to the old position, so rounding errors
        // do not push the particle off its circle.
        p.pos = p.spread + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        break;
    }
    // No clamp is needed for the range: update() does not advance a particle past its life, so the
    // colour stays between its two clamped ends, rounding aside.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

Vec2 ParticleSystem::drawPosition(const Particle& particle) const
{
    // Only the origin goes through the matrix; the offset is already in the emitter's units. If an
    // unturned, unscaled emitter moves from x = 100 to 130, a free particle born at 100 has its
    // origin at -30 in the emitter's space and so stays in place on screen.
    switch (m_settings.positionType) {
    case ParticlePositionType::Free:
        return m_worldToNode.applyPoint(particle.origin) + particle.pos;
    case ParticlePositionType::Relative:
        return m_parentToNode.applyPoint(particle.origin) + particle.pos;
    case ParticlePositionType::Grouped:
        return particle.pos;
    }
    return particle.pos;
}

} // namespace engine
