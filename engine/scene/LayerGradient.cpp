#include "engine/scene/LayerGradient.h"

#include <cmath>
#include <new>

namespace engine {

namespace {

uint8_t mixChannel(float start, float end, float weightOfStart)
{
    const float value = end + (start - end) * weightOfStart;
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 255.0f)));
}

} // namespace

LayerGradient* LayerGradient::create()
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool LayerGradient::init()
{
    return initWithColor(Color4B::WHITE, Color4B::BLACK, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    m_endColor = Color3B(end.r, end.g, end.b);
    m_startOpacity = start.a;
    m_endOpacity = end.a;
    m_vector = vector;
    m_compressed = true;
    // The node's own opacity stays full: start and end carry theirs.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

// Each corner c in (-1..1, -1..1) gets the start colour with weight (s + u.c) / 2s, where u is
// the direction scaled so that the corners it runs between reach 0 and 1 (s = sqrt 2).
void LayerGradient::computeCornerColors(Color4B corners[4]) const
{
    const float length = std::sqrt(m_vector.x * m_vector.x + m_vector.y * m_vector.y);
    if (length <= 0.0f) {
        for (int i = 0; i < 4; ++i)
            corners[i] = Color4B::TRANSPARENT;
        return;
    }
    const float root2 = std::sqrt(2.0f);
    float ux = m_vector.x / length;
    float uy = m_vector.y / length;
    if (m_compressed) {
        const float stretch = root2 / (std::fabs(ux) + std::fabs(uy));
        ux *= stretch;
        uy *= stretch;
    }
    const float opacity = getDisplayedOpacity() / 255.0f;
    const Color3B& start = getDisplayedColor();
    const float startAlpha = m_startOpacity * opacity;
    const float endAlpha = m_endOpacity * opacity;
    // Bottom-left, bottom-right, top-left, top-right as (x, y) in -1..1.
    const float cornerX[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    const float cornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        // The vector points from start to end: a corner against it is nearer the start.
        const float weight = (root2 - ux * cornerX[i] - uy * cornerY[i]) / (2.0f * root2);
        corners[i] = Color4B(
            mixChannel(start.r, m_endColor.r, weight), mixChannel(start.g, m_endColor.g, weight),
            mixChannel(start.b, m_endColor.b, weight), mixChannel(startAlpha, endAlpha, weight));
    }
}

} // namespace engine
