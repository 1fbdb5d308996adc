/*
 * Keeps uniform values for a shader program and uploads them when drawing. Setters only store
 * values in slots found by name; apply() makes the program current, sets the built-ins and then
 * replays the slots. A state comes either from create(), with values of its own, or from a table
 * with one shared state per program, where a change made by one user reaches the others. The table
 * has no lock, so its use must stay on one thread.
 */
#include "engine/render/ProgramState.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// The shared states, one per program, kept for the life of the process.
std::unordered_map<GLProgram*, ProgramState*>& sharedStates()
{
    // Allocated and never deleted, so no static destructor tears the table down at exit.
    static auto* s_states = new std::unordered_map<GLProgram*, ProgramState*>();
    return *s_states;
}

} // namespace

ProgramState* ProgramState::create(GLProgram* program)
{
    auto* state = new (std::nothrow) ProgramState();
    if (state && state->initWithGLProgram(program)) {
        state->autorelease();
        return state;
    }
    if (state) state->release();
    return nullptr;
}

ProgramState* ProgramState::getOrCreateWithGLProgramName(const std::string& name)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    if (!program) {
        logDebug("ProgramState::getOrCreateWithGLProgramName", "no program " + name);
        return nullptr;
    }
    return getOrCreateWithGLProgram(program);
}

ProgramState* ProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    if (!program) return nullptr;
    auto& states = sharedStates();
    const auto found = states.find(program);
    if (found != states.end()) return found->second;
    ProgramState* state = create(program);
    if (!state) return nullptr;
    // create() returned an autoreleased object; this reference keeps it alive for the table.
    state->retain();
    program->retain(); // the key stays valid while the state is shared
    states[program] = state;
    return state;
}

ProgramState::~ProgramState()
{
    for (Uniform& uniform : m_uniforms) {
        if (uniform.texture) uniform.texture->release();
    }
    if (m_program) m_program->release();
}

bool ProgramState::initWithGLProgram(GLProgram* program)
{
    if (!program) {
        logDebug("ProgramState::initWithGLProgram", "no program");
        return false;
    }
    assignRetained(m_program, program);
    return true;
}

GLint ProgramState::getUniformLocation(const std::string& name) const
{
    return m_program ? m_program->getUniformLocation(name) : -1;
}

// Finds the slot for a name or adds one, and gives it the requested type, so a name can change
// type between calls. Returns null if the program has no such uniform. The pointer holds only
// until the next slot is added, since m_uniforms may move its elements.
ProgramState::Uniform* ProgramState::slotFor(const std::string& name, UniformType type)
{
    for (Uniform& uniform : m_uniforms) {
        if (uniform.name != name) continue;
        // Only texture values hold a texture.
        if (type != UniformType::Texture && uniform.texture) {
            uniform.texture->release();
            uniform.texture = nullptr;
        }
        uniform.type = type;
        return &uniform;
    }
    // Looked up once and then kept in the slot, so relinking the program could leave stale
    // locations behind.
    const GLint location = getUniformLocation(name);
    // GL also reports -1 for a uniform that the shader compiler removed as unused, so a setter's
    // false need not mean a misspelt name.
    if (location < 0) return nullptr;
    Uniform uniform;
    uniform.name = name;
    uniform.location = location;
    uniform.type = type;
    m_uniforms.push_back(uniform);
    return &m_uniforms.back();
}

bool ProgramState::setUniformFloat(const std::string& name, float value)
{
    Uniform* uniform = slotFor(name, UniformType::Float);
    if (!uniform) return false;
    uniform->values[0] = value;
    return true;
}

bool ProgramState::setUniformVec2(const std::string& name, const Vec2& value)
{
    Uniform* uniform = slotFor(name, UniformType::Vec2);
    if (!uniform) return false;
    uniform->values[0] = value.x;
    uniform->values[1] = value.y;
    return true;
}

bool ProgramState::setUniformVec3(const std::string& name, const Vec3& value)
{
    Uniform* uniform = slotFor(name, UniformType::Vec3);
    if (!uniform) return false;
    uniform->values[0] = value.x;
    uniform->values[1] = value.y;
    uniform->values[2] = value.z;
    return true;
}

bool ProgramState::setUniformVec4(const std::string& name, const Vec4& value)
{
    Uniform* uniform = slotFor(name, UniformType::Vec4);
    if (!uniform) return false;
    uniform->values[0] = value.x;
    uniform->values[1] = value.y;
    uniform->values[2] = value.z;
    uniform->values[3] = value.w;
    return true;
}

bool ProgramState::setUniformMat4(const std::string& name, const Mat4& value)
{
    Uniform* uniform = slotFor(name, UniformType::Mat4);
    if (!uniform) return false;
    // The matrix is copied in memory order and later uploaded untransposed, so GL reads it as
    // column-major.
    std::memcpy(uniform->values, value.m, sizeof(value.m));
    return true;
}

bool ProgramState::setUniformTexture(const std::string& name, Texture2D* texture)
{
    for (const Uniform& uniform : m_uniforms) {
        // A name that already holds a texture keeps its unit, so replacing the texture every frame
        // uses up no further units.
        if (uniform.name == name && uniform.type == UniformType::Texture)
            return setUniformTexture(name, texture, uniform.unit);
    }
    return setUniformTexture(name, texture, nextTextureUnit());
}

bool ProgramState::setUniformTexture(const std::string& name, Texture2D* texture, unsigned unit)
{
    // Checked before slotFor, so a refused call neither adds a slot nor changes the type of an
    // existing one. Automatically chosen units can run into this limit too.
    if (unit >= GLStateCache::kTextureUnits) {
        logDebug("ProgramState::setUniformTexture", "texture unit out of range",
                 static_cast<int>(unit));
        return false;
    }
    Uniform* uniform = slotFor(name, UniformType::Texture);
    if (!uniform) return false;
    assignRetained(uniform->texture, texture);
    uniform->unit = unit;
    return true;
}

// Gives one past the highest unit in use, starting at 1, and does not fill gaps: with units 1 and
// 3 taken the result is 4. Unit 0 is used only if a caller names it.
unsigned ProgramState::nextTextureUnit() const
{
    unsigned unit = 1;
    for (const Uniform& uniform : m_uniforms) {
        if (uniform.type == UniformType::Texture && uniform.unit >= unit) unit = uniform.unit + 1;
    }
    return unit;
}

void ProgramState::apply(const Mat4& transform) const
{
    if (!m_program) return;
    // glUniform calls act on the program in use, so this comes first. The stored values follow the
    // built-ins and win if both write the same uniform.
    m_program->use();
    m_program->setUniformsForBuiltins(transform);
    applyUniforms();
}

// Needs the program to be current already. GL keeps uniform values in the program, so the slots
// are all sent each time: another state of the same program may have overwritten them.
void ProgramState::applyUniforms() const
{
    GLStateCache* cache = GLStateCache::getInstance();
    for (const Uniform& uniform : m_uniforms) {
        const float* v = uniform.values;
        switch (uniform.type) {
        case UniformType::Float:
            glUniform1f(uniform.location, v[0]);
            break;
        case UniformType::Vec2:
            glUniform2f(uniform.location, v[0], v[1]);
            break;
        case UniformType::Vec3:
            glUniform3f(uniform.location, v[0], v[1], v[2]);
            break;
        case UniformType::Vec4:
            glUniform4f(uniform.location, v[0], v[1], v[2], v[3]);
            break;
        case UniformType::Mat4:
            glUniformMatrix4fv(uniform.location, 1, GL_FALSE, v);
            break;
        case UniformType::Texture:
            // A sampler uniform takes the index of the unit, not the name of the texture. A slot
            // with a null texture binds 0.
            glUniform1i(uniform.location, static_cast<GLint>(uniform.unit));
            cache->bindTexture2D(uniform.unit, uniform.texture ? uniform.texture->getName() : 0);
            break;
        }
    }
}

} // namespace engine
