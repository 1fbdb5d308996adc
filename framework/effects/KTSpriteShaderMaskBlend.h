#pragma once

#include <string>

#include "framework/effects/KTSpriteShader.h"

// The effects that blend the picture with a mask picture (setMaskTexture) at the same
// texture coordinate: multiply, screen, overlay, and the HSL blends hue, saturation, color
// and luminosity, which leave the picture plain where the mask or the picture is transparent.
#define KT_MASK_BLEND_SPRITE(Class)                                                                \
    class Class : public KTSpriteShader {                                                          \
    public:                                                                                        \
        static Class* create(const std::string& file) { return createEffect<Class>(file); }        \
                                                                                                   \
    protected:                                                                                     \
        friend class KTSpriteShader;                                                               \
        Class() = default;                                                                         \
        ~Class() override = default;                                                               \
        [[nodiscard]] const char* getShaderFrag() const override;                                  \
        [[nodiscard]] const char* getShaderName() const override;                                  \
    };

KT_MASK_BLEND_SPRITE(KTSpriteShaderMultiply)
KT_MASK_BLEND_SPRITE(KTSpriteShaderScreen)
KT_MASK_BLEND_SPRITE(KTSpriteShaderOverlay)
KT_MASK_BLEND_SPRITE(KTSpriteShaderHue)
KT_MASK_BLEND_SPRITE(KTSpriteShaderSaturation)
KT_MASK_BLEND_SPRITE(KTSpriteShaderColor)
KT_MASK_BLEND_SPRITE(KTSpriteShaderLuminosity)

#undef KT_MASK_BLEND_SPRITE
