#pragma once

#include "engine/base/Mat4.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/GL.h"

namespace engine {

// What is bound in the one GL context, so repeated binds cost nothing: the program, the
// texture of each unit, the blend function, the vertex and index buffers. Code that calls GL
// directly for these (an immediate pen stamp, a custom command) calls invalidate() afterwards.
// It also holds the projection of the render target being drawn, which the programs' built-in
// uniforms read. Main thread only.
class GLStateCache {
public:
    static GLStateCache* getInstance();

    void useProgram(GLuint program);
    void bindTexture2D(unsigned unit, GLuint texture); // leaves unit 0 active
    // (ONE, ZERO) switches blending off; any other pair switches it on.
    void blendFunc(const BlendFunc& blend);
    void bindArrayBuffer(GLuint buffer);
    void bindElementArrayBuffer(GLuint buffer);
    // Deletes the GL object and forgets it, so a recycled name is bound again when used.
    void deleteTexture(GLuint texture);
    void deleteProgram(GLuint program);
    void deleteBuffer(GLuint buffer);
    // Forgets everything: the next request of each kind goes to GL.
    void invalidate();

    // The projection of the current render target: target space to clip space.
    [[nodiscard]] const Mat4& getProjection() const { return m_projection; }
    void setProjection(const Mat4& projection) { m_projection = projection; }

    static constexpr unsigned kTextureUnits = 8;

private:
    GLStateCache() = default;

    // Each value is trusted only while its flag is set; invalidate() clears the flags.
    GLuint m_program = 0;
    bool m_programKnown = false;
    GLuint m_textures[kTextureUnits] = {};
    bool m_textureKnown[kTextureUnits] = {};
    BlendFunc m_blend;
    bool m_blendKnown = false;
    GLuint m_arrayBuffer = 0;
    bool m_arrayBufferKnown = false;
    GLuint m_elementBuffer = 0;
    bool m_elementBufferKnown = false;
    Mat4 m_projection;
};

} // namespace engine
