#pragma once

#include <string>

#include "framework/effects/KTSpriteShader.h"

// Blurs the picture with a tent-weighted average over the blur radius (texels) on each axis,
// sampled in radius / sample-count steps. A radius of 0 or less and a sample count of 1 or
// less are ignored (the blur stays as it was). Radius 5 and 3 samples at creation.
class KTSpriteShaderBlur : public KTSpriteShader {
public:
    static KTSpriteShaderBlur* create(const std::string& file)
    {
        return createEffect<KTSpriteShaderBlur>(file);
    }

    void setBlurRadius(float radius);
    [[nodiscard]] float getBlurRadius() const { return m_blurRadius; }
    void setBlurSampleNum(float sampleNum);
    [[nodiscard]] float getBlurSampleNum() const { return m_sampleNum; }

protected:
    friend class KTSpriteShader;
    KTSpriteShaderBlur() = default;
    ~KTSpriteShaderBlur() override = default;

    [[nodiscard]] const char* getShaderFrag() const override;
    [[nodiscard]] const char* getShaderName() const override { return "blur"; }
    void onDrawBindParameters(engine::ProgramState* state) override;

private:
    float m_blurRadius = 5.0f;
    float m_sampleNum = 3.0f;
};

// A fixed 5 x 5 tent blur of about three texels.
class KTSpriteShaderBlurQuick : public KTSpriteShader {
public:
    static KTSpriteShaderBlurQuick* create(const std::string& file)
    {
        return createEffect<KTSpriteShaderBlurQuick>(file);
    }

protected:
    friend class KTSpriteShader;
    KTSpriteShaderBlurQuick() = default;
    ~KTSpriteShaderBlurQuick() override = default;

    [[nodiscard]] const char* getShaderFrag() const override;
    [[nodiscard]] const char* getShaderName() const override { return "blurQuick"; }
    void onDrawBindParameters(engine::ProgramState* state) override;
};

// 1 / the texture's size in pixels (0 without a texture).
engine::Vec2 texelSizeOf(const engine::Texture2D* texture);
