/*
 * Draws brush strokes by stamping a sprite at even distances along lines and Bezier curves. Curves
 * and smoothed point lists are broken down into short moves that end in _drawLine, which decides
 * where stamps fall, and _visitSprite, which gives each stamp its colour, rotation and size and
 * draws it. The last stamped point and the first-point flag are shared by these calls and reset
 * only when the outermost draw step begins, so spacing carries on across calls inside a continuous
 * line. The pen's look lives in the main sprite, which pooled sprites copy.
 */
#include "framework/paint/KTPen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Mat4.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "framework/paint/KTCanvas.h"
#include "framework/paint/KTPenSprite.h"

namespace {

// The last point of a run that has not started.
const engine::Vec2 kNoPoint(-99999.0f, -99999.0f);
constexpr float kPi = 3.14159265358979f;

// Truncates to a whole value: 100 to 200 at t = 0.25 gives 125. The clamp keeps the narrowing cast
// from wrapping when t lies outside 0..1.
uint8_t lerpChannel(uint8_t a, uint8_t b, float t)
{
    const int value = static_cast<int>(static_cast<float>(a) + (static_cast<float>(b) - a) * t);
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The angle at `cur` between the directions to `prev` and to `next`, degrees 0..180.
double cornerDegrees(const engine::Vec2& prev, const engine::Vec2& cur, const engine::Vec2& next)
{
    const double ax = prev.x - cur.x;
    const double ay = prev.y - cur.y;
    const double bx = next.x - cur.x;
    const double by = next.y - cur.y;
    const double cross = ax * by - ay * bx;
    const double dot = ax * bx + ay * by;
    // fabs drops the side of the turn. A straight path gives 180, a path that doubles back gives
    // 0.
    return std::fabs(std::atan2(cross, dot)) * 180.0 / kPi;
}

} // namespace

KTPen::KTPen() = default;

KTPen::~KTPen()
{
    // The main sprite is in this list too and was retained once, so it must not be released
    // separately.
    for (KTPenSprite* sprite : m_sprites)
        sprite->release();
    if (m_continuousRender) m_continuousRender->release();
}

KTPen* KTPen::create(const char* file)
{
    auto* pen = new (std::nothrow) KTPen();
    if (pen && pen->init(file)) {
        pen->autorelease();
        return pen;
    }
    if (pen) pen->release();
    return nullptr;
}

bool KTPen::init(const char* file)
{
    if (!engine::Node::init() || !file) return false;
    KTPenSprite* sprite = KTPenSprite::create(file);
    if (!sprite) {
        engine::logDebug("KTPen::init", std::string("cannot load the brush ") + file);
        return false;
    }
    // The sprite is never added as a child node, so this retain is what keeps it alive after the
    // factory call.
    sprite->retain();
    m_mainSprite = sprite;
    m_sprites.push_back(sprite);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    m_fileName = file;
    return true;
}

// The node paints nothing of its own during scene traversal; stamps are drawn when _visitSprite
// visits a sprite.
void KTPen::draw(engine::Renderer* /*renderer*/, const engine::Mat4& /*transform*/,
                 uint32_t /*flags*/)
{}

void KTPen::eachSprite(const std::function<void(KTPenSprite*)>& apply)
{
    for (KTPenSprite* sprite : m_sprites)
        apply(sprite);
}

// ---------------------------------------------------------------------------------------------
void KTPen::setPenSize(float size)
{
    // Equal limits switch the random size off, since _visitSprite picks a size only when the two
    // differ.
    m_minScale = size;
    m_maxScale = size;
    eachSprite([size](KTPenSprite* sprite) { sprite->setScale(size); });
}

float KTPen::getPenSize()
{
    return m_mainSprite->getScale();
}

void KTPen::setRandomPenSize(float minSize, float maxSize)
{
    if (minSize == maxSize) {
        setPenSize(minSize);
        return;
    }
    // No sprite is scaled here; the next stamps each pick their own size between the limits.
    m_minScale = minSize;
    m_maxScale = maxSize;
}

// The longer side of the scaled brush, truncated: a 60 x 40 texture at scale 0.5 gives 30.
int KTPen::getPenTextureSize() const
{
    const engine::Size& size = m_mainSprite->getContentSize();
    return static_cast<int>(std::max(size.width, size.height) * m_mainSprite->getScale());
}

void KTPen::setPenColor(const engine::Color3B& color)
{
    eachSprite([&color](KTPenSprite* sprite) { sprite->setColor(color); });
}

engine::Color3B KTPen::getPenColor() const
{
    return m_mainSprite->getColor();
}

void KTPen::setPenOpacity(uint8_t opacity)
{
    eachSprite([opacity](KTPenSprite* sprite) { sprite->setOpacity(opacity); });
}

uint8_t KTPen::getPenOpacity() const
{
    return m_mainSprite->getOpacity();
}

void KTPen::setPenRotate(float degrees)
{
    eachSprite([degrees](KTPenSprite* sprite) { sprite->setRotation(degrees); });
}

float KTPen::getPenRotation() const
{
    return m_mainSprite->getRotation();
}

void KTPen::setPenBlendMode(const engine::BlendFunc& blend)
{
    eachSprite([&blend](KTPenSprite* sprite) { sprite->setBlendFunc(blend); });
}

engine::BlendFunc KTPen::getPenBlendMode() const
{
    return m_mainSprite->getBlendFunc();
}

void KTPen::setPenEraserMode(bool eraser)
{
    // The eraser adds no source colour and multiplies what is there by 1 - source alpha: opaque
    // brush pixels clear the target, transparent ones leave it unchanged. Switching it off sets
    // premultiplied blending, not whichever mode was set before.
    setPenBlendMode(eraser ? engine::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}
                           : engine::BlendFunc::ALPHA_PREMULTIPLIED);
}

void KTPen::setAntiAliasTexParameters()
{
    // Pooled sprites are created from this same texture, so setting it once covers them.
    if (engine::Texture2D* texture = m_mainSprite->getTexture())
        texture->setAntiAliasTexParameters();
}

void KTPen::setDrawStep(int step)
{
    // Zero or a negative step is ignored, because the stamping loop in _drawLine advances by this
    // value and would not end.
    if (step > 0) m_drawStep = step;
}

void KTPen::setRandomPenRotate(bool random, int range)
{
    m_randomRotate = random;
    m_randomRotateRange = std::max(1, range);
}

// ---------------------------------------------------------------------------------------------
void KTPen::setPenColorArray(const std::vector<engine::Color3B>& colors)
{
    m_palette = colors;
    // A shorter palette can leave the walk's index past the end, so the walk restarts at the first
    // colour.
    if (m_smoothIndex >= static_cast<int>(m_palette.size())) m_smoothIndex = 0;
}

void KTPen::setSmoothPenColorEveryPoint(bool smooth, int steps)
{
    m_smoothColorEveryPoint = smooth;
    // smoothColorAt divides by the step count, hence at least 1.
    m_smoothSteps = std::max(1, steps);
    if (smooth) randomSmoothPenColor();
}

// With an empty palette each channel is random over its full range.
engine::Color3B KTPen::getPenRandomColor() const
{
    const int count = static_cast<int>(m_palette.size());
    if (count > 0) return m_palette[static_cast<size_t>(KTUtils::randomInt(count))];
    const auto r = static_cast<uint8_t>(KTUtils::randomInt(256));
    const auto g = static_cast<uint8_t>(KTUtils::randomInt(256));
    const auto b = static_cast<uint8_t>(KTUtils::randomInt(256));
    return {r, g, b};
}

void KTPen::randomPenColor()
{
    if (m_smoothColorEveryPoint) {
        // In smooth mode this only moves the walk to a random place; the sprites take on the
        // colour at the next stamp.
        randomSmoothPenColor();
        return;
    }
    setPenColor(getPenRandomColor());
}

void KTPen::randomSmoothPenColor()
{
    m_smoothIndex = KTUtils::randomInt(static_cast<int>(m_palette.size()));
    m_smoothSubStep = KTUtils::randomInt(m_smoothSteps);
}

engine::Color3B KTPen::smoothColorAt(int index, int subStep) const
{
    const size_t count = m_palette.size();
    if (count == 0) return engine::Color3B::WHITE;
    const size_t from = static_cast<size_t>(index) % count;
    const engine::Color3B& a = m_palette[from];
    // The last colour blends into the first, so the walk is a closed loop. With 4 steps, sub-step
    // 1 lies a quarter of the way from one colour to the next.
    const engine::Color3B& b = m_palette[(from + 1) % count];
    const float t = static_cast<float>(subStep) / static_cast<float>(m_smoothSteps);
    return {lerpChannel(a.r, b.r, t), lerpChannel(a.g, b.g, t), lerpChannel(a.b, b.b, t)};
}

engine::Color3B KTPen::getNextSmoothPenColor()
{
    const int count = static_cast<int>(m_palette.size());
    if (count == 0) return engine::Color3B::WHITE;
    m_smoothSubStep += 1;
    // The sub-step runs from 0 up to and including the step count, where the blend has fully
    // reached the next colour; only then does the index advance.
    if (m_smoothSubStep > m_smoothSteps) {
        m_smoothSubStep = 0;
        m_smoothIndex = (m_smoothIndex + 1) % count;
    }
    return smoothColorAt(m_smoothIndex, m_smoothSubStep);
}

void KTPen::setSmoothPenColor(long long index, long long subStep)
{
    const long long count = static_cast<long long>(m_palette.size());
    if (count == 0) {
        // Nothing to walk through: the walk's colour is white.
        m_smoothIndex = 0;
        m_smoothSubStep = 0;
        setPenColor(engine::Color3B::WHITE);
        return;
    }
    const long long steps = m_smoothSteps;
    if (std::llabs(subStep) > steps) {
        index = ((index + subStep / steps) % count + count) % count;
        subStep %= steps;
        if (subStep <= 0) subStep += steps;
    }
    // The remainder of a negative number is negative in C++, so count is added before a second
    // remainder: index -1 with 4 colours becomes 3.
    index = (index % count + count) % count;
    m_smoothIndex = static_cast<int>(index);
    m_smoothSubStep = static_cast<int>(subStep);
    setPenColor(smoothColorAt(m_smoothIndex, m_smoothSubStep));
}

void KTPen::backupPenColor()
{
    m_backupColor = getPenColor();
    // The walk position is saved with the colour, as setPenColor alone would not bring it back and
    // later smooth stamps would go on from another place.
    m_backupSmoothIndex = m_smoothIndex;
    m_backupSmoothSubStep = m_smoothSubStep;
}

void KTPen::restorePenColor()
{
    setPenColor(m_backupColor);
    m_smoothIndex = m_backupSmoothIndex;
    m_smoothSubStep = m_backupSmoothSubStep;
}

// ---------------------------------------------------------------------------------------------
KTPen* KTPen::clone()
{
    // The copy loads the brush again from the same file and is autoreleased, so a caller that
    // keeps it must retain it or add it to a parent.
    KTPen* pen = KTPen::create(m_fileName.c_str());
    if (!pen) return nullptr;
    copyAppearanceTo(pen);
    return pen;
}

void KTPen::copyAppearanceTo(KTPen* pen)
{
    pen->setPenSize(getPenSize());
    // The limits are copied after setPenSize, which sets both to one value and would otherwise
    // wipe out a random size range.
    pen->m_minScale = m_minScale;
    pen->m_maxScale = m_maxScale;
    pen->setPenColor(getPenColor());
    pen->setPenOpacity(getPenOpacity());
    pen->setPenRotate(getPenRotation());
    pen->setPenBlendMode(getPenBlendMode());
    pen->setDrawStep(m_drawStep);
}

void KTPen::setDrawContinuousLineRender(engine::RenderTexture* texture)
{
    if (texture == m_continuousRender) return;
    // The new texture is retained before the old one is released. Null is accepted and detaches
    // the current texture.
    if (texture) texture->retain();
    if (m_continuousRender) m_continuousRender->release();
    m_continuousRender = texture;
}

// ---------------------------------------------------------------------------------------------
void KTPen::beginDrawStep()
{
    // Only the outermost step starts a new run. Nested steps keep the last point, so the distance
    // left over from one segment counts towards the next.
    if (m_drawDepth == 0) {
        m_firstPoint = true;
        m_lastPoint = kNoPoint;
    }
    ++m_drawDepth;
}

void KTPen::endDrawStep()
{
    --m_drawDepth;
}

void KTPen::beginDraw()
{
    // The texture is opened only for a continuous line; otherwise the stamps go to whatever target
    // is current.
    if (m_continuousRender && m_continuousLine) {
        m_continuousRender->setQueueRenderMode(KTCanvas::isUseRenderQueueMode());
        m_continuousRender->begin();
    }
    beginDrawStep();
}

void KTPen::endDraw()
{
    if (m_continuousRender && m_continuousLine && m_continuousRender->isDrawing()) {
        m_continuousRender->end();
        m_continuousRender->setQueueRenderMode(true);
        // The stamps are on the texture: the pool may start over.
        resetBatchIndex();
    }
    endDrawStep();
}

void KTPen::beginDrawContinuousLine()
{
    m_continuousLine = true;
    // With auto-rotate the first stamp has to wait, because its direction is known only once the
    // pen has moved a full step.
    m_pendingFirstStamp = m_autoRotate;
    // Depth is forced to 0 so that a new run surely starts, then raised to 1. Each drawLine inside
    // the line goes from 1 to 2 and back, and so never resets the last point.
    m_drawDepth = 0;
    beginDrawStep();
}

void KTPen::endDrawContinuousLine()
{
    if (m_pendingFirstStamp) {
        // A tap with auto-rotate drew nothing yet: one stamp towards a random nearby point.
        beginDraw();
        const engine::Vec2 towards(m_lastPoint.x + static_cast<float>(KTUtils::randomInt(10)),
                                   m_lastPoint.y + static_cast<float>(KTUtils::randomInt(10)));
        _visitSprite(m_lastPoint, m_lastPoint, towards);
        endDraw();
        m_pendingFirstStamp = false;
    }
    // Cleared only after the late stamp above, since beginDraw and endDraw need the flag to open
    // and close the texture.
    m_continuousLine = false;
    endDrawStep();
}

void KTPen::drawLine(const engine::Vec2& from, const engine::Vec2& to)
{
    beginDraw();
    _drawLine(from, to);
    endDraw();
}

void KTPen::drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                       const engine::Vec2& p3)
{
    beginDraw();
    _drawBezier(p0, c1, c2, p3);
    endDraw();
}

void KTPen::drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c,
                                const engine::Vec2& p2)
{
    beginDraw();
    _drawQuadraticBezier(p0, c, p2);
    endDraw();
}

// ---------------------------------------------------------------------------------------------
bool KTPen::_drawLine(const engine::Vec2& from, const engine::Vec2& to)
{
    const bool first = m_firstPoint;
    engine::Vec2 start = m_lastPoint;
    if (first) {
        start = from;
        m_lastPoint = from;
    }
    const float d = start.distance(to);
    const auto step = static_cast<float>(m_drawStep);
    // Past this test d is at least one step, so the division by d below is never by zero.
    if (d < step) {
        // The last point stays where it is, so several short moves add up until they span a step.
        if (!first) return false; // short moves accumulate
        // Under auto-rotate a single point gives no direction, so the position is only remembered.
        if (!m_autoRotate) _visitSprite(to, to, to);
        m_lastPoint = to;
        m_firstPoint = false;
        return true;
    }
    // Starting at 0 stamps the start point itself. Later segments skip it, as it was stamped
    // before, and auto-rotate skips it for lack of a direction.
    float t = (first && !m_autoRotate) ? 0.0f : step;
    while (t <= d) {
        const engine::Vec2 p = start + (to - start) * (t / d);
        // The first step now gives the direction, so the delayed start stamp is drawn before the
        // stamp at p.
        if (m_pendingFirstStamp) {
            _visitSprite(start, start, p);
            m_pendingFirstStamp = false;
        }
        // The last point must still be the previous stamp here, as the two points together give
        // the direction of travel.
        _visitSprite(p, m_lastPoint, p);
        m_lastPoint = p;
        t += step;
    }
    m_firstPoint = false;
    return true;
}

void KTPen::_drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                        const engine::Vec2& p3)
{
    const float length = p0.distance(c1) + c1.distance(c2) + c2.distance(p3);
    // About one sample for every 4 units of the control polygon, which is never shorter than the
    // curve. A length of 40 gives 10 samples at t = 0, 0.1 up to 0.9. Samples only trace the
    // shape; _drawLine sets the stamp spacing.
    const int n = static_cast<int>(length) / 4;
    engine::Vec2 prev = p0;
    float t = 0.0f;
    const float dt = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    for (int i = 0; i < n; ++i) {
        const float u = 1.0f - t;
        const engine::Vec2 q =
            p0 * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) + p3 * (t * t * t);
        if (_drawLine(prev, q)) prev = q;
        t += dt;
    }
    // The loop stops short of t = 1, so the end point is passed on exactly. Below length 4 there
    // are no samples and this straight move is the whole curve.
    _drawLine(prev, p3);
}

void KTPen::_drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c,
                                 const engine::Vec2& p2)
{
    // Raises the curve to an equal cubic one: (0, 0), (3, 6), (6, 0) gets the control points (2,
    // 4) and (4, 4).
    const engine::Vec2 c1 = p0 + (c - p0) * (2.0f / 3.0f);
    const engine::Vec2 c2 = c1 + (p2 - p0) * (1.0f / 3.0f);
    _drawBezier(p0, c1, c2, p2);
}

KTPenSprite* KTPen::stampSprite()
{
    // Outside queue mode one sprite serves for all stamps. In queue mode each stamp takes the next
    // sprite of the pool, which grows on demand until the index is reset.
    if (!KTCanvas::isUseRenderQueueMode()) return m_mainSprite;
    ++m_batchIndex;
    const auto index = static_cast<size_t>(m_batchIndex);
    if (index < m_sprites.size()) {
        // A pooled sprite keeps what its last stamp was given (a random colour, size or
        // rotation): each stamp starts again from the pen's own look.
        KTPenSprite* sprite = m_sprites[index];
        if (sprite != m_mainSprite) {
            // Opacity and blend mode need no copy here: stamps do not change them, and their
            // setters reach every pooled sprite.
            sprite->setScale(m_mainSprite->getScale());
            sprite->setColor(m_mainSprite->getColor());
            sprite->setRotation(m_mainSprite->getRotation());
        }
        return sprite;
    }
    KTPenSprite* sprite = KTPenSprite::createWithTexture(m_mainSprite->getTexture());
    if (!sprite) {
        // Takes the index back so that it stays in line with the pool size, and falls back to the
        // main sprite.
        --m_batchIndex;
        return m_mainSprite;
    }
    sprite->setScale(m_mainSprite->getScale());
    sprite->setOpacity(m_mainSprite->getOpacity());
    sprite->setColor(m_mainSprite->getColor());
    sprite->setRotation(m_mainSprite->getRotation());
    sprite->setBlendFunc(m_mainSprite->getBlendFunc());
    sprite->retain();
    m_sprites.push_back(sprite);
    return sprite;
}

void KTPen::_visitSprite(const engine::Vec2& position, const engine::Vec2& from,
                         const engine::Vec2& to)
{
    KTPenSprite* sprite = stampSprite();
    sprite->setPosition(position);
    // A random colour takes precedence over the smooth walk, and the walk advances only when a
    // stamp uses it.
    if (m_randomColorEveryPoint) {
        sprite->setColor(getPenRandomColor());
    } else if (m_smoothColorEveryPoint) {
        sprite->setColor(getNextSmoothPenColor());
    }
    if (m_randomRotate) {
        const int range = std::max(1, m_randomRotateRange);
        const int random31 = std::rand() & 0x7fffffff;
        // Gives whole degrees from -range + 1 to range: for 30, a remainder of 0 gives 30 and 59
        // gives -29.
        sprite->setRotation(static_cast<float>(range - random31 % (2 * range)));
    } else if (m_autoRotate) {
        sprite->setRotation(-KTUtils::twoPointDegreeNormal(to, from));
    }
    if (m_minScale != m_maxScale) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        sprite->setScale(m_minScale + unit(m_scaleRandom) * (m_maxScale - m_minScale));
    }
    sprite->visit();
}

// ---------------------------------------------------------------------------------------------
void KTPen::computeControlPoint(const engine::Vec2& prev, const engine::Vec2& cur,
                                const engine::Vec2& next, engine::Vec2 out[2], float tension)
{
    const double d1 =
        std::hypot(static_cast<double>(cur.x) - prev.x, static_cast<double>(cur.y) - prev.y);
    const double d2 =
        std::hypot(static_cast<double>(next.x) - cur.x, static_cast<double>(next.y) - cur.y);
    if (tension == 0.0f) {
        // A zero-length leg has no angle: the point stays sharp.
        if (d1 == 0.0 || d2 == 0.0) {
            tension = 0.0f;
        } else {
            const double a = cornerDegrees(prev, cur, next);
            if (a <= 15.0) {
                tension = 0.0f;
            } else if (a >= 135.0) {
                tension = 1.0f / 3.0f;
            } else {
                tension = static_cast<float>((a - 15.0) / 90.0 / 3.0);
            }
        }
    }
    // Splits the tension by leg length, so the shorter leg gets the nearer control point. For x =
    // 0, 6, 12 on a straight line, tension 1/3 gives k = 1/6 and control points at 4 and 8. Three
    // coinciding points would divide by zero, hence the test.
    const float k = d1 + d2 > 0.0 ? static_cast<float>(tension * d1 / (d1 + d2)) : 0.0f;
    const engine::Vec2 across = prev - next;
    out[0] = cur + across * k;
    out[1] = cur - across * (tension - k);
}

// Draws a curve through all the points. Equal first and last points mean a closed shape. Each
// piece is a draw call of its own, so stamp spacing carries over the joints only when an outer
// draw step, such as a continuous line, is open.
void KTPen::drawSmoothLine(const std::vector<engine::Vec2>& points, float tension)
{
    const size_t n = points.size();
    if (n == 0) return;
    if (n == 1) {
        drawLine(points[0], points[0]);
        return;
    }
    if (n == 2) {
        drawLine(points[0], points[1]);
        return;
    }
    std::vector<engine::Vec2> controls(n * 2);
    auto before = [&controls](size_t i) -> engine::Vec2& { return controls[i * 2]; };
    auto after = [&controls](size_t i) -> engine::Vec2& { return controls[i * 2 + 1]; };
    if (points.front() != points.back()) {
        for (size_t i = 1; i + 1 < n; ++i)
            computeControlPoint(points[i - 1], points[i], points[i + 1], &controls[i * 2], tension);
        // The end points have one neighbour and so no control points; the first and last pieces
        // are quadratic, using the single control point of their inner end. Four points give a
        // quadratic, a cubic and a quadratic piece.
        drawQuadraticBezier(points[0], before(1), points[1]);
        for (size_t i = 1; i + 2 < n; ++i)
            drawBezier(points[i], after(i), before(i + 1), points[i + 1]);
        drawQuadraticBezier(points[n - 2], after(n - 2), points[n - 1]);
        return;
    }
    // Closed: p[n-2] stands before p0, so p0 has a predecessor.
    for (size_t i = 0; i + 1 < n; ++i) {
        const engine::Vec2& prev = i == 0 ? points[n - 2] : points[i - 1];
        computeControlPoint(prev, points[i], points[i + 1], &controls[i * 2], tension);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // The last point repeats p0 and has no control points of its own, so the closing piece
        // arrives with those of p0. With four points, the piece from p2 uses before(0).
        const size_t next = i + 2 == n ? 0 : i + 1;
        drawBezier(points[i], after(i), before(next), points[i + 1]);
    }
}
