/*
 * Paints pen strokes into an off-screen picture texture and keeps the textures, touches and undo
 * snapshots that this needs. A touch that touchBegan accepts goes to doTouchBegan, which snapshots
 * the picture, opens a continuous line and draws a dot; moves add segments, and the lift closes
 * the line through endContinuousLine. Drawing happens between beginDraw and endDraw, which pick
 * the target texture from the pen's kind and from whether the stroke texture is visible. That
 * visibility is therefore shared state: beginContinuousLine sets it, bracketTexture reads it and
 * endContinuousLine clears it. A size must be set before anything can be drawn, since the textures
 * are made from it.
 */
#include "framework/paint/KTCanvas.h"

#include <cstdlib>
#include <new>

#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "framework/paint/KTPen.h"
#include "framework/paint/KTPenDouble.h"

// One flag for all canvases: switching it changes how the next begin, end or clear of every canvas
// runs.
bool KTCanvas::s_useRenderQueueMode = true;

namespace {

// Z orders of the canvas's children.
constexpr int kRenderZ = 0;
// Above the picture and below the pen's textures, so an unfinished stroke covers the picture
// without altering it.
constexpr int kTempRenderZ = 10;
constexpr int kPenRenderAZ = 98;
// B lies over A, the same order in which endDraw composites them into the stroke texture.
constexpr int kPenRenderBZ = 99;
constexpr int kPenZ = 100;
// Smooth strokes ignore moves shorter than this.
constexpr float kSmoothMinMove = 5.0f;

} // namespace

KTCanvas::~KTCanvas()
{
    // The undo stack is the canvas's own heap object, so it goes first; the releases below balance
    // the retain calls in _createRender and setPen.
    releaseUndoTextures();
    for (engine::RenderTexture* texture : {m_render, m_tempRender, m_penRenderA, m_penRenderB}) {
        if (texture) texture->release();
    }
    if (m_pen) m_pen->release();
}

KTCanvas* KTCanvas::create(float width, float height)
{
    auto* canvas = new (std::nothrow) KTCanvas();
    // A failed init gives back the reference that new created. On success that reference goes to
    // the autorelease pool, so a caller who wants to keep the canvas must retain it or add it to a
    // parent.
    if (!canvas || !canvas->init()) {
        if (canvas) canvas->release();
        return nullptr;
    }
    canvas->autorelease();
    // The casts cut off fractions: 300.9 becomes 300, and 0.5 becomes 0, which leaves the canvas
    // without a picture until a later setCanvasSize.
    canvas->setCanvasSize(static_cast<int>(width), static_cast<int>(height));
    return canvas;
}

bool KTCanvas::init()
{
    if (!KTLayer::init()) return false;
    KTUtils::randomize();
    return true;
}

// ---------------------------------------------------------------------------------------------
void KTCanvas::setCanvasSize(int width, int height)
{
    // An unchanged size must not rebuild the textures, because every rebuild redraws the picture
    // and discards the stroke texture.
    if (width == m_canvasWidth && height == m_canvasHeight) return;
    m_canvasWidth = width;
    m_canvasHeight = height;
    m_touchRect = engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    setContentSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    recreateRender(true);
}

engine::Size KTCanvas::getCanvasSize() const
{
    return {static_cast<float>(m_canvasWidth), static_cast<float>(m_canvasHeight)};
}

engine::RenderTexture* KTCanvas::_createRender()
{
    // Below one pixel there is no picture; everything that needs one does nothing then.
    if (m_canvasWidth < 1 || m_canvasHeight < 1) return nullptr;
    engine::RenderTexture* texture = engine::RenderTexture::create(m_canvasWidth, m_canvasHeight);
    if (!texture) return nullptr;
    if (engine::Texture2D* storage = texture->getTexture()) storage->setAntiAliasTexParameters();
    texture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    texture->setIgnoreAnchorPointForPosition(false);
    texture->setPosition(static_cast<float>(m_canvasWidth / 2),
                         static_cast<float>(m_canvasHeight / 2));
    // This reference is separate from the parent's, so a texture survives being detached.
    // recreateRender relies on that to read the old picture after taking it off the canvas.
    // Whoever stores the result must release it.
    texture->retain();
    return texture;
}

// Takes the member by reference so that it ends up null; createTempRender and createPenRender make
// a new texture only when they find null there.
void KTCanvas::removeTexture(engine::RenderTexture*& texture)
{
    if (!texture) return;
    texture->removeFromParentAndCleanup(true);
    texture->release();
    texture = nullptr;
}

void KTCanvas::recreateRender(bool flipY)
{
    engine::RenderTexture* old = m_render; // kept alive until copied
    if (old) old->removeFromParentAndCleanup(true);
    // Null when the new size is below one pixel. The old picture is then released without being
    // copied anywhere.
    m_render = _createRender();
    if (m_render) {
        addChild(m_render, kRenderZ);
        if (old) {
            // The copy is centred and not scaled. Growing from 100x100 to 200x200 puts the old
            // picture at 50..150 on both axes; shrinking cuts the same amount off opposite edges.
            engine::Sprite* copy = engine::Sprite::createWithTexture(old->getTexture());
            if (copy) {
                copy->setPosition(static_cast<float>(m_canvasWidth / 2),
                                  static_cast<float>(m_canvasHeight / 2));
                // A render texture holds its rows bottom-up, so a plain sprite of it shows the
                // picture upside down; the negative scale mirrors it back about its centre.
                if (flipY) copy->setScaleY(-1.0f);
                m_render->begin();
                copy->visit();
                m_render->end();
            }
        }
    }
    if (old) old->release();
    // The stroke texture must match the new size. createTempRender alone would keep the old one,
    // as it does nothing when a texture exists.
    recreateTempRender();
}

void KTCanvas::createTempRender()
{
    if (m_tempRender) return;
    m_tempRender = _createRender();
    if (!m_tempRender) return;
    // Hidden means that no stroke is using it. Showing it does more than display it:
    // bracketTexture then sends drawing here.
    m_tempRender->setVisible(false);
    addChild(m_tempRender, kTempRenderZ);
}

void KTCanvas::recreateTempRender()
{
    removeTexture(m_tempRender);
    createTempRender();
}

// Called at the start of every two-layer stroke, so single-layer pens need not pay for these
// textures. A and B are checked separately, so one that could not be created is tried again on the
// next stroke.
void KTCanvas::createPenRender()
{
    if (!m_penRenderA) {
        m_penRenderA = _createRender();
        if (m_penRenderA) {
            m_penRenderA->setVisible(false);
            addChild(m_penRenderA, kPenRenderAZ);
        }
    }
    if (!m_penRenderB) {
        m_penRenderB = _createRender();
        if (m_penRenderB) {
            m_penRenderB->setVisible(false);
            addChild(m_penRenderB, kPenRenderBZ);
        }
    }
}

void KTCanvas::recreatePenRender()
{
    removeTexture(m_penRenderA);
    removeTexture(m_penRenderB);
    createPenRender();
}

engine::Sprite* KTCanvas::getCanvasSprite() const
{
    return m_render ? m_render->getSprite() : nullptr;
}

// ---------------------------------------------------------------------------------------------
void KTCanvas::beginTexture(engine::RenderTexture* texture)
{
    if (!texture) return;
    texture->setQueueRenderMode(s_useRenderQueueMode);
    texture->begin();
}

void KTCanvas::endTexture(engine::RenderTexture* texture)
{
    // An end without a matching begin is ignored, which lets callers close a bracket that never
    // opened.
    if (!texture || !texture->isDrawing()) return;
    texture->setQueueRenderMode(s_useRenderQueueMode);
    texture->end();
    // Set back to queued because drawSprite, recreateRender and cloneTo call begin and end
    // directly and choose no mode themselves.
    texture->setQueueRenderMode(true);
}

void KTCanvas::clearTexture(engine::RenderTexture* texture, const engine::Color4F& color)
{
    if (!texture) return;
    texture->setQueueRenderMode(s_useRenderQueueMode);
    texture->clear(color.r, color.g, color.b, color.a);
    texture->setQueueRenderMode(true);
}

bool KTCanvas::isTwoLayerPen() const
{
    // This answer guards the casts to KTPenDouble further down, so a pen may report a double pen
    // only if it really is of that type.
    return m_pen && m_pen->isDoublePen();
}

engine::RenderTexture* KTCanvas::bracketTexture() const
{
    // Outside a stroke even a two-layer pen draws straight into the picture. Within a stroke, a
    // single-layer pen draws into the stroke texture while that is visible, as in smooth mode, and
    // otherwise into the picture.
    if (!m_pen || !m_pen->isDrawContinuousLine()) return m_render;
    if (isTwoLayerPen()) return nullptr; // each brush opens its own texture
    if (m_tempRender && m_tempRender->isVisible()) return m_tempRender;
    return m_render;
}

void KTCanvas::setPen(KTPen* pen)
{
    if (pen == m_pen) return;
    if (m_pen) {
        m_pen->removeFromParentAndCleanup(true);
        m_pen->release();
    }
    m_pen = pen;
    if (m_pen) {
        // Retained before it is detached below, since the former parent may hold the only other
        // reference.
        m_pen->retain();
        if (m_pen->getParent()) m_pen->removeFromParentAndCleanup(false);
        addChild(m_pen, kPenZ);
    }
}

void KTCanvas::beginDraw()
{
    // Brackets do not nest: a second beginDraw while one is open does nothing, and the first
    // endDraw closes it.
    if (!m_pen || !m_render || m_openTexture) return;
    if (m_pen->isDrawContinuousLine() && isTwoLayerPen()) {
        // Both layers must be visible for the visits in endDraw, because visiting a hidden node
        // draws nothing. m_openTexture stays null here, which is how endDraw recognises this case.
        if (m_penRenderA) m_penRenderA->setVisible(true);
        if (m_penRenderB) m_penRenderB->setVisible(true);
        return;
    }
    m_openTexture = bracketTexture();
    beginTexture(m_openTexture);
}

void KTCanvas::endDraw()
{
    if (!m_pen || !m_render) return;
    if (m_openTexture) {
        endTexture(m_openTexture);
        m_openTexture = nullptr;
    } else if (m_pen->isDrawContinuousLine() && isTwoLayerPen() && m_tempRender) {
        // The stroke texture shows both layers: A under B.
        clearTexture(m_tempRender, engine::Color4F::TRANSPARENT);
        // A and B collect the whole stroke and are not wiped between brackets, so the stroke
        // texture is rebuilt from them each time. Without the clear before this, translucent parts
        // would grow denser with every move.
        beginTexture(m_tempRender);
        if (m_penRenderA) m_penRenderA->visit();
        if (m_penRenderB) m_penRenderB->visit();
        endTexture(m_tempRender);
        // Hidden again after the visits, otherwise the layers would also appear on screen over the
        // stroke texture that already contains them.
        if (m_penRenderA) m_penRenderA->setVisible(false);
        if (m_penRenderB) m_penRenderB->setVisible(false);
    }
    m_pen->resetBatchIndex();
}

void KTCanvas::beginDrawWithClear(float r, float g, float b, float a)
{
    // Clears the picture itself, even when the bracket opened next draws into the stroke texture.
    clear(r, g, b, a);
    beginDraw();
}

void KTCanvas::drawLine(const engine::Vec2& from, const engine::Vec2& to)
{
    if (m_pen) m_pen->drawLine(from, to);
}

void KTCanvas::drawPoint(const engine::Vec2& point)
{
    // A point is a line of zero length, so it takes the same route through the pen as a segment.
    if (m_pen) m_pen->drawLine(point, point);
}

void KTCanvas::drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                          const engine::Vec2& p3)
{
    if (m_pen) m_pen->drawBezier(p0, c1, c2, p3);
}

void KTCanvas::drawSmoothLine(const std::vector<engine::Vec2>& points, float tension)
{
    if (m_pen) m_pen->drawSmoothLine(points, tension);
}

void KTCanvas::drawSprite(engine::Sprite* sprite, const engine::Vec2& position)
{
    // Refused while the picture is open, since this method runs a begin and end of its own on the
    // same texture. The caller's sprite is moved and stays at the given position.
    if (!sprite || !m_render || m_render->isDrawing()) return;
    sprite->setPosition(position);
    m_render->begin();
    sprite->visit();
    m_render->end();
}

void KTCanvas::drawTextureInto(engine::RenderTexture* source, bool flipY)
{
    // Has to run between a begin and an end, as the visit draws into whichever texture is open
    // then. The source must not be null; endContinuousLine passes the stroke texture only after
    // checking it.
    engine::Sprite* copy = engine::Sprite::createWithTexture(source->getTexture());
    if (!copy) return;
    copy->setPosition(static_cast<float>(m_canvasWidth / 2),
                      static_cast<float>(m_canvasHeight / 2));
    if (flipY) copy->setScaleY(-1.0f);
    copy->visit();
}

void KTCanvas::beginContinuousLine(bool direct)
{
    if (!m_pen) return;
    if (isTwoLayerPen()) {
        createPenRender();
        clearTexture(m_penRenderA, engine::Color4F::TRANSPARENT);
        clearTexture(m_penRenderB, engine::Color4F::TRANSPARENT);
        // The pen gets the layers for the length of one stroke. endContinuousLine sets them back
        // to null, so the pen keeps no pointers to textures that recreatePenRender may release.
        static_cast<KTPenDouble*>(m_pen)->setPenRender(m_penRenderA, m_penRenderB);
    }
    // A plain single-layer stroke with direct true skips this and lands in the picture at once.
    // The other strokes need a separate texture, because they may still be redrawn, dropped or
    // recomposed before they are merged.
    if (isTwoLayerPen() || !direct || m_previewOnly || m_smooth) {
        createTempRender();
        // Wiped before it is shown, as it still holds the previous stroke.
        clearTexture(m_tempRender, engine::Color4F::TRANSPARENT);
        if (m_tempRender) m_tempRender->setVisible(true);
    }
    m_pen->beginDrawContinuousLine();
}

void KTCanvas::endContinuousLine(bool finish)
{
    if (!m_pen) return;
    if (m_tempRender && m_tempRender->isVisible()) {
        bool merge = true;
        // There are three outcomes: a finished smooth stroke is redrawn and merged, a finished
        // preview is dropped, and anything else is merged as drawn. Preview wins when both modes
        // are on.
        if (finish && m_smooth && !m_previewOnly) {
            // Redrawn as a curve through the key points, with the colours it started with.
            m_pen->restorePenColor();
            computeBezierCurveKeyPoint();
            // The raw line is closed and a new one opened, so the curve starts as a fresh stroke.
            // It has to be open again before beginDraw, which asks the pen for a continuous line
            // when choosing the texture.
            m_pen->endDrawContinuousLine();
            m_pen->beginDrawContinuousLine();
            if (isTwoLayerPen()) {
                // endDraw rebuilds the stroke texture from these layers, so raw segments left in
                // them would come back under the curve.
                clearTexture(m_penRenderA, engine::Color4F::TRANSPARENT);
                clearTexture(m_penRenderB, engine::Color4F::TRANSPARENT);
            }
            clearTexture(m_tempRender, engine::Color4F::TRANSPARENT);
            beginDraw();
            drawSmoothLine(m_smoothPoints, 0.0f);
            endDraw();
        } else if (finish && m_previewOnly) {
            merge = false; // the stroke was only shown
        }
        if (merge && m_render) {
            beginTexture(m_render);
            drawTextureInto(m_tempRender, true);
            endTexture(m_render);
        }
        // Also turns bracketTexture back to the picture for later brackets.
        m_tempRender->setVisible(false);
    }
    if (m_pen->isPenAutoRotate()) {
        beginDraw();
        m_pen->endDrawContinuousLine();
        endDraw();
    } else {
        m_pen->endDrawContinuousLine();
    }
    if (isTwoLayerPen()) static_cast<KTPenDouble*>(m_pen)->setPenRender(nullptr, nullptr);
}

void KTCanvas::clear(float r, float g, float b, float a)
{
    if (!m_render) return;
    clearTexture(m_render, engine::Color4F(r, g, b, a));
}

void KTCanvas::setRandomCanvasColorArray(const std::vector<engine::Color3B>& colors)
{
    m_randomClearColors = colors;
}

void KTCanvas::clearWithRandomColor()
{
    const int count = static_cast<int>(m_randomClearColors.size());
    if (count > 0) {
        // The index has to lie in 0..count-1. Colour bytes are divided by 255 to give the 0..1
        // floats clear expects, so 51 becomes 0.2.
        const engine::Color3B& c =
            m_randomClearColors[static_cast<size_t>(KTUtils::randomInt(count))];
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        return;
    }
    constexpr float kScale = 1.0f / 2147483648.0f; // 2^-31
    const float r = static_cast<float>(std::rand() & 0x7fffffff) * kScale;
    const float g = static_cast<float>(std::rand() & 0x7fffffff) * kScale;
    const float b = static_cast<float>(std::rand() & 0x7fffffff) * kScale;
    clear(r, g, b, 1.0f);
}

// ---------------------------------------------------------------------------------------------
void KTCanvas::setTouchDrawEnabled(bool enabled, bool previewOnly, bool smooth, bool tapOnly)
{
    // The stroke code reads these modes afresh at the start, during moves and at the end, so
    // change them between strokes. Turning preview on during a smooth stroke, for instance, makes
    // the lift drop it.
    m_touchDrawEnabled = enabled;
    m_previewOnly = previewOnly;
    m_smooth = smooth;
    m_tapOnly = tapOnly;
}

void KTCanvas::setTouchDrawOffset(const engine::Vec2& offset, bool inNodeSpace)
{
    m_touchDrawOffset = offset;
    m_touchDrawOffsetInNodeSpace = inNodeSpace;
}

void KTCanvas::setCustomizeTouchRect(const engine::Rect& rect)
{
    m_touchRect = rect;
    if (rect.size.width > 0.0f) m_customTouchRect = true;
}

engine::Vec2 KTCanvas::getTouchDrawPoint(engine::Touch* touch)
{
    engine::Vec2 point;
    // The two orders differ on a scaled canvas. Shown at twice its size, an offset of 10 added
    // before the conversion moves the point by 5 canvas pixels, and by 10 when added after it.
    if (m_touchDrawOffsetInNodeSpace) {
        point = convertToNodeSpace(touch->getLocation()) + m_touchDrawOffset;
    } else {
        point = convertToNodeSpace(touch->getLocation() + m_touchDrawOffset);
    }
    // The flip comes last and so mirrors the offset too: on a canvas 480 high, y 100 becomes 380.
    if (m_touchDrawFlipY) point.y = static_cast<float>(m_canvasHeight) - point.y;
    return point;
}

bool KTCanvas::touchBegan(engine::Touch* touch, engine::Event* event)
{
    // Only one touch draws at a time; a second finger is refused until the first stroke ends.
    if (!touch || !m_touchDrawEnabled || !isEnabled() || m_touchDrawing) return false;
    // Tests the point that would be drawn, offset and flip included, not the place under the
    // finger.
    if (!m_drawOutside && !m_touchRect.containsPoint(getTouchDrawPoint(touch))) return false;
    KTBase::touchBegan(touch, event);
    doTouchBegan(touch);
    return true;
}

void KTCanvas::touchMoved(engine::Touch* touch, engine::Event* event)
{
    if (!m_touchDrawEnabled) return;
    KTBase::touchMoved(touch, event);
    doTouchMoved(touch);
}

void KTCanvas::touchEnded(engine::Touch* touch, engine::Event* event)
{
    if (!m_touchDrawEnabled) return;
    KTBase::touchEnded(touch, event);
    doTouchEnded(touch);
}

void KTCanvas::touchCancelled(engine::Touch* touch, engine::Event* event)
{
    // Does not ask whether touch drawing is still enabled: a stroke in progress has to end even if
    // drawing was switched off meanwhile, or m_touchDrawing would stay set and block new touches.
    KTBase::touchCancelled(touch, event);
    if (m_touchDrawing) doTouchEnded(touch);
}

void KTCanvas::onEnter()
{
    KTLayer::onEnter();
    addTouchEventListener(true, false);
}

void KTCanvas::onExit()
{
    removeTouchEventListener();
    // The finger's lift will not reach the canvas any more: the stroke ends here, or the
    // canvas would refuse every touch once back on stage.
    if (m_touchDrawing) {
        if (m_pen) endContinuousLine(true);
        m_touchDrawing = false;
    }
    KTLayer::onExit();
}

void KTCanvas::doTouchBegan(engine::Touch* touch)
{
    if (!m_pen || !touch) return;
    m_touchDrawing = true;
    const engine::Vec2 point = getTouchDrawPoint(touch);
    // Runs before the snapshot and the stroke's set-up, so touch modes changed in this callback
    // already apply to this stroke. The second callback comes once the first dot is drawn.
    if (m_onTouchDrawBegan) m_onTouchDrawBegan(this, touch);
    // Has to come before the first dot, so that the snapshot shows the picture without this
    // stroke.
    if (isEnableUndo()) pushUndo();
    m_lastPoint = point;
    if (m_smooth) {
        // The lists are emptied here and not at the lift, so their getters still give the last
        // smooth stroke after it ended.
        m_touchPoints.clear();
        m_smoothPoints.clear();
        m_touchPoints.push_back(point);
        // Paired with restorePenColor in endContinuousLine, which redraws the stroke as a curve.
        m_pen->backupPenColor();
    }
    beginContinuousLine(true);
    beginDraw();
    drawPoint(m_lastPoint);
    endDraw();
    if (m_onTouchDrawBeganAfter) m_onTouchDrawBeganAfter(this, touch);
}

void KTCanvas::doTouchMoved(engine::Touch* touch)
{
    if (!m_pen || m_tapOnly || !touch) return;
    const engine::Vec2 point = getTouchDrawPoint(touch);
    if (m_smooth) {
        // m_lastPoint is not moved on this return, so short moves add up. Two moves of 3 in one
        // direction give distances 3 and then 6: the first is ignored and the second draws the
        // whole 6.
        if (point.distance(m_lastPoint) < kSmoothMinMove) return;
        m_touchPoints.push_back(point);
    }
    beginDraw();
    drawLine(m_lastPoint, point);
    endDraw();
    m_lastPoint = point;
    if (m_onTouchDrawing) m_onTouchDrawing(this, touch);
}

void KTCanvas::doTouchEnded(engine::Touch* touch)
{
    if (!m_pen) return;
    // The lift adds no segment of its own; the stroke ends at the last point drawn. The touch is
    // used only for the callback.
    endContinuousLine(true);
    if (m_onTouchDrawEnd) m_onTouchDrawEnd(this, touch);
    // Cleared after the callback, which therefore still sees isTouchDrawing as true.
    m_touchDrawing = false;
}

// ---------------------------------------------------------------------------------------------
void KTCanvas::computeBezierCurveKeyPoint()
{
    m_smoothPoints.clear();
    const std::vector<engine::Vec2>& raw = m_touchPoints;
    const size_t n = raw.size();
    // A tap leaves one point and a very short stroke two. Neither has an inner corner to look for,
    // so the raw points are used as they are.
    if (n <= 2) {
        m_smoothPoints = raw;
        return;
    }
    m_smoothPoints.push_back(raw[0]);
    engine::Vec2 reference = raw[0];
    bool hasDirection = false;
    float referenceDirection = 0.0f;
    float runLength = 0.0f;
    size_t segmentStart = 0;
    // Walks away from the last reference point and adds a key point when the direction back to it
    // has turned enough. With (0,0), (10,0), (20,0), (20,10), (20,20), the second point sets the
    // direction and the third keeps it. The fourth turns it by about 27 degrees after a run of 30,
    // so the corner (20,0) is added. The last point follows, giving (0,0), (20,0), (20,20).
    for (size_t i = 1; i < n; ++i) {
        engine::Vec2 candidate = raw[i];
        // The last point skips the turn test and is always added, so the curve ends where the
        // stroke did.
        if (i + 1 < n) {
            runLength += raw[i].distance(raw[i - 1]);
            const float direction = KTUtils::twoPointDegreeNormal(raw[i], reference);
            if (!hasDirection) {
                referenceDirection = direction;
                hasDirection = true;
                segmentStart = i;
                continue;
            }
            const float turn = std::fabs(KTUtils::subDegree(direction, referenceDirection));
            // Both limits must be passed: the angle ignores slight wobble, and the run length
            // ignores turns right after a key point, where a few pixels swing the direction
            // widely.
            if (!(turn > 5.0f && runLength > 10.0f)) continue;
            // The sharpest corner of the segment.
            float sharpest = 1e9f;
            // Compares the angle at each inner point between its two neighbours; the smallest is
            // the sharpest. When the turn shows up right after segmentStart there are no three
            // points to compare, and raw[i] itself stays the candidate.
            for (size_t h = segmentStart; h + 2 <= i; ++h) {
                const float a = KTUtils::twoPointDegreeNormal(raw[h], raw[h + 1]);
                const float b = KTUtils::twoPointDegreeNormal(raw[h + 2], raw[h + 1]);
                const float angle = std::fabs(KTUtils::subDegree(a, b));
                if (angle < sharpest) {
                    sharpest = angle;
                    candidate = raw[h + 1];
                }
            }
        }
        m_smoothPoints.push_back(candidate);
        // The next segment is measured from where the turn was noticed, not from the corner added,
        // so key points keep the order of the stroke.
        reference = raw[i];
        hasDirection = false;
        runLength = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
void KTCanvas::setEnableUndo(bool enable, int depth, std::vector<engine::Image*>* stack)
{
    if (!enable) {
        releaseUndoTextures();
        return;
    }
    if (stack) {
        // Passing the stack already in use keeps it, as releasing would delete the very vector
        // about to be stored. An adopted vector must come from new, because releaseUndoTextures
        // deletes it.
        if (stack != m_undoStack) releaseUndoTextures();
        m_undoStack = stack;
    } else if (m_undoStack) {
        clearUndo(false);
    } else {
        m_undoStack = new (std::nothrow) std::vector<engine::Image*>();
        if (m_undoStack) m_undoStack->reserve(static_cast<size_t>(std::max(1, depth)));
    }
    // A depth below one would drop a snapshot of an empty stack.
    m_undoDepth = std::max(1, depth);
}

int KTCanvas::getUndoSize() const
{
    return m_undoStack ? static_cast<int>(m_undoStack->size()) : 0;
}

void KTCanvas::pushUndo()
{
    if (!m_undoStack) return;
    bool dropped = false;
    // Makes room before the new image is taken, so memory does not hold one picture more than the
    // depth. At depth 3 with 3 snapshots, the oldest goes, 2 remain, and the new one makes 3
    // again.
    if (static_cast<int>(m_undoStack->size()) >= m_undoDepth && !m_undoStack->empty()) {
        m_undoStack->front()->release();
        m_undoStack->erase(m_undoStack->begin());
        dropped = true;
        engine::logDebug("pushUndo", "pop first:", static_cast<int>(m_undoStack->size()));
    }
    // Taken with false, unlike getCanvasImageNew, so the rows keep the texture's own order and
    // undo can put them back without a flip.
    engine::Image* image = m_render ? m_render->newImage(false) : nullptr;
    if (!image) {
        engine::logDebug("pushUndo", "get render image failed.");
        return;
    }
    m_undoStack->push_back(image); // the stack holds the reference newImage gave
    doEventUndoChanged(dropped ? UndoPushedDroppedOldest : UndoPushed);
    engine::logDebug("pushUndo", "push undo:", static_cast<int>(m_undoStack->size()));
}

bool KTCanvas::undo()
{
    if (!m_undoStack || m_undoStack->empty() || !m_render) return false;
    engine::logDebug("undo", "undo:", static_cast<int>(m_undoStack->size()));
    engine::Image* snapshot = m_undoStack->back();
    engine::Texture2D* texture = m_render->getTexture();
    if (!texture || !texture->kt_replaceTextureFromImage(snapshot)) {
        // The snapshot stays, for a later try; the picture is as it was.
        engine::logDebug("undo", "restore failed.");
        return false;
    }
    // Set again after the replacement, with the same filtering _createRender gives a new texture.
    texture->setAntiAliasTexParameters();
    m_render->kt_renderTextureChanged();
    // Popped and released before the event, so a callback that asks for getUndoSize or isUndoAble
    // sees the state after the undo.
    m_undoStack->pop_back();
    snapshot->release();
    doEventUndoChanged(UndoRestored);
    return true;
}

void KTCanvas::clearUndo(bool notify)
{
    if (!m_undoStack) return;
    for (engine::Image* image : *m_undoStack)
        image->release();
    m_undoStack->clear();
    // Sent even when the stack was already empty.
    if (notify) doEventUndoChanged(UndoCleared);
}

void KTCanvas::releaseUndoTextures()
{
    if (!m_undoStack) return;
    // Quiet because the destructor comes through here too, and no callback should receive a canvas
    // that is being destroyed.
    clearUndo(false);
    delete m_undoStack;
    m_undoStack = nullptr;
}

void KTCanvas::doEventUndoChanged(CanvasUndoType type)
{
    if (m_onUndoChanged) m_onUndoChanged(this, type);
}

// ---------------------------------------------------------------------------------------------
engine::Image* KTCanvas::getCanvasImageNew()
{
    return m_render ? m_render->newImage(true) : nullptr;
}

bool KTCanvas::readCanvasImage(engine::Image* image)
{
    // readImage refuses an image of another size, which the copy would overrun.
    return m_render && m_render->readImage(image);
}

void KTCanvas::beginRenderVisit()
{
    // Needs no pen and does not set m_openTexture, so endDraw will not close it. Pair it with
    // endRenderVisit and keep it apart from beginDraw brackets on the picture.
    beginTexture(m_render);
}

void KTCanvas::endRenderVisit(bool /*flush*/)
{
    endTexture(m_render);
}

void KTCanvas::cloneTo(KTCanvas* target)
{
    if (!target || target == this) return;
    if (m_render && target->m_render && !target->m_render->isDrawing()) {
        // The clear removes the target's former picture, which would otherwise show through
        // transparent parts of the copy.
        target->m_render->beginWithClear(0, 0, 0, 0);
        engine::Sprite* copy = engine::Sprite::createWithTexture(m_render->getTexture());
        if (copy) {
            copy->setPosition(static_cast<float>(target->m_canvasWidth / 2),
                              static_cast<float>(target->m_canvasHeight / 2));
            copy->setScaleY(-1.0f);
            copy->visit();
        }
        target->m_render->end();
    }
    // The pen is cloned because a node can have only one parent. Without a pen here, the target
    // loses the one it had.
    target->setPen(m_pen ? m_pen->clone() : nullptr);
}

engine::Node* KTCanvas::clone(bool shareCallbacks, bool cloneChildren)
{
    KTCanvas* copy = create(static_cast<float>(m_canvasWidth), static_cast<float>(m_canvasHeight));
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, shareCallbacks);
    cloneTo(copy);
    copy->setTouchDrawEnabled(m_touchDrawEnabled, m_previewOnly, m_smooth, m_tapOnly);
    copy->setTouchDrawOffset(m_touchDrawOffset, true);
    copy->m_touchDrawFlipY = m_touchDrawFlipY;
    copy->m_drawOutside = m_drawOutside;
    // The copy starts with an empty stack of the same depth. Sharing the stack would have both
    // canvases release the same images.
    if (isEnableUndo()) copy->setEnableUndo(true, m_undoDepth);
    // Copied after create, whose setCanvasSize set the rect to the whole canvas.
    copy->m_touchRect = m_touchRect;
    copy->m_customTouchRect = m_customTouchRect;
    if (shareCallbacks) {
        // A shared callback receives the canvas that fired it, so the copy passes itself and not
        // the original.
        copy->m_onTouchDrawBegan = m_onTouchDrawBegan;
        copy->m_onTouchDrawBeganAfter = m_onTouchDrawBeganAfter;
        copy->m_onTouchDrawEnd = m_onTouchDrawEnd;
        copy->m_onTouchDrawing = m_onTouchDrawing;
        copy->m_onUndoChanged = m_onUndoChanged;
    }
    // The canvas's own textures and pen are not sub-nodes to copy.
    if (cloneChildren) {
        for (engine::Node* child : getChildren()) {
            if (child == m_render || child == m_tempRender || child == m_penRenderA ||
                child == m_penRenderB || child == m_pen)
                continue;
            // Children that do not convert to KTBase are left out, as are those whose clone fails;
            // the others keep their z order.
            if (KTBase* base = convertToKTBase(child)) {
                if (engine::Node* childCopy = base->clone(shareCallbacks, true))
                    copy->addChild(childCopy, child->getLocalZOrder());
            }
        }
    }
    return copy;
}
