#pragma once

#include "engine/render/GL.h"

namespace engine {

// A source and destination blend factor pair, any of the GL factors.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // (ONE, ZERO): blending is switched off.
    static const BlendFunc DISABLE;
    // (ONE, ONE_MINUS_SRC_ALPHA): the normal blend for premultiplied pictures.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA): the normal blend for straight-alpha pictures.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // (SRC_ALPHA, ONE): light adds up.
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

} // namespace engine
