/*
 * Feeds the two blur programs: onDrawBindParameters turns the texture's size and the blur settings
 * into uniforms, while the kernels themselves live in the program text. The quick blur passes the
 * texel size alone, as its radius and weights are fixed there.
 */
#include "framework/effects/KTSpriteShaderBlur.h"

#include "engine/render/ProgramState.h"
#include "engine/render/Texture2D.h"
#include "framework/effects/KTSpriteShaderPrograms.h"

engine::Vec2 texelSizeOf(const engine::Texture2D* texture)
{
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return {};
    return {1.0f / static_cast<float>(texture->getPixelsWide()),
            1.0f / static_cast<float>(texture->getPixelsHigh())};
}

void KTSpriteShaderBlur::setBlurRadius(float radius)
{
    if (radius <= 0.0f) return;
    m_blurRadius = radius;
}

void KTSpriteShaderBlur::setBlurSampleNum(float sampleNum)
{
    if (sampleNum <= 1.0f) return;
    m_sampleNum = sampleNum;
}

const char* KTSpriteShaderBlur::getShaderFrag() const
{
    return effectprograms::kBlur;
}

void KTSpriteShaderBlur::onDrawBindParameters(engine::ProgramState* state)
{
    state->setUniformVec2("resolution", texelSizeOf(getTexture()));
    state->setUniformFloat("blurRadius", m_blurRadius);
    state->setUniformFloat("sampleNum", m_sampleNum);
    // Radius 5 with 3 samples gives steps of 1.667 texels; setBlurSampleNum refuses counts of 1 or
    // less, which keeps the divisor off zero.
    state->setUniformFloat("sampleStep", m_blurRadius / m_sampleNum);
}

const char* KTSpriteShaderBlurQuick::getShaderFrag() const
{
    return effectprograms::kBlurQuick;
}

void KTSpriteShaderBlurQuick::onDrawBindParameters(engine::ProgramState* state)
{
    state->setUniformVec2("resolution", texelSizeOf(getTexture()));
}
