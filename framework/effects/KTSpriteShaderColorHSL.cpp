/*
 * Hands the tint colour and the two scales to the HSL program as uniforms.
 */
#include "framework/effects/KTSpriteShaderColorHSL.h"

#include "engine/render/ProgramState.h"
#include "framework/effects/KTSpriteShaderPrograms.h"

const char* KTSpriteShaderColorHSL::getShaderFrag() const
{
    return effectprograms::kColorHSL;
}

void KTSpriteShaderColorHSL::onDrawBindParameters(engine::ProgramState* state)
{
    // rgbToHsl in the program works on components 0..1, so a byte of 51 goes over as 0.2.
    constexpr float kByte = 255.0f;
    state->setUniformVec3("c_mask", engine::Vec3{m_maskColor.r / kByte, m_maskColor.g / kByte,
                                                 m_maskColor.b / kByte});
    state->setUniformFloat("s_scale", m_saturationScale);
    state->setUniformFloat("l_scale", m_luminosityScale);
}
