#include "engine/render/StencilClip.h"

#include "engine/base/Log.h"

namespace engine {

namespace {

int s_openLevels = 0; // main thread only

} // namespace

int StencilClip::getOpenLevels()
{
    return s_openLevels;
}

int StencilClip::exchangeOpenLevels(int levels)
{
    const int previous = s_openLevels;
    s_openLevels = levels;
    return previous;
}

void StencilClip::beginStencil(bool inverted)
{
    static bool s_reported = false;
    m_level = s_openLevels++;
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    m_clipping = m_level < bits;
    if (!m_clipping) {
        if (!s_reported) {
            s_reported = true;
            logDebug("StencilClip::beginStencil", "no stencil bit left; drawing unclipped",
                     m_level);
        }
        return;
    }

    m_saved.enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &m_saved.writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &m_saved.func);
    glGetIntegerv(GL_STENCIL_REF, &m_saved.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &m_saved.valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &m_saved.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &m_saved.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &m_saved.pass);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &m_saved.depthWrite);
    glGetBooleanv(GL_COLOR_WRITEMASK, m_saved.colorMask);

    const auto bit = static_cast<GLuint>(1u << m_level);
    glEnable(GL_STENCIL_TEST);
    // Clear only this level's bit: 0 means "outside", the stencil then marks the inside.
    // An inverted clip starts all inside and the stencil cuts its shape out.
    glStencilMask(bit);
    glClearStencil(inverted ? 0xff : 0);
    glClear(GL_STENCIL_BUFFER_BIT);

    // Every stencil fragment fails the test and so writes the bit; no colour, no depth.
    glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
}

void StencilClip::beginContent()
{
    if (!m_clipping) return;
    glColorMask(m_saved.colorMask[0], m_saved.colorMask[1], m_saved.colorMask[2],
                m_saved.colorMask[3]);
    glDepthMask(m_saved.depthWrite);
    // This level and every outer one must be set.
    const auto levels = static_cast<GLuint>((1u << (m_level + 1)) - 1u);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(levels), levels);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilClip::end()
{
    if (m_level < 0) return;
    if (m_clipping) {
        glStencilFunc(static_cast<GLenum>(m_saved.func), m_saved.ref,
                      static_cast<GLuint>(m_saved.valueMask));
        glStencilOp(static_cast<GLenum>(m_saved.fail), static_cast<GLenum>(m_saved.depthFail),
                    static_cast<GLenum>(m_saved.pass));
        glStencilMask(static_cast<GLuint>(m_saved.writeMask));
        if (!m_saved.enabled) glDisable(GL_STENCIL_TEST);
    }
    --s_openLevels;
    m_level = -1;
    m_clipping = false;
}

} // namespace engine
