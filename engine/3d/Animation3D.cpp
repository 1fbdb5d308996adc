/*
 * Samples keyed node animations into a ModelPose. create looks an animation up in a shared model
 * and keeps that model alive; apply then takes each animated node's current transform apart,
 * replaces the parts that have keys at the given time, and puts it together again. Keys are
 * expected in ascending time order, since the search for the surrounding pair walks them forward.
 */
#include "engine/3d/Animation3D.h"

#include <cmath>
#include <new>

#include "engine/3d/ModelPose.h"
#include "engine/3d/ModelReader.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The keys around `seconds` and the share of the later one.
template <typename Value>
bool bracket(const std::vector<std::pair<float, Value>>& keys, float seconds, size_t& before,
             float& share)
{
    // False tells the samplers that there is no key, and they return their fallback.
    if (keys.empty()) return false;
    before = 0;
    share = 0.0f;
    if (!(seconds > keys.front().first)) return true; // NaN too: the first key
    // Past this test the last key is later than `seconds`, so the walk below stops before it and
    // keys[before + 1] exists.
    if (seconds >= keys.back().first) {
        before = keys.size() - 1;
        return true;
    }
    while (before + 1 < keys.size() && keys[before + 1].first <= seconds)
        ++before;
    const float span = keys[before + 1].first - keys[before].first;
    // Keys at 0, 1 and 3 sampled at 2 give before = 1 and share = (2 - 1) / 2 = 0.5.
    share = span > 0.0f ? (seconds - keys[before].first) / span : 0.0f;
    return true;
}

Vec3 sampleVec3(const std::vector<std::pair<float, Vec3>>& keys, float seconds,
                const Vec3& fallback)
{
    size_t i = 0;
    float t = 0.0f;
    if (!bracket(keys, seconds, i, t)) return fallback;
    // A share of 0 is an exact or held key, returned unchanged; at the last key there is no later
    // one to blend with.
    if (t <= 0.0f || i + 1 >= keys.size()) return keys[i].second;
    const Vec3& a = keys[i].second;
    const Vec3& b = keys[i + 1].second;
    return add(a, scaled(subtract(b, a), t));
}

Quaternion sampleRotation(const std::vector<std::pair<float, Quaternion>>& keys, float seconds,
                          const Quaternion& fallback)
{
    size_t i = 0;
    float t = 0.0f;
    if (!bracket(keys, seconds, i, t)) return fallback;
    if (t <= 0.0f || i + 1 >= keys.size()) return keys[i].second;
    return Quaternion::slerp(keys[i].second, keys[i + 1].second, t);
}

// Translation, rotation and scale of a matrix without shear.
void decompose(const Mat4& m, Vec3& translation, Quaternion& rotation, Vec3& scale)
{
    translation = {m.m[12], m.m[13], m.m[14]};
    // Each of the first three columns is a rotated axis times its scale, so its length is that
    // scale.
    scale = {length(Vec3{m.m[0], m.m[1], m.m[2]}), length(Vec3{m.m[4], m.m[5], m.m[6]}),
             length(Vec3{m.m[8], m.m[9], m.m[10]})};
    // A column of length 0 is divided by 1 instead, which avoids NaN in the rotation.
    const float sx = scale.x > 0.0f ? scale.x : 1.0f;
    const float sy = scale.y > 0.0f ? scale.y : 1.0f;
    const float sz = scale.z > 0.0f ? scale.z : 1.0f;
    const float r[9] = {m.m[0] / sx, m.m[1] / sx, m.m[2] / sx, m.m[4] / sy, m.m[5] / sy,
                        m.m[6] / sy, m.m[8] / sz, m.m[9] / sz, m.m[10] / sz};
    // r is column-major: r[col * 3 + row].
    const float trace = r[0] + r[4] + r[8];
    Quaternion q;
    // The four cases divide by a component that is well away from zero. Here s is four times w:
    // the identity has trace 3, so s = 4 and w = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r[5] - r[7]) / s, (r[6] - r[2]) / s, (r[1] - r[3]) / s, 0.25f * s};
    } else if (r[0] > r[4] && r[0] > r[8]) {
        // A half turn about x has the diagonal 1, -1, -1 and trace -1, so it lands here: s = 4 and
        // x = 1, where dividing by w would divide by 0.
        const float s = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2.0f;
        q = {0.25f * s, (r[3] + r[1]) / s, (r[6] + r[2]) / s, (r[5] - r[7]) / s};
    } else if (r[4] > r[8]) {
        const float s = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2.0f;
        q = {(r[3] + r[1]) / s, 0.25f * s, (r[7] + r[5]) / s, (r[6] - r[2]) / s};
    } else {
        const float s = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2.0f;
        q = {(r[6] + r[2]) / s, (r[7] + r[5]) / s, 0.25f * s, (r[1] - r[3]) / s};
    }
    rotation = q.normalized();
}

} // namespace

Animation3D* Animation3D::create(const std::string& file, const std::string& name)
{
    std::shared_ptr<const ModelData> model = ModelReader::read(file);
    if (!model) return nullptr;
    return create(model, name);
}

Animation3D* Animation3D::create(const std::shared_ptr<const ModelData>& model,
                                 const std::string& name)
{
    const ModelAnimation* animation = model ? model->findAnimation(name) : nullptr;
    if (!animation) {
        logDebug("Animation3D::create", "no animation named '" + name + "'");
        return nullptr;
    }
    auto* result = new (std::nothrow) Animation3D();
    if (!result) return nullptr;
    // m_animation points into the model, so the shared pointer must be held as long as this object
    // lives.
    result->m_model = model;
    result->m_animation = animation;
    result->autorelease();
    return result;
}

void Animation3D::apply(float seconds, ModelPose& pose) const
{
    for (const auto& [nodeName, channel] : m_animation->channels) {
        const int node = pose.findNode(nodeName);
        // A channel whose node the pose lacks is skipped, so an animation can be applied to a
        // model with only some of its nodes.
        if (node < 0) continue;
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale;
        // The current parts serve as fallbacks: a channel with rotation keys alone keeps the
        // node's translation and scale.
        decompose(pose.getLocal(node), translation, rotation, scale);
        translation = sampleVec3(channel.positions, seconds, translation);
        rotation = sampleRotation(channel.rotations, seconds, rotation);
        scale = sampleVec3(channel.scales, seconds, scale);
        pose.setLocal(node, composeTransform(translation, rotation, scale));
    }
}

} // namespace engine
