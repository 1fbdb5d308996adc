#pragma once

#include <cstdint>
#include <functional>

namespace engine {
class Mat4;
class Node;
class Renderer;
} // namespace engine

// The protected node a framework node may carry: a plain node, not a child, drawn between the
// owner's negative-z children and the others. It follows the owner's stage callbacks, its
// displayed colour and opacity (white and opaque when the owner does not cascade them) and
// its camera mask. KTSprite and KTLayer each hold one, made on first use.
class KTProtectedNode {
public:
    KTProtectedNode() = default;
    ~KTProtectedNode();
    KTProtectedNode(const KTProtectedNode&) = delete;
    KTProtectedNode& operator=(const KTProtectedNode&) = delete;

    // Null until made.
    [[nodiscard]] engine::Node* get() const { return m_node; }
    // The node, made for `owner` on the first call (on stage at once when the owner is);
    // null when it cannot be made.
    engine::Node* getOrCreate(engine::Node* owner);

    // ---- the owner's stage callbacks, passed on ----
    void onEnter();
    void onEnterTransitionDidFinish();
    void onExitTransitionDidStart();
    void onExit();
    void cleanup();

    // ---- the owner's displayed values ----
    void passDisplayedOpacity(const engine::Node* owner);
    void passDisplayedColor(const engine::Node* owner);
    // The owner stopped cascading: opaque / white from now on.
    void resetDisplayedOpacity();
    void resetDisplayedColor();
    void setCameraMask(unsigned short mask, bool applyChildren);

    // Visits the (sorted) children of `owner` with `transform`: those of negative z, then
    // `drawSelf`, then the protected node, then the rest.
    void visitAround(engine::Node* owner, engine::Renderer* renderer,
                     const engine::Mat4& transform, uint32_t flags,
                     const std::function<void()>& drawSelf);

private:
    engine::Node* m_node = nullptr; // retained; not a child of the owner
};
