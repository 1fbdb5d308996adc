#pragma once

#include "engine/render/GL.h"

namespace engine {

// How the blend combines the source (what is drawn) with the destination (what is there):
// add s + d (the normal one), subtract s - d, reverse subtract d - s.
enum class BlendEquation { Add, Subtract, ReverseSubtract };

[[nodiscard]] constexpr GLenum toGLBlendEquation(BlendEquation equation)
{
    switch (equation) {
    case BlendEquation::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendEquation::ReverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendEquation::Add:
        break;
    }
    return GL_FUNC_ADD;
}

} // namespace engine
