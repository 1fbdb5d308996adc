#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/render/CustomCommand.h"
#include "engine/scene/Layer.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTProtectedNode.h"

// A layer with the framework's touch behaviour.
//
// Its touch rectangle is the bounding box of its framework children (gaps included), or its
// own rectangle without any. It can clip its drawing to a rectangle with the scissor test
// (nested clipped layers draw in the intersection) and carries a protected node drawn
// between its negative-z children and the others, like KTSprite.
class KTLayer : public engine::Layer, public KTBase {
public:
    static KTLayer* create();

    bool init() override;

    [[nodiscard]] KTInstanceType getKTInstanceType() const override
    {
        return KTInstanceType::Layer;
    }

    // ---- clipping ----
    // The rectangle in the layer's space, or its parent's with `inParentSpace`; switches
    // clipping on.
    void setClipArea(const engine::Rect& area, bool inParentSpace);
    void setClipEnabled(bool enabled) { m_clipEnabled = enabled; }
    [[nodiscard]] bool isClipAreaEnabled() const { return m_clipEnabled; }
    [[nodiscard]] const engine::Rect& getClipArea() const { return m_clipArea; }
    // The screen-pixel box the last drawn frame clipped to (before nesting).
    [[nodiscard]] const engine::Rect& getLastScissorRect() const { return m_lastScissorRect; }

    // ---- touch area ----
    // Seeds the bounds of the touch rectangle; does nothing here.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    [[nodiscard]] engine::Rect getContentRectInWorld() override;
    [[nodiscard]] engine::Rect getContentRectInNode() override;
    [[nodiscard]] engine::Size getContentScaleSize() override;
    // (0, 0, content size), and that in world coordinates.
    [[nodiscard]] virtual engine::Rect getSelfRectInNode();
    [[nodiscard]] virtual engine::Rect getSelfRectInWorld();

    // ---- pictures of the framework children ----
    // Visible and every framework child loads (or invisible and they unload).
    void spriteTexture(bool load, bool async);
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool flag) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool flag) override;

    // Same content size and anchor rule, properties and (protected) children; autoreleased.
    [[nodiscard]] engine::Node* clone(bool withTouch, bool cloneEngineNodes) override;

    // ---- protected node ----
    [[nodiscard]] bool hasProtectedNode() const { return m_protectedNode.get() != nullptr; }
    engine::Node* getProtectedNode();

    // ---- engine node ----
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

protected:
    KTLayer();
    ~KTLayer() override;

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

private:
    // Draw-time steps around the children.
    void beginClip(engine::Renderer* renderer, const engine::Rect& clipInWorld);
    void endClip(engine::Renderer* renderer);
    void visitContent(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                      uint32_t parentFlags);

    engine::Rect m_clipArea;
    bool m_clipInParentSpace = false;
    bool m_clipEnabled = false;
    engine::Rect m_lastScissorRect;   // screen pixels, as last computed on screen
    bool m_scissorWasEnabled = false; // at the start of the clip
    engine::Rect m_scissorBefore;     // the box active then
    engine::CustomCommand m_beginClipCommand;
    engine::CustomCommand m_endClipCommand;
    KTProtectedNode m_protectedNode;
};
