/*
 * Builds the GLSL sources of the effects as constant strings, joined at compile time from macros
 * and adjacent literals. Each program starts with the shared head, adds the mask sampler and the
 * HSL functions where it needs them, and ends with its own main. Uniform names in the text must
 * match those the sprite classes set, since the C++ compiler cannot check them.
 */
#include "framework/effects/KTSpriteShaderPrograms.h"

namespace effectprograms {

namespace {

// GLSL ES 1.00 gives fragment programs no default float precision, so the precision line has to
// come before the HSL functions and main. The varyings must agree with the vertex program in name
// and type.
#define KT_FRAGMENT_HEAD                                                                           \
    "precision mediump float;\n"                                                                   \
    "varying lowp vec4 v_color;\n"                                                                 \
    "varying mediump vec2 v_texCoord;\n"                                                           \
    "uniform sampler2D u_texture;\n"

// Kept apart from the head because the tint, blur and mosaic programs sample no mask. In the HSL
// functions below, rgbToHsl returns early for greys, where d would be a divisor near 0.
#define KT_FRAGMENT_MASK "uniform sampler2D u_mask;\n"

// RGB <-> HSL on components 0..1: lightness = (max + min) / 2, hue 0..1.
#define KT_FRAGMENT_HSL                                                                            \
    "vec3 rgbToHsl(vec3 c)\n"                                                                      \
    "{\n"                                                                                          \
    "    float hi = max(max(c.r, c.g), c.b);\n"                                                    \
    "    float lo = min(min(c.r, c.g), c.b);\n"                                                    \
    "    float l = (hi + lo) * 0.5;\n"                                                             \
    "    float d = hi - lo;\n"                                                                     \
    "    if (d < 0.00001) return vec3(0.0, 0.0, l);\n"                                             \
    "    float s = l > 0.5 ? d / (2.0 - hi - lo) : d / (hi + lo);\n"                               \
    "    float h;\n"                                                                               \
    "    if (hi == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);\n"                          \
    "    else if (hi == c.g) h = (c.b - c.r) / d + 2.0;\n"                                         \
    "    else h = (c.r - c.g) / d + 4.0;\n"                                                        \
    "    return vec3(h / 6.0, s, l);\n"                                                            \
    "}\n"                                                                                          \
    "float hueToRgb(float p, float q, float t)\n"                                                  \
    "{\n"                                                                                          \
    "    if (t < 0.0) t += 1.0;\n"                                                                 \
    "    if (t > 1.0) t -= 1.0;\n"                                                                 \
    "    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;\n"                                       \
    "    if (t < 0.5) return q;\n"                                                                 \
    "    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;\n"                         \
    "    return p;\n"                                                                              \
    "}\n"                                                                                          \
    "vec3 hslToRgb(vec3 hsl)\n"                                                                    \
    "{\n"                                                                                          \
    "    if (hsl.y <= 0.0) return vec3(hsl.z);\n"                                                  \
    "    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;\n"         \
    "    float p = 2.0 * hsl.z - q;\n"                                                             \
    "    return vec3(hueToRgb(p, q, hsl.x + 1.0 / 3.0), hueToRgb(p, q, hsl.x),\n"                  \
    "                hueToRgb(p, q, hsl.x - 1.0 / 3.0));\n"                                        \
    "}\n"

// The hue family: `pick` builds vec3 hsl from t (the picture's HSL) and m (the mask's).
#define KT_HSL_BLEND(pick)                                                                         \
    KT_FRAGMENT_HEAD KT_FRAGMENT_MASK KT_FRAGMENT_HSL                                              \
        "void main()\n"                                                                            \
        "{\n"                                                                                      \
        "    vec4 tex = texture2D(u_texture, v_texCoord);\n"                                       \
        "    vec4 mask = texture2D(u_mask, v_texCoord);\n"                                         \
        "    if (mask.a <= 0.0 || tex.a <= 0.0) {\n"                                               \
        "        gl_FragColor = v_color * tex;\n"                                                  \
        "        return;\n"                                                                        \
        "    }\n"                                                                                  \
        "    vec3 t = rgbToHsl(tex.rgb);\n"                                                        \
        "    vec3 m = rgbToHsl(mask.rgb);\n"                                                       \
        "    gl_FragColor = v_color * vec4(hslToRgb(" pick "), tex.a);\n"                          \
        "}\n"

} // namespace

// The mask's alpha multiplies too, unlike in the other mask programs, so a transparent mask takes
// the result's alpha to 0. A component of 0.8 under a mask of 0.5 gives 0.4.
const char* const kMultiply =
    KT_FRAGMENT_HEAD KT_FRAGMENT_MASK "void main()\n"
                                      "{\n"
                                      "    gl_FragColor = v_color * texture2D(u_texture, "
                                      "v_texCoord) * texture2D(u_mask, v_texCoord);\n"
                                      "}\n";

// A component of 0.5 with a mask of 0.5 gives 1 - 0.5 * 0.5 = 0.75, and a black mask changes
// nothing. The mask's alpha is not read, so a transparent mask texel still blends with its colour.
const char* const kScreen =
    KT_FRAGMENT_HEAD KT_FRAGMENT_MASK "void main()\n"
                                      "{\n"
                                      "    vec4 tex = texture2D(u_texture, v_texCoord);\n"
                                      "    vec4 mask = texture2D(u_mask, v_texCoord);\n"
                                      "    gl_FragColor = v_color * vec4(vec3(1.0) - (vec3(1.0) - "
                                      "tex.rgb) * (vec3(1.0) - mask.rgb), tex.a);\n"
                                      "}\n";

// The picture, not the mask, picks the branch. Both branches give m at t = 0.5, so there is no
// jump; a mask of 0.5 leaves the picture as it is, as in 2 * 0.25 * 0.5 = 0.25.
const char* const kOverlay = KT_FRAGMENT_HEAD KT_FRAGMENT_MASK
    "float overlay(float t, float m)\n"
    "{\n"
    "    return t < 0.5 ? 2.0 * t * m : 1.0 - 2.0 * (1.0 - t) * (1.0 - m);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec4 tex = texture2D(u_texture, v_texCoord);\n"
    "    vec4 mask = texture2D(u_mask, v_texCoord);\n"
    "    gl_FragColor = v_color * vec4(overlay(tex.r, mask.r), overlay(tex.g, mask.g),\n"
    "                                  overlay(tex.b, mask.b), tex.a);\n"
    "}\n";

// Orange (1, 0.5, 0) becomes hue 0.5 / 6 = 0.083, saturation 1, lightness 0.5; on the way back p =
// 0 and q = 1 give 1, 0.5 and 0 again. A grey mask counts as hue 0, so it turns a coloured picture
// red.
const char* const kHue = KT_HSL_BLEND("vec3(m.x, t.y, t.z)");
// A grey mask has saturation 0, so hslToRgb returns the picture's lightness as a plain grey.
const char* const kSaturation = KT_HSL_BLEND("vec3(t.x, m.y, t.z)");
// A picture grey of 0.25 under a pure blue mask becomes (0, 0, 0.5), which still has lightness
// 0.25.
const char* const kColor = KT_HSL_BLEND("vec3(m.x, m.y, t.z)");
// An opaque white mask gives white and an opaque black one black, whatever the picture's hue.
const char* const kLuminosity = KT_HSL_BLEND("vec3(t.x, t.y, m.z)");

// Saturations multiply, so a grey picture stays grey under any colour. Lightnesses multiply too:
// 0.5 with a colour of lightness 0.5 gives 0.25 at l_scale 1, and l_scale 2 brings back 0.5.
const char* const kColorHSL = KT_FRAGMENT_HEAD KT_FRAGMENT_HSL
    "uniform vec3 c_mask;\n"
    "uniform float s_scale;\n"
    "uniform float l_scale;\n"
    "void main()\n"
    "{\n"
    "    vec4 tex = texture2D(u_texture, v_texCoord);\n"
    "    vec3 t = rgbToHsl(tex.rgb);\n"
    "    vec3 m = rgbToHsl(c_mask);\n"
    "    vec3 hsl = vec3(m.x, m.y * t.y * s_scale, t.z * m.z * l_scale);\n"
    "    gl_FragColor = v_color * vec4(hslToRgb(hsl), tex.a);\n"
    "}\n";

// The loops have constant bounds and a break, because GLSL ES 1.00 need not support a uniform as
// the limit. They begin one step inside the edge, where the weight would be 0: radius 5 and step
// 1.667 give offsets -3.333, -1.667, 0, 1.667 and 3.333. A whole sample count n takes 2n - 1
// samples per axis, so 32 still fits the 64 turns. Dividing by total keeps the brightness.
const char* const kBlur = KT_FRAGMENT_HEAD
    "uniform vec2 resolution;\n"
    "uniform float blurRadius;\n"
    "uniform float sampleNum;\n"
    "uniform float sampleStep;\n"
    "void main()\n"
    "{\n"
    "    vec4 sum = vec4(0.0);\n"
    "    float total = 0.0;\n"
    "    float x = -blurRadius + sampleStep;\n"
    "    for (int i = 0; i < 64; ++i) {\n"
    "        if (x >= blurRadius) break;\n"
    "        float y = -blurRadius + sampleStep;\n"
    "        for (int j = 0; j < 64; ++j) {\n"
    "            if (y >= blurRadius) break;\n"
    "            float w = (blurRadius - abs(x)) * (blurRadius - abs(y));\n"
    "            sum += texture2D(u_texture, v_texCoord + vec2(x, y) * resolution) * w;\n"
    "            total += w;\n"
    "            y += sampleStep;\n"
    "        }\n"
    "        x += sampleStep;\n"
    "    }\n"
    "    vec4 color = total > 0.0 ? sum / total : texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = color * v_color;\n"
    "}\n";

// The same offsets and weights as kBlur with radius 5 and 3 samples, to rounding. The weights of
// one axis add up to 15, so the 25 products add up to 225, the divisor at the end; change a weight
// and the divisor has to follow. GLSL ES 1.00 has no array initialisers, hence the entry by entry
// filling.
const char* const kBlurQuick = KT_FRAGMENT_HEAD
    "uniform vec2 resolution;\n"
    "void main()\n"
    "{\n"
    "    float offsets[5];\n"
    "    offsets[0] = -3.333333; offsets[1] = -1.666667; offsets[2] = 0.0;\n"
    "    offsets[3] = 1.666666; offsets[4] = 3.333333;\n"
    "    float weights[5];\n"
    "    weights[0] = 1.666667; weights[1] = 3.333333; weights[2] = 5.0;\n"
    "    weights[3] = 3.333333; weights[4] = 1.666667;\n"
    "    vec4 sum = vec4(0.0);\n"
    "    for (int i = 0; i < 5; ++i) {\n"
    "        for (int j = 0; j < 5; ++j) {\n"
    "            vec2 at = v_texCoord + vec2(offsets[i], offsets[j]) * resolution;\n"
    "            sum += texture2D(u_texture, at) * (weights[i] * weights[j]);\n"
    "        }\n"
    "    }\n"
    "    gl_FragColor = sum / 225.0 * v_color;\n"
    "}\n";

// Flooring and clamping make 12.7 count as 12 and 0.5 as 1, so mod never divides by 0. offset is
// the fragment's place in its block: with m = 12, a window x of 30 gives 6. gl_FragCoord counts
// window pixels, so the block grid does not move with the sprite. Each fragment takes m * m
// samples of equal weight, 144 for 12 and 1024 for 32.
const char* const kMosaic = KT_FRAGMENT_HEAD "uniform vec2 resolution;\n"
                                             "uniform float mosaic;\n"
                                             "void main()\n"
                                             "{\n"
                                             "    float m = clamp(floor(mosaic), 1.0, 32.0);\n"
                                             "    vec2 offset = mod(floor(gl_FragCoord.xy), m);\n"
                                             "    vec4 sum = vec4(0.0);\n"
                                             "    for (int i = 0; i < 32; ++i) {\n"
                                             "        if (float(i) >= m) break;\n"
                                             "        for (int j = 0; j < 32; ++j) {\n"
                                             "            if (float(j) >= m) break;\n"
                                             "            sum += texture2D(u_texture, v_texCoord - "
                                             "(offset + vec2(float(i), float(j))) / resolution);\n"
                                             "        }\n"
                                             "    }\n"
                                             "    gl_FragColor = sum / (m * m);\n"
                                             "}\n";

#undef KT_HSL_BLEND
#undef KT_FRAGMENT_HSL
#undef KT_FRAGMENT_MASK
#undef KT_FRAGMENT_HEAD

} // namespace effectprograms
