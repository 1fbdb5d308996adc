#pragma once

#include <cstdint>

#include "framework/paint/KTPen.h"

// A two-layer brush: its own brush (the first layer) and a second pen (child at z 1) drawn
// into a texture of its own, so the canvas composites both layers per stroke. Strokes, lines,
// curves, size and draw step go to both; clone() gives a plain pen of the first brush.
class KTPenDouble : public KTPen {
public:
    // First brush with its opacity, then the second brush. Null when either cannot be loaded.
    static KTPenDouble* create(const char* file, uint8_t opacity, const char* secondFile);
    [[nodiscard]] virtual bool init(const char* file, uint8_t opacity, const char* secondFile);

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                    const engine::Vec2& p3) override;
    void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c,
                             const engine::Vec2& p2) override;
    void setPenSize(float size) override;
    [[nodiscard]] float getPenSize() override;
    void setDrawStep(int step) override;
    [[nodiscard]] bool isDoublePen() const override { return true; }

    // Texture A to this pen's first layer, B to the second pen (either may be null).
    void setPenRender(engine::RenderTexture* first, engine::RenderTexture* second);
    [[nodiscard]] KTPen* getSecondPen() const { return m_secondPen; }

protected:
    KTPenDouble() = default;
    ~KTPenDouble() override;

private:
    using KTPen::init;
    KTPen* m_secondPen = nullptr; // retained; also a child
};
