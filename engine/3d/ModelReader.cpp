/*
 * Turns the bytes of a model file into a ModelData, with Assimp doing the parsing. read() loads
 * the bytes and hands them to readFromMemory(), which runs GltfPrecheck, imports, and passes the
 * scene to convert(). There the whole node tree is flattened before the first mesh is read,
 * because skins look up their joints by node name; animations come last. The importer owns the
 * scene and frees it when readFromMemory() returns, so whatever the model keeps is copied out. A
 * single mesh that fails makes the whole result null.
 */
#include "engine/3d/ModelReader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/3d/GltfPrecheck.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Indices are stored as uint16_t, so a mesh may have 65535 + 1 = 65536 vertices, numbered 0 to
// 65535. A larger one would not survive the narrowing cast in readMesh().
constexpr size_t kMaxMeshVertices = std::numeric_limits<uint16_t>::max() + 1u;
// readMesh() relies on these: polygons arrive split into triangles, and sorting by primitive type
// puts points and lines in meshes of their own, which can be skipped whole. Smooth normals are
// generated just for meshes that come without any.
constexpr unsigned kImportFlags = aiProcess_Triangulate | aiProcess_LimitBoneWeights |
                                  aiProcess_GenSmoothNormals | aiProcess_FlipUVs |
                                  aiProcess_SortByPType;

// Assimp matrices are row-major (a1..a4 the first row); ours are column-major.
Mat4 toMat4(const aiMatrix4x4& a)
{
    const float rows[4][4] = {{a.a1, a.a2, a.a3, a.a4},
                              {a.b1, a.b2, a.b3, a.b4},
                              {a.c1, a.c2, a.c3, a.c4},
                              {a.d1, a.d2, a.d3, a.d4}};
    Mat4 m;
    // Element (row, col) lands at col * 4 + row: the x translation a4 is row 0, column 3, and goes
    // to m[12].
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            m.m[col * 4 + row] = rows[row][col];
    }
    return m;
}

// Clamps before scaling, then rounds to the nearest: 1.2 gives 255, and 0.5 gives 127.5, hence
// 128.
uint8_t toByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Walks depth first and stores a node before its children, so a parent's index is always smaller
// than its child's. `order` keeps each Assimp node beside its index, since convert() needs the
// node's mesh list afterwards.
void readNodes(const aiNode* node, int parent, ModelData& model,
               std::vector<std::pair<const aiNode*, int>>& order)
{
    const int index = static_cast<int>(model.nodes.size());
    model.nodes.push_back({node->mName.C_Str(), parent, toMat4(node->mTransformation)});
    order.emplace_back(node, index);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        readNodes(node->mChildren[i], index, model, order);
}

// Adds a joint to the vertex, keeping the four heaviest.
void addWeight(ModelVertex& vertex, uint16_t bone, float weight)
{
    int lightest = 0;
    for (int i = 1; i < 4; ++i) {
        if (vertex.weights[i] < vertex.weights[lightest]) lightest = i;
    }
    // A tie keeps the joint already there. With weights 0.4, 0.3, 0.2 and 0.1, a new 0.25 replaces
    // the 0.1 and the sum becomes 1.15, which is why normaliseWeights() runs once all joints are
    // in.
    if (weight <= vertex.weights[lightest]) return;
    vertex.bones[lightest] = bone;
    vertex.weights[lightest] = weight;
}

void normaliseWeights(ModelVertex& vertex)
{
    float sum = 0.0f;
    for (float w : vertex.weights)
        sum += w;
    // Weights that sum to zero stay as they are; dividing by the sum would turn them into NaN.
    if (sum <= 0.0f) return;
    for (float& w : vertex.weights)
        w /= sum;
}

// Needs mesh.vertices at its final size and model.nodes complete, as a joint may sit anywhere in
// the tree.
bool readSkin(const aiMesh* source, const ModelData& model, ModelMesh& mesh)
{
    for (unsigned b = 0; b < source->mNumBones; ++b) {
        const aiBone* bone = source->mBones[b];
        const int node = model.findNode(bone->mName.C_Str());
        if (node < 0) {
            logDebug("ModelReader::read",
                     std::string("joint without a node: ") + bone->mName.C_Str());
            return false;
        }
        // Pushed for every joint, even one without weights: the `b` stored in the vertices below
        // is the position in mesh.bones, and skipping an entry would shift the later ones.
        mesh.bones.push_back({node, toMat4(bone->mOffsetMatrix)});
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = bone->mWeights[w];
            if (weight.mVertexId >= mesh.vertices.size()) continue;
            addWeight(mesh.vertices[weight.mVertexId], static_cast<uint16_t>(b), weight.mWeight);
        }
    }
    for (ModelVertex& vertex : mesh.vertices)
        normaliseWeights(vertex);
    return true;
}

std::string texturePath(const aiScene* scene, const aiMesh* source)
{
    if (source->mMaterialIndex >= scene->mNumMaterials) return "";
    const aiMaterial* material = scene->mMaterials[source->mMaterialIndex];
    aiString path;
    // Base colour wins over diffuse. When the first names an embedded picture or nothing, the loop
    // goes on to the second.
    for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
        if (material->GetTexture(type, 0, &path) == aiReturn_SUCCESS && path.length > 0 &&
            path.C_Str()[0] != '*') // '*n' names a picture embedded in the file: not used
            return path.C_Str();
    }
    return "";
}

// False makes convert() give up the whole model; a mesh without triangles is left out and still
// counts as success.
bool readMesh(const aiScene* scene, const aiMesh* source, int node, ModelData& model)
{
    if (!(source->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) return true; // points, lines
    if (source->mNumVertices > kMaxMeshVertices) {
        logDebug("ModelReader::read", "mesh too large", static_cast<int>(source->mNumVertices));
        return false;
    }
    ModelMesh mesh;
    mesh.name = source->mName.C_Str();
    mesh.node = node;
    mesh.texture = texturePath(scene, source);
    mesh.vertices.resize(source->mNumVertices);
    for (unsigned v = 0; v < source->mNumVertices; ++v) {
        ModelVertex& vertex = mesh.vertices[v];
        const aiVector3D& p = source->mVertices[v];
        vertex.position = {p.x, p.y, p.z};
        if (source->mNormals) {
            const aiVector3D& n = source->mNormals[v];
            vertex.normal = {n.x, n.y, n.z};
        }
        // Only the first colour set and the first texture coordinate set are read. A mesh lacking
        // one keeps the defaults of ModelVertex.
        if (source->mColors[0]) {
            const aiColor4D& c = source->mColors[0][v];
            vertex.color = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
        }
        if (source->mTextureCoords[0]) {
            const aiVector3D& t = source->mTextureCoords[0][v];
            vertex.texCoord = {t.x, t.y};
        }
    }
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        const aiFace& face = source->mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (unsigned i = 0; i < 3; ++i)
            mesh.indices.push_back(static_cast<uint16_t>(face.mIndices[i]));
    }
    if (source->HasBones() && !readSkin(source, model, mesh)) return false;
    model.meshes.push_back(std::move(mesh));
    return true;
}

// Keys as the engine plays them: finite times in increasing order (a broken file may give
// them in any order, or as NaN); the latest time, 0 for none.
template <typename Value>
float orderKeys(std::vector<std::pair<float, Value>>& keys)
{
    // Must come before the sort: NaN compares false with everything, which breaks the ordering
    // std::stable_sort requires.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [](const auto& key) { return !std::isfinite(key.first); }),
               keys.end());
    // Stable, so keys with equal times stay in the order they were added.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return keys.empty() ? 0.0f : keys.back().first;
}

void readAnimation(const aiAnimation* source, ModelData& model)
{
    // Key times and the duration are in ticks: 48 ticks at 24 per second make 2 seconds. A rate of
    // zero or below is replaced by 1, which reads ticks as seconds and avoids dividing by zero.
    const double ticks = source->mTicksPerSecond > 0.0 ? source->mTicksPerSecond : 1.0;
    ModelAnimation animation;
    animation.name = source->mName.C_Str();
    animation.duration = static_cast<float>(source->mDuration / ticks);
    float latest = 0.0f;
    for (unsigned c = 0; c < source->mNumChannels; ++c) {
        const aiNodeAnim* channel = source->mChannels[c];
        // Channels are looked up by node name, so a second channel for the same node adds to the
        // same lists; orderKeys() then sorts the combined keys again.
        ModelChannel& keys = animation.channels[channel->mNodeName.C_Str()];
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
            const aiVectorKey& key = channel->mPositionKeys[k];
            keys.positions.emplace_back(static_cast<float>(key.mTime / ticks),
                                        Vec3{key.mValue.x, key.mValue.y, key.mValue.z});
        }
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
            const aiQuatKey& key = channel->mRotationKeys[k];
            keys.rotations.emplace_back(
                static_cast<float>(key.mTime / ticks),
                Quaternion{key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w});
        }
        for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) {
            const aiVectorKey& key = channel->mScalingKeys[k];
            keys.scales.emplace_back(static_cast<float>(key.mTime / ticks),
                                     Vec3{key.mValue.x, key.mValue.y, key.mValue.z});
        }
        latest = std::max({latest, orderKeys(keys.positions), orderKeys(keys.rotations),
                           orderKeys(keys.scales)});
    }
    // The file's own duration stands unless it is unusable; then the animation ends at its last
    // key, or at 0 without keys.
    if (!std::isfinite(animation.duration) || animation.duration < 0.0f)
        animation.duration = latest;
    model.animations.push_back(std::move(animation));
}

// True for the extensions of glTF files, whatever their case.
bool isGltfHint(std::string hint)
{
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char may hold.
    std::transform(hint.begin(), hint.end(), hint.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return hint == "gltf" || hint == "glb";
}

std::shared_ptr<const ModelData> convert(const aiScene* scene)
{
    auto model = std::make_shared<ModelData>();
    std::vector<std::pair<const aiNode*, int>> order;
    readNodes(scene->mRootNode, -1, *model, order);
    // A mesh is read once per node that refers to it: two nodes sharing one mesh give two entries
    // in model.meshes, each with its own node index.
    for (const auto& [node, index] : order) {
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            if (node->mMeshes[m] >= scene->mNumMeshes) continue;
            if (!readMesh(scene, scene->mMeshes[node->mMeshes[m]], index, *model)) return nullptr;
        }
    }
    for (unsigned a = 0; a < scene->mNumAnimations; ++a)
        readAnimation(scene->mAnimations[a], *model);
    return model;
}

} // namespace

std::shared_ptr<const ModelData> ModelReader::read(const std::string& file)
{
    const std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(file);
    if (bytes.empty()) {
        logDebug("ModelReader::read", "missing or empty file: " + file);
        return nullptr;
    }
    const size_t dot = file.find_last_of('.');
    const std::string hint = dot == std::string::npos ? "" : file.substr(dot + 1);
    std::shared_ptr<const ModelData> model = readFromMemory(bytes.data(), bytes.size(), hint);
    if (!model) logDebug("ModelReader::read", "not a readable model: " + file);
    return model;
}

std::shared_ptr<const ModelData> ModelReader::readFromMemory(const unsigned char* data, size_t size,
                                                             const std::string& hint)
{
    if (!data || size == 0) return nullptr;
    // Declared outside the switch because `data` may be pointed into it and must stay valid
    // through the import.
    std::vector<unsigned char> mended;
    switch (GltfPrecheck::prepare(data, size, mended)) {
    case GltfPrecheck::Outcome::Refused:
        return nullptr;
    case GltfPrecheck::Outcome::Foreign:
        // Bytes that are not glTF are refused under a glTF extension, but go on to Assimp's other
        // importers under another hint.
        if (isGltfHint(hint)) {
            logDebug("ModelReader::readFromMemory", "not a glTF document");
            return nullptr;
        }
        break;
    case GltfPrecheck::Outcome::Mended:
        data = mended.data();
        size = mended.size();
        break;
    case GltfPrecheck::Outcome::Unchanged:
        break;
    }
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(data, size, kImportFlags, hint.c_str());
    // Assimp can return a scene flagged incomplete; it is treated as a failure, like a missing
    // root, which convert() would dereference.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        logDebug("ModelReader::readFromMemory", importer.GetErrorString());
        return nullptr;
    }
    return convert(scene);
}

} // namespace engine
