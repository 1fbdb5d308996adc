#include "skeleton/Curve.h"

#include <algorithm>

namespace skeleton {

namespace {

// One coordinate of the cubic Bezier with end points 0 and 1 at parameter s.
float bezierAt(float c1, float c2, float s)
{
    const float r = 1.0f - s;
    return 3.0f * r * r * s * c1 + 3.0f * r * s * s * c2 + s * s * s;
}

} // namespace

Curve Curve::stepped()
{
    Curve curve;
    curve.m_kind = Kind::Stepped;
    return curve;
}

Curve Curve::bezier(float cx1, float cy1, float cx2, float cy2)
{
    Curve curve;
    curve.m_kind = Kind::Bezier;
    curve.m_cx1 = std::clamp(cx1, 0.0f, 1.0f);
    curve.m_cy1 = cy1;
    curve.m_cx2 = std::clamp(cx2, 0.0f, 1.0f);
    curve.m_cy2 = cy2;
    return curve;
}

float Curve::apply(float percent) const
{
    switch (m_kind) {
    case Kind::Linear:
        return percent;
    case Kind::Stepped:
        return 0.0f;
    case Kind::Bezier: {
        if (percent <= 0.0f) return 0.0f;
        if (percent >= 1.0f) return 1.0f;
        // x(s) rises monotonically with clamped controls: bisect for the s where x(s) = percent.
        float low = 0.0f;
        float high = 1.0f;
        for (int i = 0; i < 32; ++i) {
            const float mid = 0.5f * (low + high);
            if (bezierAt(m_cx1, m_cx2, mid) < percent) {
                low = mid;
            } else {
                high = mid;
            }
        }
        return bezierAt(m_cy1, m_cy2, 0.5f * (low + high));
    }
    }
    return percent;
}

} // namespace skeleton
