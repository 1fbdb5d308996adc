#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ProgramState;

// Draws its children (and its own drawing) only where its stencil node draws.
//
// The stencil is drawn first, with the clipping node's transform, into the stencil buffer
// only (no colour). With an alpha threshold below 1 each of the stencil's drawn nodes is drawn
// with the alpha-test program for that visit, so its fragments whose texel alpha is at or
// below the threshold leave no mark; at 1 (the default) every fragment of the stencil counts.
// Inverted, the children show everywhere except where the stencil drew.
//
// Clips nest (the inner content shows where both stencils drew) and work inside render
// textures that have a depth/stencil buffer. Without a stencil (or with an invisible one)
// nothing is drawn, or everything when inverted. The stencil gets the clipping node's stage
// callbacks, so its actions run while the node is on stage.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    [[nodiscard]] virtual bool init(Node* stencil);

    [[nodiscard]] Node* getStencil() const { return m_stencil; }
    // Retained; not a child. Null removes the stencil.
    virtual void setStencil(Node* stencil);
    // 0..1; values outside are clamped.
    void setAlphaThreshold(float threshold);
    [[nodiscard]] float getAlphaThreshold() const { return m_alphaThreshold; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    [[nodiscard]] bool isInverted() const { return m_inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

private:
    // The alpha-test state for the threshold (made on first need); null without GL.
    ProgramState* alphaTestState();
    void visitStencil(Renderer* renderer, const Mat4& transform, uint32_t flags);

    Node* m_stencil = nullptr; // retained
    float m_alphaThreshold = 1.0f;
    bool m_inverted = false;
    ProgramState* m_alphaState = nullptr; // retained; for m_alphaStateThreshold
    float m_alphaStateThreshold = -1.0f;
};

} // namespace engine
