/*
 * Turns a mesh's source vertices into lit, tinted vertices for the current pose, in two cached
 * stages. The first places positions, normals and the box and is repeated when the pose's version
 * changes; the second colours them and is repeated after a new placing or a new tint. Asking for
 * the box runs the first stage alone, so the coloured vertices may lag until the next update.
 */
#include "engine/3d/Mesh3D.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/Math3D.h"
#include "engine/3d/ModelData.h"
#include "engine/3d/ModelPose.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// A light from the front, a little above and to the right, and the share it adds to the
// ambient light.
const Vec3 kLightDirection = normalized(Vec3{0.3f, 0.5f, 0.8f});
// The two shares add up to 1: a surface facing the light keeps its full colour, one turned away
// drops to 0.45.
constexpr float kAmbient = 0.45f;
constexpr float kDiffuse = 0.55f;

uint8_t scaleByte(uint8_t value, float factor)
{
    // Clamped before the cast, which would otherwise wrap values past 255; 255 * 0.45 = 114.75
    // becomes 115.
    return static_cast<uint8_t>(std::lround(std::clamp(value * factor, 0.0f, 255.0f)));
}

} // namespace

Mesh3D::Mesh3D(const ModelMesh* data) : m_data(data) {}

Mesh3D::~Mesh3D()
{
    if (m_texture) m_texture->release();
}

const std::string& Mesh3D::getName() const
{
    return m_data->name;
}

const std::vector<uint16_t>& Mesh3D::getIndices() const
{
    return m_data->indices;
}

void Mesh3D::setTexture(Texture2D* texture)
{
    if (texture == m_texture) return;
    // The mesh holds one reference to its current texture, given back when another replaces it or
    // in the destructor.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

void Mesh3D::place(const ModelPose& pose)
{
    // The flag is needed besides the version, since both version counters start at 0 and would
    // match before anything was placed.
    if (m_placed && pose.getVersion() == m_poseVersion) return;
    const std::vector<ModelVertex>& source = m_data->vertices;
    m_positions.resize(source.size());
    m_normals.resize(source.size());
    std::vector<Mat4> joints;
    // The offset takes a vertex from its bind pose into the joint's space, and the joint's global
    // transform takes it on to model space.
    for (const ModelBone& bone : m_data->bones)
        joints.push_back(pose.getGlobal(bone.node) * bone.offset);
    const Mat4 rigid = pose.getGlobal(m_data->node);
    m_box.reset();
    for (size_t i = 0; i < source.size(); ++i) {
        const ModelVertex& v = source[i];
        Vec3 position;
        Vec3 normal;
        float total = 0.0f;
        for (int k = 0; k < 4 && !joints.empty(); ++k) {
            // An unused slot or a bone index outside the skin is passed over and adds nothing to
            // the total.
            if (v.weights[k] <= 0.0f || v.bones[k] >= joints.size()) continue;
            const Mat4& joint = joints[v.bones[k]];
            position = add(position, scaled(joint.transformPoint(v.position), v.weights[k]));
            normal = add(normal, scaled(transformDirection(joint, v.normal), v.weights[k]));
            total += v.weights[k];
        }
        if (total <= 0.0f) { // not skinned (or a vertex no joint holds): the mesh's node
            position = rigid.transformPoint(v.position);
            normal = transformDirection(rigid, v.normal);
        }
        m_positions[i] = position;
        // Blending and scaled joints change a normal's length, and the lighting's dot product
        // needs unit length.
        m_normals[i] = normalized(normal);
        m_box.updateMinMax(position);
    }
    m_placed = true;
    m_poseVersion = pose.getVersion();
    // New positions and normals make the coloured vertices stale even if the tint stays the same.
    m_colored = false;
}

void Mesh3D::update(const ModelPose& pose, const Color4B& color)
{
    place(pose);
    if (m_colored && color == m_color) return;
    const std::vector<ModelVertex>& source = m_data->vertices;
    m_vertices.resize(source.size());
    const float alpha = color.a / 255.0f;
    for (size_t i = 0; i < source.size(); ++i) {
        const ModelVertex& v = source[i];
        const float light =
            kAmbient + kDiffuse * std::max(0.0f, dot(m_normals[i], kLightDirection));
        // Colours take light and alpha together, but the alpha byte below takes alpha alone, so
        // shadow does not make the mesh more transparent.
        const float shade = light * alpha;
        V3F_C4B_T2F& out = m_vertices[i];
        out.vertices = m_positions[i];
        out.colors = {scaleByte(v.color.r, shade * color.r / 255.0f),
                      scaleByte(v.color.g, shade * color.g / 255.0f),
                      scaleByte(v.color.b, shade * color.b / 255.0f), scaleByte(v.color.a, alpha)};
        out.texCoords = v.texCoord;
    }
    m_color = color;
    m_colored = true;
}

const AABB& Mesh3D::getAABB(const ModelPose& pose)
{
    place(pose);
    return m_box;
}

} // namespace engine
