/*
 * Remembers the last program, textures, blend pair and buffers given to GL and skips a call that
 * would repeat them. Each setter compares, calls GL, then records the new value and marks it
 * known. The delete methods correct the record as well, because GL can hand a deleted name out
 * again for a new object.
 */
#include "engine/render/GLStateCache.h"

namespace engine {

GLStateCache* GLStateCache::getInstance()
{
    static GLStateCache s_instance;
    return &s_instance;
}

void GLStateCache::useProgram(GLuint program)
{
    if (m_programKnown && m_program == program) return;
    glUseProgram(program);
    m_program = program;
    m_programKnown = true;
}

void GLStateCache::bindTexture2D(unsigned unit, GLuint texture)
{
    const bool cached = unit < kTextureUnits;
    // Units from 8 up have no slot here, so their binds go to GL each time.
    if (cached && m_textureKnown[unit] && m_textures[unit] == texture) return;
    if (unit != 0) glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Unit 0 is made active again, which is why a bind to unit 0 needs no glActiveTexture.
    if (unit != 0) glActiveTexture(GL_TEXTURE0);
    if (!cached) return;
    m_textures[unit] = texture;
    m_textureKnown[unit] = true;
}

void GLStateCache::blendFunc(const BlendFunc& blend)
{
    if (m_blendKnown && m_blend == blend) return;
    if (blend == BlendFunc::DISABLE) {
        glDisable(GL_BLEND);
    } else {
        // Needed because the previous pair may have switched blending off.
        glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    }
    m_blend = blend;
    m_blendKnown = true;
}

void GLStateCache::bindArrayBuffer(GLuint buffer)
{
    if (m_arrayBufferKnown && m_arrayBuffer == buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    m_arrayBuffer = buffer;
    m_arrayBufferKnown = true;
}

void GLStateCache::bindElementArrayBuffer(GLuint buffer)
{
    if (m_elementBufferKnown && m_elementBuffer == buffer) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    m_elementBuffer = buffer;
    m_elementBufferKnown = true;
}

void GLStateCache::deleteTexture(GLuint texture)
{
    if (texture == 0) return;
    glDeleteTextures(1, &texture);
    // GL unbinds a deleted texture from the units of the current context.
    for (unsigned i = 0; i < kTextureUnits; ++i) {
        // The known flag stays as it was: 0 is now the real binding, so a later bind of 0 can be
        // skipped.
        if (m_textures[i] == texture) m_textures[i] = 0;
    }
}

void GLStateCache::deleteProgram(GLuint program)
{
    if (program == 0) return;
    glDeleteProgram(program);
    // A program in use lives on until another is used; its name must not match a new one.
    if (m_program == program) m_programKnown = false;
}

void GLStateCache::deleteBuffer(GLuint buffer)
{
    if (buffer == 0) return;
    glDeleteBuffers(1, &buffer);
    // GL also resets the binding of a deleted buffer to 0, so the record follows it.
    if (m_arrayBuffer == buffer) m_arrayBuffer = 0;
    if (m_elementBuffer == buffer) m_elementBuffer = 0;
}

// Clears only the flags; the stored values and the projection stay as they are.
void GLStateCache::invalidate()
{
    m_programKnown = false;
    m_blendKnown = false;
    m_arrayBufferKnown = false;
    m_elementBufferKnown = false;
    for (unsigned i = 0; i < kTextureUnits; ++i)
        m_textureKnown[i] = false;
}

} // namespace engine
