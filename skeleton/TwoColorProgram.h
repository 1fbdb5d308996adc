#pragma once

namespace engine {
class GLProgram;
}

namespace skeleton {

// The program that draws two-colour tinted slots: the texture's colour t becomes
// light * t + dark * (1 - t), its alpha light alpha * texture alpha. The vertex colour is
// the light colour (premultiplied on premultiplied pages); the uniform kUniformDark holds the
// dark colour in rgb (times the light alpha on premultiplied pages) and in a whether the page
// is premultiplied (1) or straight (0). World-space vertices, like the standard program.
namespace two_color_program {

constexpr const char* kName = "SkeletonTwoColorTint";
constexpr const char* kUniformDark = "u_darkColor";

// The program from the engine's program cache, compiled and added there on first use (a GL
// context must be current); null, with the compiler's diagnostic line, when it fails.
engine::GLProgram* get();

} // namespace two_color_program

} // namespace skeleton
