#pragma once

#include <string>

#include "framework/effects/KTSpriteShader.h"

// Shows the picture in square blocks of `mosaic` screen pixels (12 at creation; 0 or less is
// ignored; the program takes whole pixels up to 32), each the average of its texels. The
// node's colour and opacity are not applied.
class KTSpriteShaderMosaic : public KTSpriteShader {
public:
    static KTSpriteShaderMosaic* create(const std::string& file)
    {
        return createEffect<KTSpriteShaderMosaic>(file);
    }

    void setMosaic(float mosaic);
    [[nodiscard]] float getMosaic() const { return m_mosaic; }

protected:
    friend class KTSpriteShader;
    KTSpriteShaderMosaic() = default;
    ~KTSpriteShaderMosaic() override = default;

    [[nodiscard]] const char* getShaderFrag() const override;
    [[nodiscard]] const char* getShaderName() const override { return "mosaic"; }
    void onDrawBindParameters(engine::ProgramState* state) override;

private:
    float m_mosaic = 12.0f;
};
