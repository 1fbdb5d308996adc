/*
 * Gives a sprite its own fragment program while sharing the compiled program by name. Setting a
 * texture looks up or compiles the program and attaches a program state private to the sprite;
 * each draw then writes the mask and the effect's values into that state before the base class
 * draws.
 */
#include "framework/effects/KTSpriteShader.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture2D.h"

namespace {
constexpr const char* kMaskUniform = "u_mask";
}

engine::GLProgram* KTSpriteShader::addShader(const std::string& name, const char* fragmentText)
{
    engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
    // A cached name wins and the text is then ignored, so two different programs must not share a
    // name.
    if (engine::GLProgram* cached = cache->getGLProgram(name)) return cached;
    engine::GLProgram* program = engine::GLProgram::createWithByteArrays(
        engine::shaders::kPositionTextureColorNoMvpVertex, fragmentText);
    if (!program) {
        engine::logDebug("KTSpriteShader::addShader", "program does not compile: " + name);
        return nullptr;
    }
    cache->addGLProgram(program, name);
    return program;
}

engine::GLProgram* KTSpriteShader::getShader(const std::string& name)
{
    return engine::GLProgramCache::getInstance()->getGLProgram(name);
}

KTSpriteShader::~KTSpriteShader()
{
    if (m_maskTexture) m_maskTexture->release();
    if (m_shaderState) m_shaderState->release();
}

void KTSpriteShader::setMaskTexture(engine::Texture2D* texture)
{
    if (texture == m_maskTexture) return;
    if (texture) texture->retain();
    if (m_maskTexture) m_maskTexture->release();
    m_maskTexture = texture;
}

bool KTSpriteShader::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect,
                                     bool rotated)
{
    if (!KTSprite::initWithTexture(texture, rect, rotated)) return false;
    // Both getters are pure virtual here, so this has to run on a fully constructed effect, as
    // createEffect does.
    engine::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    if (!program) return true; // drawn plain; createEffect refuses such a sprite
    // Setting another texture later keeps the existing state, with its uniform values, as long as
    // the program is the same.
    if (!m_shaderState || m_shaderState->getGLProgram() != program) {
        engine::ProgramState* state = engine::ProgramState::create(program);
        if (!state) return true;
        state->retain();
        if (m_shaderState) m_shaderState->release();
        m_shaderState = state;
    }
    m_maskLocation = program->getUniformLocation(kMaskUniform);
    setProgramState(m_shaderState);
    // Called last, when the state and mask location are ready; it runs again on each later
    // successful setup.
    onInitShaderEnded();
    return true;
}

void KTSpriteShader::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    // If another program state has been put on the node, the effect's uniforms are skipped and the
    // sprite draws with that state.
    if (renderer && m_shaderState && getProgramState() == m_shaderState) onDraw(transform, flags);
    KTSpriteBlendEquation::draw(renderer, transform, flags);
}

void KTSpriteShader::onDraw(const engine::Mat4& transform, uint32_t flags)
{
    (void)transform;
    (void)flags;
    // Without a mask the sampler reads texture 0 (black), never a stale mask.
    if (m_maskLocation != -1) m_shaderState->setUniformTexture(kMaskUniform, m_maskTexture);
    onDrawBindParameters(m_shaderState);
}
