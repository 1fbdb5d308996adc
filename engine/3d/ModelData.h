#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/Math3D.h"
#include "engine/base/Color.h"
#include "engine/render/Vertex.h"

namespace engine {

// A model as read from a file, independent of the file format: the node tree, meshes with
// their skins, and skeletal animations. Plain data; nodes come parents first.
struct ModelNode {
    std::string name;
    int parent = -1; // index into ModelData::nodes, -1 for the root
    Mat4 local;      // to the parent
};

// A joint of a mesh's skin: the node that moves it and the inverse of its bind pose.
struct ModelBone {
    int node = -1;
    Mat4 offset;
};

struct ModelVertex {
    Vec3 position;
    Vec3 normal;
    Color4B color = Color4B::WHITE;
    Tex2F texCoord;
    // Up to four joints (indices into the mesh's bones) with weights adding up to 1; a mesh
    // without a skin leaves them 0.
    uint16_t bones[4] = {};
    float weights[4] = {};
};

struct ModelMesh {
    std::string name;
    int node = -1; // the node placing a mesh without a skin
    std::vector<ModelVertex> vertices;
    std::vector<uint16_t> indices; // triangles
    std::vector<ModelBone> bones;  // empty: not skinned
    std::string texture;           // the material's picture file, "" for none
};

// Keys of one node, times in seconds, in increasing order.
struct ModelChannel {
    std::vector<std::pair<float, Vec3>> positions;
    std::vector<std::pair<float, Quaternion>> rotations;
    std::vector<std::pair<float, Vec3>> scales;
};

struct ModelAnimation {
    std::string name;
    float duration = 0.0f;                        // seconds
    std::map<std::string, ModelChannel> channels; // by node name
};

struct ModelData {
    std::vector<ModelNode> nodes;
    std::vector<ModelMesh> meshes;
    std::vector<ModelAnimation> animations;

    // -1 when no node has the name.
    [[nodiscard]] int findNode(const std::string& name) const;
    // Null when there is no animation of that name; "" is the first one.
    [[nodiscard]] const ModelAnimation* findAnimation(const std::string& name) const;
};

} // namespace engine
