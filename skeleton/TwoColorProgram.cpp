#include "skeleton/TwoColorProgram.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"

namespace skeleton::two_color_program {

namespace {

const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_light;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = u_projection * a_position;
    v_light = a_color;
    v_texCoord = a_texCoord;
}
)";

// On a premultiplied page t.rgb is t.a times the straight colour, so the dark share is
// (t.a - t.rgb); on a straight page it is (1 - t.rgb).
const char* const kFragment = R"(
precision mediump float;
varying lowp vec4 v_light;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 u_darkColor;
void main()
{
    vec4 t = texture2D(u_texture, v_texCoord);
    float covered = mix(1.0, t.a, u_darkColor.a);
    gl_FragColor.a = t.a * v_light.a;
    gl_FragColor.rgb = t.rgb * v_light.rgb + (covered - t.rgb) * u_darkColor.rgb;
}
)";

} // namespace

engine::GLProgram* get()
{
    static bool failed = false; // main thread only; one diagnostic, not one a frame
    if (failed) return nullptr;
    engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
    if (engine::GLProgram* program = cache->getGLProgram(kName)) return program;
    engine::GLProgram* program = engine::GLProgram::createWithByteArrays(kVertex, kFragment);
    if (!program) {
        failed = true; // the compiler's log has been written
        return nullptr;
    }
    cache->addGLProgram(program, kName);
    return program;
}

} // namespace skeleton::two_color_program
