#pragma once

#include <string>

#include "engine/base/Color.h"
#include "framework/effects/KTSpriteShader.h"

// Tints the picture with one colour in HSL: the colour's hue, its saturation times the
// picture's times the saturation scale, the picture's lightness times the colour's times the
// lightness scale. The colour is black and both scales 1 at creation.
class KTSpriteShaderColorHSL : public KTSpriteShader {
public:
    static KTSpriteShaderColorHSL* create(const std::string& file)
    {
        return createEffect<KTSpriteShaderColorHSL>(file);
    }

    void setSaturationScale(float scale) { m_saturationScale = scale; }
    [[nodiscard]] float getSaturationScale() const { return m_saturationScale; }
    void setLuminosityScale(float scale) { m_luminosityScale = scale; }
    [[nodiscard]] float getLuminosityScale() const { return m_luminosityScale; }
    void setMaskColor(const engine::Color3B& color) { m_maskColor = color; }
    [[nodiscard]] const engine::Color3B& getMaskColor() const { return m_maskColor; }

protected:
    friend class KTSpriteShader;
    KTSpriteShaderColorHSL() = default;
    ~KTSpriteShaderColorHSL() override = default;

    [[nodiscard]] const char* getShaderFrag() const override;
    [[nodiscard]] const char* getShaderName() const override { return "colorhsl"; }
    void onDrawBindParameters(engine::ProgramState* state) override;

private:
    float m_saturationScale = 1.0f;
    float m_luminosityScale = 1.0f;
    engine::Color3B m_maskColor = engine::Color3B::BLACK;
};
