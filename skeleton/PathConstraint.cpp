/*
 * Places a list of bones along a Bezier path and turns them to follow it. Each apply() builds a
 * temporary PathCurves from the attachment the target slot shows at that moment, works out one
 * distance per bone, and asks pointAt() for the position and direction there. PathCurves keeps
 * running distances from the start of the whole path, so a binary search finds the curve and then
 * the place on it. build() has to succeed before the points mean anything.
 */
#include "skeleton/PathConstraint.h"

#include "skeleton/Bone.h"
#include "skeleton/PoseMath.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

// Lengths and derivatives at or below about this size are treated as zero, mainly to keep them out
// of divisions.
constexpr float kEpsilon = 0.00001f;

} // namespace

// ---------------------------------------------------------------------------------------------
// The path's curves

bool PathCurves::build(const Skeleton& skeleton, const Slot& slot, const PathAttachment& path)
{
    // Everything is reset first so the object can be built again. After a false return m_curves is
    // empty, and pointAt() then gives a default point.
    m_curves.clear();
    m_ends.clear();
    m_samples.clear();
    m_closed = path.isClosed();
    m_constantSpeed = path.isConstantSpeed();
    m_length = 0.0f;
    const size_t pointCount = path.getVertexCount() / 3;
    // Twelve vertices are four points: three curves when open, four when closed. The test for zero
    // points keeps the unsigned subtraction from wrapping round to a huge count.
    const size_t curveCount = m_closed ? pointCount : (pointCount > 0 ? pointCount - 1 : 0);
    if (curveCount == 0) return false;
    std::vector<float> world(path.getVertexCount() * 2);
    path.computeWorldVertices(skeleton, slot, world.data());
    const size_t vertexCount = path.getVertexCount();
    // The modulo closes the loop. With 12 vertices the fourth curve starts at vertex 10, and its
    // last handle and end, 12 and 13, become 0 and 1. An open path never gets that far.
    auto at = [&](size_t vertex, size_t axis) { return world[(vertex % vertexCount) * 2 + axis]; };
    for (size_t i = 0; i < curveCount; ++i) {
        // Point i sits at vertex 3i + 1, its handles at 3i and 3i + 2.
        const size_t p = i * 3 + 1;
        m_curves.push_back({at(p, 0), at(p, 1), at(p + 1, 0), at(p + 1, 1), at(p + 2, 0),
                            at(p + 2, 1), at(p + 3, 0), at(p + 3, 1)});
    }
    if (m_constantSpeed) {
        // Arc length by fine straight pieces.
        m_samples.reserve(curveCount * kSamples);
        for (const Curve& curve : m_curves) {
            PathPoint previous = evaluate(curve, 0.0f);
            for (int s = 1; s <= kSamples; ++s) {
                const PathPoint next = evaluate(curve, static_cast<float>(s) / kSamples);
                m_length += std::hypot(next.x - previous.x, next.y - previous.y);
                // The sum runs on across curves instead of restarting, so a sample can be compared
                // directly with a path distance. Entry s - 1 belongs to parameter s / kSamples;
                // the start of a curve is not stored, as it equals the end of the one before.
                m_samples.push_back(m_length);
                previous = next;
            }
            m_ends.push_back(m_length);
        }
        return true;
    }
    // The editor's lengths, one per curve, added up.
    const std::vector<float>& lengths = path.getLengths();
    for (size_t i = 0; i < curveCount; ++i) {
        // A curve without a length repeats the previous end, and the max() stops the ends from
        // falling, because pointOnCurves() needs them sorted. For three curves, lengths {100, 250}
        // give ends 100, 250, 250, leaving the third curve with no span.
        const float end = i < lengths.size() ? lengths[i] : (m_ends.empty() ? 0.0f : m_ends.back());
        m_ends.push_back(std::max(end, m_ends.empty() ? 0.0f : m_ends.back()));
    }
    m_length = m_ends.back();
    return true;
}

PathPoint PathCurves::evaluate(const Curve& c, float t) const
{
    const float u = 1.0f - t;
    // The Bernstein weights, which add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const float w0 = u * u * u;
    const float w1 = 3.0f * u * u * t;
    const float w2 = 3.0f * u * t * t;
    const float w3 = t * t * t;
    PathPoint point;
    point.x = w0 * c.x0 + w1 * c.x1 + w2 * c.x2 + w3 * c.x3;
    point.y = w0 * c.y0 + w1 * c.y1 + w2 * c.y2 + w3 * c.y3;
    // The derivative; where a handle sits on its point it vanishes at that end, and the
    // chord from start to end gives the direction instead.
    float dx =
        3.0f * (u * u * (c.x1 - c.x0) + 2.0f * u * t * (c.x2 - c.x1) + t * t * (c.x3 - c.x2));
    float dy =
        3.0f * (u * u * (c.y1 - c.y0) + 2.0f * u * t * (c.y2 - c.y1) + t * t * (c.y3 - c.y2));
    if (std::fabs(dx) < kEpsilon && std::fabs(dy) < kEpsilon) {
        dx = c.x3 - c.x0;
        dy = c.y3 - c.y0;
    }
    point.angle = angleOf(dx, dy);
    return point;
}

// Expects at least one curve and a distance from 0 to the path's length; pointAt() sees to both.
PathPoint PathCurves::pointOnCurves(float distance) const
{
    // Finds the first curve whose end is not before the distance. With ends {100, 250}, 100 still
    // belongs to the first curve, while 160 falls in the second: start 100, span 150, and t = 0.4
    // when the speed is not constant.
    const size_t curve = static_cast<size_t>(
        std::lower_bound(m_ends.begin(), m_ends.end(), distance) - m_ends.begin());
    // Guards against a distance that lies past the last end, where the search returns one index
    // too many.
    const size_t index = std::min(curve, m_curves.size() - 1);
    const float start = index == 0 ? 0.0f : m_ends[index - 1];
    const float span = m_ends[index] - start;
    if (!m_constantSpeed) {
        const float t = span > kEpsilon ? (distance - start) / span : 0.0f;
        return evaluate(m_curves[index], std::clamp(t, 0.0f, 1.0f));
    }
    // The sample piece holding the distance, and the way along it.
    const float* samples = &m_samples[index * kSamples];
    const int piece =
        static_cast<int>(std::lower_bound(samples, samples + kSamples, distance) - samples);
    const int clamped = std::min(piece, kSamples - 1);
    // The first piece begins where the curve does; the others begin at the sample before. For a
    // piece from 40 to 44, distance 41 gives `along` = 0.25.
    const float pieceStart = clamped == 0 ? start : samples[clamped - 1];
    const float pieceSpan = samples[clamped] - pieceStart;
    const float along =
        std::clamp(pieceSpan > kEpsilon ? (distance - pieceStart) / pieceSpan : 0.0f, 0.0f, 1.0f);
    // The point the distance reaches along the piece's chord (exact on straight curves,
    // however unevenly the parameter runs), the direction at the matching parameter.
    const float t0 = static_cast<float>(clamped) / kSamples;
    const float t1 = static_cast<float>(clamped + 1) / kSamples;
    const PathPoint from = evaluate(m_curves[index], t0);
    const PathPoint to = evaluate(m_curves[index], t1);
    PathPoint point = evaluate(m_curves[index], t0 + (t1 - t0) * along);
    point.x = from.x + (to.x - from.x) * along;
    point.y = from.y + (to.y - from.y) * along;
    return point;
}

PathPoint PathCurves::pointAt(float distance) const
{
    if (m_curves.empty()) return {};
    if (m_closed) {
        // A loop without length would make fmod() divide by zero and return NaN.
        if (m_length <= kEpsilon) return evaluate(m_curves.front(), 0.0f);
        distance = std::fmod(distance, m_length);
        // fmod() keeps the sign of the distance, so negative ones need one more length: on a loop
        // of 200, -30 becomes 170, and 230 is already 30.
        if (distance < 0.0f) distance += m_length;
        return pointOnCurves(distance);
    }
    if (distance < 0.0f) {
        PathPoint start = evaluate(m_curves.front(), 0.0f);
        const float radians = engine::degreesToRadians(start.angle);
        // The distance is negative, so adding it along the start direction moves backwards, away
        // from the path.
        start.x += std::cos(radians) * distance;
        start.y += std::sin(radians) * distance;
        return start;
    }
    if (distance > m_length) {
        PathPoint end = evaluate(m_curves.back(), 1.0f);
        const float radians = engine::degreesToRadians(end.angle);
        end.x += std::cos(radians) * (distance - m_length);
        end.y += std::sin(radians) * (distance - m_length);
        return end;
    }
    return pointOnCurves(distance);
}

// ---------------------------------------------------------------------------------------------
// The constraint

void PathConstraint::setToSetupPose()
{
    position = m_data.position;
    spacing = m_data.spacing;
    rotateMix = m_data.rotateMix;
    translateMix = m_data.translateMix;
}

void PathConstraint::apply(Skeleton& skeleton) const
{
    if (rotateMix <= 0.0f && translateMix <= 0.0f) return;
    const Slot& slot = skeleton.getSlots()[static_cast<size_t>(m_data.targetSlotIndex)];
    const Attachment* attachment = slot.getAttachment();
    // The type test is what makes the static_cast to PathAttachment below valid.
    if (!attachment || attachment->getType() != AttachmentType::Path) return;
    PathCurves curves;
    if (!curves.build(skeleton, slot, static_cast<const PathAttachment&>(*attachment))) return;
    const float length = curves.getLength();

    std::vector<Bone>& bones = skeleton.getBones();
    const size_t count = m_data.boneIndices.size();
    const bool chain = m_data.rotateMode != RotateMode::Tangent;
    // Distances along the path: one per bone, and for the chain modes the last bone's tip.
    std::vector<float> distances(count + 1);
    // In percent mode position is a fraction of the path: 0.25 on a length of 400 starts at 100.
    distances[0] = m_data.positionMode == PositionMode::Percent ? position * length : position;
    for (size_t i = 0; i < count; ++i) {
        float space = spacing;
        if (m_data.spacingMode == SpacingMode::Percent) {
            space = spacing * length;
        } else if (m_data.spacingMode == SpacingMode::Length) {
            const Bone& bone = bones[static_cast<size_t>(m_data.boneIndices[i])];
            // The gap is the bone's scaled length plus the spacing: length 40 at scale 1.5 with
            // spacing 5 puts the next bone 65 further on.
            space += bone.getData().length * bone.getWorldScaleX();
        }
        distances[i + 1] = distances[i] + space;
    }

    for (size_t i = 0; i < count; ++i) {
        Bone& bone = bones[static_cast<size_t>(m_data.boneIndices[i])];
        const PathPoint point = curves.pointAt(distances[i]);
        float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        // Moves the bone part of the way to the path: from x = 10 towards 30 with a mix of 0.5
        // gives 20. Only the position changes here, the axes are written back as read.
        const float x = bone.getWorldX() + (point.x - bone.getWorldX()) * translateMix;
        const float y = bone.getWorldY() + (point.y - bone.getWorldY()) * translateMix;
        bone.setWorldTransform(a, b, c, d, x, y);
        if (rotateMix > 0.0f) {
            float wanted = point.angle;
            if (chain) {
                const PathPoint next = curves.pointAt(distances[i + 1]);
                // Aims from where the bone really ended up, not from its path point, so it still
                // points at the next point when translateMix is below 1.
                const float dx = next.x - x;
                const float dy = next.y - y;
                wanted = angleOf(dx, dy);
                const float boneLength = bone.getData().length * bone.getWorldScaleX();
                if (m_data.rotateMode == RotateMode::ChainScale && boneLength > kEpsilon) {
                    // Stretches the bone towards the gap it has to fill, by the share rotateMix. A
                    // gap of 60 for a bone of 40 is a ratio of 1.5, so a mix of 0.5 gives 1.25.
                    // Only a and c, the bone's x axis, are scaled, so its thickness stays.
                    const float s =
                        (std::sqrt(dx * dx + dy * dy) / boneLength - 1.0f) * rotateMix + 1.0f;
                    a *= s;
                    c *= s;
                    bone.setWorldTransform(a, b, c, d, x, y);
                }
            }
            // The turn still needed from the x axis's present direction: from 20 to 80 with an
            // offset of 10 is 70, and a mix of 0.5 applies 35. Wrapping must come before the mix,
            // since a full turn of 360 halved would otherwise become 180 instead of nothing.
            const float turn = wrapDegrees(wanted - angleOf(a, c) + m_data.offsetRotation);
            bone.rotateWorld(turn * rotateMix);
        }
        // Comes after the last change to this bone's world transform, and also runs when only the
        // translation is mixed.
        bone.updateAppliedTransform();
    }
}

} // namespace skeleton
