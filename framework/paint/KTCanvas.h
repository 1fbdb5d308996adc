#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Event;
class Image;
class RenderTexture;
class Sprite;
class Touch;
} // namespace engine

class KTPen;

// What the undo-changed callback is told.
enum CanvasUndoType {
    UndoCleared = 0,             // the stack was emptied
    UndoPushed = 1,              // a snapshot was added
    UndoRestored = 2,            // the newest snapshot was restored and removed
    UndoPushedDroppedOldest = 3, // a snapshot was added after the oldest was dropped
};

// A touchable layer holding a picture (a render texture of a fixed pixel size) that a pen
// paints into, driven by the canvas's own touches or by an owner that feeds it touches and
// points. Coordinates are canvas-local, origin bottom left, one unit one pixel.
//
// Strokes: a touch opens one (the pen's continuous line), moves draw lines, the lift closes
// it. Strokes go straight into the picture, or (smooth, preview-only or a two-layer pen) into
// a stroke texture shown above the picture and merged into it when the finger lifts; smooth
// mode then redraws the stroke as a curve through its key points, preview-only drops it.
// Two-layer pens paint into two textures of their own, composited into the stroke texture
// after every bracket.
//
// Undo: a bounded stack of whole-picture snapshots taken at touch-down, so each undo takes
// back one stroke.
//
// Every bracket (beginDraw .. endDraw) is on the texture when endDraw returns, in both render
// modes, without running what the frame queued for the screen. A canvas whose size is below
// one pixel has no picture: it draws, clears and reads nothing.
class KTCanvas : public KTLayer {
public:
    using TouchCallback = std::function<void(KTCanvas*, engine::Touch*)>;
    using UndoCallback = std::function<void(KTCanvas*, CanvasUndoType)>;

    // Null when the layer cannot be initialised. The sizes are truncated to whole pixels.
    static KTCanvas* create(float width, float height);
    bool init() override;

    [[nodiscard]] KTInstanceType getKTInstanceType() const override
    {
        return KTInstanceType::Layer;
    }

    // ---- size and textures ----
    // Keeps the picture (drawn upright into the new texture, anchored at the centre).
    void setCanvasSize(int width, int height);
    [[nodiscard]] engine::Size getCanvasSize() const;
    // A new picture texture with the old picture drawn into it (flipped back upright with
    // `flipY`), then a new stroke texture.
    void recreateRender(bool flipY);
    void createTempRender();
    void recreateTempRender();
    void createPenRender();
    void recreatePenRender();
    [[nodiscard]] engine::RenderTexture* getRender() const { return m_render; }
    [[nodiscard]] engine::Sprite* getCanvasSprite() const;
    [[nodiscard]] engine::RenderTexture* getTempRender() const { return m_tempRender; }
    [[nodiscard]] engine::RenderTexture* getPenRenderA() const { return m_penRenderA; }
    [[nodiscard]] engine::RenderTexture* getPenRenderB() const { return m_penRenderB; }

    // ---- pen and drawing ----
    // Replaces the pen (the old one leaves the canvas); null leaves the canvas without pen.
    void setPen(KTPen* pen);
    [[nodiscard]] KTPen* getPen() const { return m_pen; }
    void beginDraw();
    void endDraw();
    void beginDrawWithClear(float r, float g, float b, float a);
    // Bracketed by beginDraw/endDraw.
    void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void drawPoint(const engine::Vec2& point);
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                    const engine::Vec2& p3);
    void drawSmoothLine(const std::vector<engine::Vec2>& points, float tension);
    // Draws `sprite` at `position` into the picture at once.
    void drawSprite(engine::Sprite* sprite, const engine::Vec2& position);
    // One stroke; `direct` false always draws through the stroke texture.
    void beginContinuousLine(bool direct);
    // `finish` false merges the stroke as drawn (no smoothing, preview kept).
    void endContinuousLine(bool finish);
    // Floats 0..1.
    void clear(float r, float g, float b, float a);
    void setRandomCanvasColorArray(const std::vector<engine::Color3B>& colors);
    // One of the colours of the list, or any opaque colour without a list.
    void clearWithRandomColor();

    // ---- touch drawing ----
    void setTouchDrawEnabled(bool enabled, bool previewOnly = false, bool smooth = false,
                             bool tapOnly = false);
    [[nodiscard]] bool isTouchDrawEnabled() const { return m_touchDrawEnabled; }
    [[nodiscard]] bool isTouchDrawPreviewOnly() const { return m_previewOnly; }
    [[nodiscard]] bool isTouchDrawSmooth() const { return m_smooth; }
    [[nodiscard]] bool isTouchDrawTapOnly() const { return m_tapOnly; }
    // `inNodeSpace`: added after converting the touch to the canvas; else before.
    void setTouchDrawOffset(const engine::Vec2& offset, bool inNodeSpace);
    [[nodiscard]] const engine::Vec2& getTouchDrawOffset() const { return m_touchDrawOffset; }
    void setTouchDrawOutside(bool outside) { m_drawOutside = outside; }
    [[nodiscard]] bool isTouchDrawOutside() const { return m_drawOutside; }
    void setTouchDrawFlipY(bool flipY) { m_touchDrawFlipY = flipY; }
    [[nodiscard]] bool isTouchDrawFlipY() const { return m_touchDrawFlipY; }
    void setCustomizeTouchRect(const engine::Rect& rect);
    [[nodiscard]] const engine::Rect& getTouchRect() const { return m_touchRect; }
    void setOnTouchDrawBegan(const TouchCallback& callback) { m_onTouchDrawBegan = callback; }
    void setOnTouchDrawBeganAfter(const TouchCallback& callback)
    {
        m_onTouchDrawBeganAfter = callback;
    }
    void setOnTouchDrawEnd(const TouchCallback& callback) { m_onTouchDrawEnd = callback; }
    void setOnTouchDrawing(const TouchCallback& callback) { m_onTouchDrawing = callback; }
    // The drawing part of the touch handling, for owners that handle the touches themselves.
    void doTouchBegan(engine::Touch* touch);
    void doTouchMoved(engine::Touch* touch);
    void doTouchEnded(engine::Touch* touch);
    [[nodiscard]] bool isTouchDrawing() const { return m_touchDrawing; }
    // The raw and the key points of the current or last smooth stroke.
    [[nodiscard]] const std::vector<engine::Vec2>& getTouchDrawPoints() const
    {
        return m_touchPoints;
    }
    [[nodiscard]] const std::vector<engine::Vec2>& getTouchDrawSmoothPoints() const
    {
        return m_smoothPoints;
    }
    // The canvas-local point of a touch, as drawing uses it.
    [[nodiscard]] engine::Vec2 getTouchDrawPoint(engine::Touch* touch);

    // ---- undo ----
    // Disabling drops the stack. Enabling with `stack` takes it over (the canvas releases its
    // images); without one, an existing stack is emptied quietly. A depth below 1 is 1.
    void setEnableUndo(bool enable, int depth = 1, std::vector<engine::Image*>* stack = nullptr);
    [[nodiscard]] bool isEnableUndo() const { return m_undoStack != nullptr; }
    [[nodiscard]] bool isUndoAble() const { return m_undoStack && !m_undoStack->empty(); }
    [[nodiscard]] int getUndoSize() const;
    [[nodiscard]] int getUndoDepth() const { return m_undoDepth; }
    void pushUndo();
    // True when a snapshot was restored.
    bool undo();
    void clearUndo(bool notify);
    void releaseUndoTextures();
    void setOnUndoChanged(const UndoCallback& callback) { m_onUndoChanged = callback; }
    virtual void doEventUndoChanged(CanvasUndoType type);

    // ---- pixels and copies ----
    // A new image of the picture, top row first (the caller releases it); null without one.
    [[nodiscard]] engine::Image* getCanvasImageNew();
    // The picture into `image` (RGBA of exactly the canvas size, rows bottom-up); false, and
    // nothing copied, otherwise.
    bool readCanvasImage(engine::Image* image);
    // For callers that draw nodes into the picture themselves.
    void beginRenderVisit();
    void endRenderVisit(bool flush = true);
    // Picture and pen copied into `target` (same size expected; the picture is drawn
    // centred).
    void cloneTo(KTCanvas* target);
    [[nodiscard]] engine::Node* clone(bool shareCallbacks, bool cloneChildren) override;

    // True (the default): begins, ends and clears are queued render commands; false: they
    // act at once, and pens stamp immediately.
    static void setUseRenderQueueMode(bool queued) { s_useRenderQueueMode = queued; }
    [[nodiscard]] static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }

    // ---- touches ----
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    // A cancelled touch ends its stroke as a lift does, so the canvas takes touches again.
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onEnter() override;
    // Leaving the stage in the middle of a touch stroke ends the stroke (without the end
    // callback: the touch is gone).
    void onExit() override;

protected:
    KTCanvas() = default;
    ~KTCanvas() override;

    // Key points of the raw stroke, into the smooth list.
    void computeBezierCurveKeyPoint();

private:
    [[nodiscard]] engine::RenderTexture* _createRender();
    // Sets the queue mode, begins/ends/clears, and sets it back to queued.
    void beginTexture(engine::RenderTexture* texture);
    void endTexture(engine::RenderTexture* texture);
    void clearTexture(engine::RenderTexture* texture, const engine::Color4F& color);
    // The texture an open bracket draws into (null: the pen opens its own).
    [[nodiscard]] engine::RenderTexture* bracketTexture() const;
    // Draws `source` into `target`'s open bracket as a sprite at the canvas centre.
    void drawTextureInto(engine::RenderTexture* source, bool flipY);
    void removeTexture(engine::RenderTexture*& texture);
    [[nodiscard]] bool isTwoLayerPen() const;

    static bool s_useRenderQueueMode;

    engine::Vec2 m_lastPoint;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    engine::RenderTexture* m_render = nullptr;     // child at z 0 (and retained)
    engine::RenderTexture* m_tempRender = nullptr; // child at z 10 (and retained)
    engine::RenderTexture* m_penRenderA = nullptr; // child at z 98 (and retained)
    engine::RenderTexture* m_penRenderB = nullptr; // child at z 99 (and retained)
    KTPen* m_pen = nullptr;                        // child at z 100 (and retained)
    bool m_touchDrawing = false;
    bool m_touchDrawEnabled = false;
    bool m_smooth = false;
    bool m_previewOnly = false;
    bool m_tapOnly = false;
    bool m_drawOutside = false;
    engine::Rect m_touchRect;
    engine::Vec2 m_touchDrawOffset;
    bool m_touchDrawOffsetInNodeSpace = false;
    bool m_touchDrawFlipY = false;
    std::vector<engine::Color3B> m_randomClearColors;
    TouchCallback m_onTouchDrawBegan;
    TouchCallback m_onTouchDrawBeganAfter;
    TouchCallback m_onTouchDrawEnd;
    TouchCallback m_onTouchDrawing;
    std::vector<engine::Image*>* m_undoStack = nullptr; // each image retained
    int m_undoDepth = 1;
    UndoCallback m_onUndoChanged;
    std::vector<engine::Vec2> m_touchPoints;
    std::vector<engine::Vec2> m_smoothPoints;
    bool m_customTouchRect = false;
    engine::RenderTexture* m_openTexture = nullptr; // the bracket's, between begin and end
};
