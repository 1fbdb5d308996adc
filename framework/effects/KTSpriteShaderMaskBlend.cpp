/*
 * Ties each mask blend class to its fragment program and its name. The programs read no uniforms
 * beyond the picture and the mask, so these classes override no parameter binding.
 */
#include "framework/effects/KTSpriteShaderMaskBlend.h"

#include "framework/effects/KTSpriteShaderPrograms.h"

// Writes the bodies of the two overrides that the header's macro declares; a new blend needs a
// line in both files, as the header alone leaves the virtuals undefined.
#define KT_MASK_BLEND_PROGRAM(Class, text, name)                                                   \
    const char* Class::getShaderFrag() const                                                       \
    {                                                                                              \
        return text;                                                                               \
    }                                                                                              \
    const char* Class::getShaderName() const                                                       \
    {                                                                                              \
        return name;                                                                               \
    }

// No semicolon follows, since each line expands to whole function bodies.
KT_MASK_BLEND_PROGRAM(KTSpriteShaderMultiply, effectprograms::kMultiply, "multiply")
KT_MASK_BLEND_PROGRAM(KTSpriteShaderScreen, effectprograms::kScreen, "screen")
KT_MASK_BLEND_PROGRAM(KTSpriteShaderOverlay, effectprograms::kOverlay, "overlay")
KT_MASK_BLEND_PROGRAM(KTSpriteShaderHue, effectprograms::kHue, "hue")
KT_MASK_BLEND_PROGRAM(KTSpriteShaderSaturation, effectprograms::kSaturation, "saturation")
KT_MASK_BLEND_PROGRAM(KTSpriteShaderColor, effectprograms::kColor, "color")
KT_MASK_BLEND_PROGRAM(KTSpriteShaderLuminosity, effectprograms::kLuminosity, "luminosity")

#undef KT_MASK_BLEND_PROGRAM
