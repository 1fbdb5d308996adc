/*
 * Passes the block size and the texture's size to the mosaic program.
 */
#include "framework/effects/KTSpriteShaderMosaic.h"

#include "engine/render/ProgramState.h"
#include "engine/render/Texture2D.h"
#include "framework/effects/KTSpriteShaderPrograms.h"

void KTSpriteShaderMosaic::setMosaic(float mosaic)
{
    if (mosaic <= 0.0f) return;
    m_mosaic = mosaic;
}

const char* KTSpriteShaderMosaic::getShaderFrag() const
{
    return effectprograms::kMosaic;
}

void KTSpriteShaderMosaic::onDrawBindParameters(engine::ProgramState* state)
{
    const engine::Texture2D* texture = getTexture();
    // The size goes over in pixels, not as the reciprocal the blur uses, because the program
    // divides by it; without a texture, 1 x 1 keeps that division off zero.
    const engine::Vec2 size = texture ? engine::Vec2(static_cast<float>(texture->getPixelsWide()),
                                                     static_cast<float>(texture->getPixelsHigh()))
                                      : engine::Vec2(1.0f, 1.0f);
    state->setUniformVec2("resolution", size);
    state->setUniformFloat("mosaic", m_mosaic);
}
