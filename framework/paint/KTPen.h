#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace engine {
class Mat4;
class Renderer;
class RenderTexture;
class Texture2D;
} // namespace engine

class KTPenSprite;

// A brush: turns lines and curves into a row of stamps of one picture, drawn into whatever
// render texture is open (the canvas's picture, stroke or pen texture).
//
// Stamps lie exactly `drawStep` units apart along the path. Inside a stroke (between
// beginDrawContinuousLine and endDrawContinuousLine) every line continues from the last stamp,
// so short moves accumulate and a stroke drawn as many short segments looks like one long
// line; outside a stroke every line is a run of its own starting at its first point.
//
// Colour: fixed, random per stamp (from the palette, else any colour) or walked smoothly
// through the palette. Size: fixed or random per stamp within a range. Rotation: fixed,
// random within (-r, r] or following the stroke (a tap then gives one stamp towards a random
// nearby point).
//
// Queued mode (the canvas's default) stamps with a pool of sprites, one per stamp of a
// bracket, reused from bracket to bracket; immediate mode stamps with the main sprite, drawn
// at once. The pen is a child of its canvas and draws nothing itself.
class KTPen : public engine::Node {
public:
    // Null when the brush picture cannot be loaded.
    static KTPen* create(const char* file);
    [[nodiscard]] virtual bool init(const char* file);

    // ---- strokes and drawing (points in the coordinates of the open texture) ----
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    virtual void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    virtual void drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                            const engine::Vec2& p3);
    virtual void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c,
                                     const engine::Vec2& p2);
    // A smooth curve through the points; tension 0 chooses it from the angle at each point
    // (sharp corners stay sharp). A path whose last point is its first is closed.
    virtual void drawSmoothLine(const std::vector<engine::Vec2>& points, float tension);

    // ---- appearance ----
    // Fixed stamp scale (both ends of the size range).
    virtual void setPenSize(float size);
    [[nodiscard]] virtual float getPenSize();
    virtual void randomPenColor();
    // Ignored unless above 0.
    virtual void setDrawStep(int step);
    [[nodiscard]] virtual bool isDoublePen() const { return false; }
    // A new pen of the same picture with the same size, scale range, colour, opacity,
    // rotation, blend function and draw step (autoreleased; null on failure).
    [[nodiscard]] virtual KTPen* clone();
    // Saves and restores the colour with the smooth-walk position, so that a redrawn stroke
    // repeats its colour sequence.
    virtual void backupPenColor();
    virtual void restorePenColor();

    void setRandomPenSize(float minSize, float maxSize);
    [[nodiscard]] float getPenMinSize() const { return m_minScale; }
    [[nodiscard]] float getPenMaxSize() const { return m_maxScale; }
    // The larger side of the brush times its scale, truncated.
    [[nodiscard]] int getPenTextureSize() const;
    void setPenColor(const engine::Color3B& color);
    [[nodiscard]] engine::Color3B getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    [[nodiscard]] uint8_t getPenOpacity() const;
    // Degrees, clockwise.
    void setPenRotate(float degrees);
    [[nodiscard]] float getPenRotation() const;
    void setPenBlendMode(const engine::BlendFunc& blend);
    [[nodiscard]] engine::BlendFunc getPenBlendMode() const;
    // True: (ZERO, ONE_MINUS_SRC_ALPHA), removing paint where a stamp is opaque; false:
    // (ONE, ONE_MINUS_SRC_ALPHA), the normal premultiplied blend.
    void setPenEraserMode(bool eraser);
    void setAntiAliasTexParameters();
    [[nodiscard]] int getDrawStep() const { return m_drawStep; }
    void setPenAutoRotate(bool autoRotate) { m_autoRotate = autoRotate; }
    [[nodiscard]] bool isPenAutoRotate() const { return m_autoRotate; }
    // Random rotation within (-range, range] degrees (a range below 1 is taken as 1).
    void setRandomPenRotate(bool random, int range);
    [[nodiscard]] bool isRandomPenRotate() const { return m_randomRotate; }
    [[nodiscard]] int getRandomPenRotateRange() const { return m_randomRotateRange; }

    // ---- palette ----
    void setPenColorArray(const std::vector<engine::Color3B>& colors);
    [[nodiscard]] const std::vector<engine::Color3B>& getPenColorArray() const { return m_palette; }
    void setRandomPenColorEveryPoint(bool random) { m_randomColorEveryPoint = random; }
    [[nodiscard]] bool isRandomPenColorEveryPoint() const { return m_randomColorEveryPoint; }
    // Walks the palette, `steps` stamps from one colour to the next (below 1 taken as 1);
    // starts at a random place when switched on.
    void setSmoothPenColorEveryPoint(bool smooth, int steps);
    [[nodiscard]] bool isSmoothPenColorEveryPoint() const { return m_smoothColorEveryPoint; }
    [[nodiscard]] int getSmoothPenColorSteps() const { return m_smoothSteps; }
    // A palette entry, or any colour without a palette.
    [[nodiscard]] engine::Color3B getPenRandomColor() const;
    void randomSmoothPenColor();
    // The next colour of the walk (white without a palette).
    engine::Color3B getNextSmoothPenColor();
    // Moves the walk to palette entry `index`, `subStep` stamps on, and takes its colour.
    void setSmoothPenColor(long long index, long long subStep);
    [[nodiscard]] int getSmoothPenColorIndex() const { return m_smoothIndex; }
    [[nodiscard]] int getSmoothPenColorSubStep() const { return m_smoothSubStep; }

    // ---- state ----
    [[nodiscard]] const std::string& getPenImageFileName() const { return m_fileName; }
    [[nodiscard]] bool isDrawContinuousLine() const { return m_continuousLine; }
    // When set, the pen opens and closes this texture itself around each drawing call while
    // a stroke is open (the layer textures of a two-layer pen). Retained.
    void setDrawContinuousLineRender(engine::RenderTexture* texture);
    [[nodiscard]] engine::RenderTexture* getDrawContinuousLineRender() const
    {
        return m_continuousRender;
    }
    // After every flushed bracket: queued stamps may reuse the pool from its start.
    void resetBatchIndex() { m_batchIndex = -1; }
    [[nodiscard]] int getBatchIndex() const { return m_batchIndex; }
    // Number of stamp sprites in the pool (the main one included).
    [[nodiscard]] size_t getStampSpriteCount() const { return m_sprites.size(); }
    [[nodiscard]] KTPenSprite* getPenSprite() const { return m_mainSprite; }
    [[nodiscard]] const engine::Vec2& getLastPoint() const { return m_lastPoint; }

    // The two Bezier control points around `cur`: out[0] on the side of `prev`, out[1] on
    // the side of `next`.
    static void computeControlPoint(const engine::Vec2& prev, const engine::Vec2& cur,
                                    const engine::Vec2& next, engine::Vec2 out[2], float tension);

    // One drawing bracket of the pen (opens its own texture while a stroke is open).
    void beginDraw();
    void endDraw();

    // Draws nothing: the stamps go into textures.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    KTPen();
    ~KTPen() override;

    // Copies this pen's appearance onto `pen`.
    void copyAppearanceTo(KTPen* pen);

    bool _drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void _drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                     const engine::Vec2& p3);
    void _drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c,
                              const engine::Vec2& p2);
    // One stamp at `position`, oriented from `from` towards `to`.
    void _visitSprite(const engine::Vec2& position, const engine::Vec2& from,
                      const engine::Vec2& to);
    void beginDrawStep();
    void endDrawStep();

private:
    KTPenSprite* stampSprite();
    [[nodiscard]] engine::Color3B smoothColorAt(int index, int subStep) const;
    void eachSprite(const std::function<void(KTPenSprite*)>& apply);

    std::string m_fileName;
    KTPenSprite* m_mainSprite = nullptr; // also m_sprites[0]
    std::vector<KTPenSprite*> m_sprites; // each retained
    int m_batchIndex = -1;
    engine::Vec2 m_lastPoint;
    bool m_firstPoint = true;
    int m_drawStep = 1;
    int m_drawDepth = 0;
    bool m_randomColorEveryPoint = false;
    std::vector<engine::Color3B> m_palette;
    bool m_smoothColorEveryPoint = false;
    int m_smoothSteps = 1;
    int m_smoothIndex = 0;
    int m_smoothSubStep = 0;
    engine::Color3B m_backupColor = engine::Color3B::WHITE;
    int m_backupSmoothIndex = 0;
    int m_backupSmoothSubStep = 0;
    bool m_continuousLine = false;
    engine::RenderTexture* m_continuousRender = nullptr; // retained
    bool m_randomRotate = false;
    int m_randomRotateRange = 1;
    bool m_autoRotate = false;
    bool m_pendingFirstStamp = false;
    float m_minScale = 1.0f;
    float m_maxScale = 1.0f;
    std::minstd_rand m_scaleRandom; // the random stamp scale
};
