#pragma once

namespace skeleton {

// The easing between two keys of a timeline: linear, stepped (hold the first key) or a cubic
// Bezier from (0, 0) to (1, 1) with control points (cx1, cy1) and (cx2, cy2), as the
// skeleton files write it ("curve": [cx1, cy1, cx2, cy2], or "curve": cx1 with "c2", "c3",
// "c4").
class Curve {
public:
    static Curve linear() { return Curve(); }
    static Curve stepped();
    // The x coordinates are clamped into 0..1 so the curve stays a function of time.
    static Curve bezier(float cx1, float cy1, float cx2, float cy2);

    // Maps the linear progress 0..1 between two keys to the eased progress (a Bezier may
    // overshoot 0..1 when its y control values do).
    [[nodiscard]] float apply(float percent) const;
    [[nodiscard]] bool isStepped() const { return m_kind == Kind::Stepped; }
    [[nodiscard]] bool isLinear() const { return m_kind == Kind::Linear; }

private:
    enum class Kind { Linear, Stepped, Bezier };

    Kind m_kind = Kind::Linear;
    float m_cx1 = 0.0f;
    float m_cy1 = 0.0f;
    float m_cx2 = 1.0f;
    float m_cy2 = 1.0f;
};

} // namespace skeleton
