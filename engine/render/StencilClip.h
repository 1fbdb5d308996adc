#pragma once

#include "engine/render/GL.h"

namespace engine {

// One level of stencil clipping, for a clipping node. The node queues three custom commands
// around its drawing and calls, at execution time:
//   beginStencil(inverted)  before the stencil's commands: saves the stencil state, clears
//                           this level's bit; the stencil's fragments then set the bit (or
//                           clear it when inverted) and write no colour;
//   beginContent()          before the content: fragments pass only where the bits of every
//                           open level are set;
//   end()                   after the content: restores the saved state.
// Each open level uses one bit, so clips nest up to the stencil depth (8). Draw the stencil
// with the alpha-test program so only its fragments above the threshold set the bit. Without
// a stencil buffer, or past the last bit, the content is drawn unclipped (logged once).
class StencilClip {
public:
    void beginStencil(bool inverted);
    void beginContent();
    void end();

    // Levels currently open in the process.
    [[nodiscard]] static int getOpenLevels();
    // Sets the open level count and returns the old one: a render target has a stencil of
    // its own, so the renderer starts it at 0 and puts the outer count back afterwards.
    static int exchangeOpenLevels(int levels);

private:
    struct State {
        GLboolean enabled = GL_FALSE;
        GLint writeMask = 0;
        GLint func = GL_ALWAYS;
        GLint ref = 0;
        GLint valueMask = 0;
        GLint fail = GL_KEEP;
        GLint depthFail = GL_KEEP;
        GLint pass = GL_KEEP;
        GLboolean depthWrite = GL_TRUE;
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    };

    State m_saved;
    int m_level = -1;        // the bit this clip uses; -1 while closed
    bool m_clipping = false; // false when it draws its content unclipped
};

} // namespace engine
