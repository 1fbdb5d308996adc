/*
 * Fans one stroke out to two brushes: the overridden drawing calls and setters run on this pen's
 * own KTPen part first, then on the second pen with the same arguments. init() builds the pair and
 * must succeed before those calls, which rely on m_secondPen being set. setPenRender() gives each
 * layer its own target texture.
 */
#include "framework/paint/KTPenDouble.h"

#include <new>

KTPenDouble::~KTPenDouble()
{
    if (m_secondPen) m_secondPen->release();
}

KTPenDouble* KTPenDouble::create(const char* file, uint8_t opacity, const char* secondFile)
{
    auto* pen = new (std::nothrow) KTPenDouble();
    if (pen && pen->init(file, opacity, secondFile)) {
        pen->autorelease();
        return pen;
    }
    // The failed pen still holds its creation reference, so this release destroys it; the
    // destructor copes with a second pen that was not made.
    if (pen) pen->release();
    return nullptr;
}

bool KTPenDouble::init(const char* file, uint8_t opacity, const char* secondFile)
{
    if (!KTPen::init(file)) return false;
    setPenOpacity(opacity); // the first brush only
    KTPen* second = KTPen::create(secondFile);
    if (!second) return false;
    // A reference besides the child list's, dropped in the destructor, so m_secondPen does not
    // depend on the second pen staying a child.
    second->retain();
    m_secondPen = second;
    addChild(second, 1);
    return true;
}

void KTPenDouble::beginDrawContinuousLine()
{
    KTPen::beginDrawContinuousLine();
    m_secondPen->beginDrawContinuousLine();
}

void KTPenDouble::endDrawContinuousLine()
{
    KTPen::endDrawContinuousLine();
    m_secondPen->endDrawContinuousLine();
}

void KTPenDouble::drawLine(const engine::Vec2& from, const engine::Vec2& to)
{
    KTPen::drawLine(from, to);
    m_secondPen->drawLine(from, to);
}

void KTPenDouble::drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                             const engine::Vec2& p3)
{
    KTPen::drawBezier(p0, c1, c2, p3);
    m_secondPen->drawBezier(p0, c1, c2, p3);
}

void KTPenDouble::drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c,
                                      const engine::Vec2& p2)
{
    KTPen::drawQuadraticBezier(p0, c, p2);
    m_secondPen->drawQuadraticBezier(p0, c, p2);
}

void KTPenDouble::setPenSize(float size)
{
    KTPen::setPenSize(size);
    m_secondPen->setPenSize(size);
}

float KTPenDouble::getPenSize()
{
    // The first brush answers for both, since setPenSize() gives them the same size.
    return KTPen::getPenSize();
}

void KTPenDouble::setDrawStep(int step)
{
    KTPen::setDrawStep(step);
    m_secondPen->setDrawStep(step);
}

void KTPenDouble::setPenRender(engine::RenderTexture* first, engine::RenderTexture* second)
{
    setDrawContinuousLineRender(first);
    m_secondPen->setDrawContinuousLineRender(second);
}
