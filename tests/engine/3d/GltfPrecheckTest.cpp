#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/GltfPrecheck.h"
#include "engine/3d/ModelData.h"
#include "engine/3d/ModelReader.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Mat4.h"
#include "engine/render/EncodedData.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using namespace engine;

// One triangle (0,0,0) (4,0,0) (0,4,0) on the node "skin", every vertex fully on the one
// joint "bone", which stands at x 10. The buffer holds the positions, JOINTS_0 (bytes),
// WEIGHTS_0 and one identity matrix (accessor 3) for the skins that name theirs.
constexpr size_t kBufferSize = 160;
constexpr const char* kBuffer =
    "AAAAAAAAAAAAAAAAAACAQAAAAAAAAAAAAAAAAAAAgEAAAAAAAAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8A"
    "AAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAAAAAAAA"
    "gD8AAAAAAAAAAAAAAAAAAAAAAACAPw==";

// The document with `skin` as its one skin; the buffer is embedded as a data URI, or
// (`inBinaryChunk`) left to the binary container's second chunk.
std::string triangleDocument(const std::string& skin, bool inBinaryChunk = false)
{
    const std::string buffer = std::string(R"({"byteLength":160)") +
                               (inBinaryChunk ? "" : R"(,"uri":"data:application/octet-stream;base64,)" +
                                                         std::string(kBuffer) + "\"") +
                               "}";
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)"
           R"("nodes":[{"name":"skin","mesh":0,"skin":0},{"name":"bone","translation":[10,0,0]}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2}}]}],)"
           R"("skins":[)" + skin + "],"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[4,4,0]},)"
           R"({"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},)"
           R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},)"
           R"({"bufferView":3,"componentType":5126,"count":1,"type":"MAT4"}],)"
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},)"
           R"({"buffer":0,"byteOffset":36,"byteLength":12},)"
           R"({"buffer":0,"byteOffset":48,"byteLength":48},)"
           R"({"buffer":0,"byteOffset":96,"byteLength":64}],)"
           R"("buffers":[)" + buffer + "]}";
}

void putU32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// The binary container: the JSON chunk (padded with spaces) and the buffer as its BIN chunk.
std::vector<unsigned char> binaryContainer(std::string json)
{
    json.append((4 - json.size() % 4) % 4, ' ');
    std::vector<uint8_t> buffer;
    EXPECT_TRUE(EncodedData::decodeBase64(kBuffer, buffer));
    EXPECT_EQ(buffer.size(), kBufferSize);
    std::vector<unsigned char> out;
    putU32(out, 0x46546C67); // "glTF"
    putU32(out, 2);
    putU32(out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + buffer.size()));
    putU32(out, static_cast<uint32_t>(json.size()));
    putU32(out, 0x4E4F534A); // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    putU32(out, static_cast<uint32_t>(buffer.size()));
    putU32(out, 0x004E4942); // "BIN\0"
    out.insert(out.end(), buffer.begin(), buffer.end());
    return out;
}

std::shared_ptr<const ModelData> readText(const std::string& text)
{
    return ModelReader::readFromMemory(reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), "gltf");
}

void expectIdentityBone(const std::shared_ptr<const ModelData>& model, const char* name)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshes.size(), 1u);
    const ModelMesh& mesh = model->meshes.front();
    ASSERT_EQ(mesh.bones.size(), 1u);
    EXPECT_EQ(mesh.bones.front().node, model->findNode("bone"));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(mesh.bones.front().offset.m[i], Mat4::IDENTITY.m[i]) << i;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.vertices[1].weights[0], 1.0f);
}

// A skin may leave its inverse bind matrices out; they are then identity matrices. Such a
// file reads as the same file with the matrices written out, as text and as the binary
// container.
TEST(ModelBindMatrices, ASkinWithoutThemReadsWithIdentityMatrices)
{
    test::TestStage stage(64, 64);
    const std::string named = R"({"joints":[1],"inverseBindMatrices":3})";
    const std::string omitted = R"({"joints":[1]})";
    expectIdentityBone(readText(triangleDocument(named)), "named, text");
    expectIdentityBone(readText(triangleDocument(omitted)), "left out, text");
    for (const std::string& skin : {named, omitted}) {
        const std::vector<unsigned char> glb = binaryContainer(triangleDocument(skin, true));
        expectIdentityBone(ModelReader::readFromMemory(glb.data(), glb.size(), "glb"),
                           skin == named ? "named, binary" : "left out, binary");
    }
    // Two skins of different sizes, only the second without: the added matrices serve both
    // sizes and leave the first skin alone.
    const std::string two = triangleDocument(named + "," + R"({"joints":[0,1]})");
    expectIdentityBone(readText(two), "two skins");
}

// With identity matrices the joint's rest place moves the vertices: the triangle stands at x
// 10..14 on screen, as the format defines.
TEST(ModelBindMatrices, TheSkinWithoutThemFollowsTheJointsPlace)
{
    test::TestStage stage(64, 64);
    const std::string file = stage.getDataFolder() + "triangle.gltf";
    {
        std::ofstream out(file, std::ios::binary);
        out << triangleDocument(R"({"joints":[1]})");
    }
    Scene* scene = stage.runScene();
    Sprite3D* sprite = Sprite3D::create(file);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    const AABB box = sprite->getAABB();
    EXPECT_NEAR(box.min.x, 10.0f, 1e-4f);
    EXPECT_NEAR(box.max.x, 14.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 4.0f, 1e-4f);
}

// A skin without matrices needs joints to count them; one without is refused with a line.
TEST(ModelBindMatrices, ASkinWithoutJointsIsRefused)
{
    test::TestStage stage(64, 64);
    for (const char* skin : {R"({})", R"({"joints":[]})", R"({"joints":7})"}) {
        SCOPED_TRACE(skin);
        stage.clearLog();
        EXPECT_FALSE(readText(triangleDocument(skin)));
        EXPECT_TRUE(stage.logContains("a skin without joints"));
    }
}

// A container whose JSON chunk claims more bytes than the file holds is refused before the
// importer sets that much memory aside (here 2 GB).
TEST(GltfPrecheck, AChunkPastTheEndIsRefused)
{
    test::TestStage stage(64, 64);
    std::vector<unsigned char> glb = binaryContainer(triangleDocument(R"({"joints":[1]})", true));
    const unsigned char claimed[4] = {0x00, 0x00, 0xF0, 0x7F};
    std::copy(claimed, claimed + 4, glb.begin() + 12);
    EXPECT_FALSE(ModelReader::readFromMemory(glb.data(), glb.size(), "glb"));
    EXPECT_TRUE(stage.logContains("the JSON chunk runs past the end of the file"));
}

// Bytes that are not glTF are refused under a glTF name: the importer would hand them to
// every other reader it has. Under another name they still reach the importer.
TEST(GltfPrecheck, BytesThatAreNotGltfAreRefusedUnderAGltfName)
{
    test::TestStage stage(64, 64);
    const std::string obj = "v 0 0 0\nv 4 0 0\nv 0 4 0\nf 1 2 3\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* hint;
    };
    const Case cases[] = {
        {"a mesh of another format", obj, "gltf"},
        {"the same as binary glTF", obj, "GLB"},
        {"JSON without an asset", R"({"meshes":[]})", "gltf"},
        {"a version the readers do not know", R"({"asset":{"version":"3.0"}})", "gltf"},
        {"JSON with a comment", "{\"asset\":{\"version\":\"2.0\"}} // x", "gltf"},
        {"a container of version 3", std::string("glTF\3\0\0\0\24\0\0\0", 12) +
                                         std::string(8, '\0'), "glb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage.clearLog();
        EXPECT_FALSE(ModelReader::readFromMemory(
            reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.hint));
        EXPECT_TRUE(stage.logContains("not a glTF document"));
    }
    const std::shared_ptr<const ModelData> mesh = ModelReader::readFromMemory(
        reinterpret_cast<const unsigned char*>(obj.data()), obj.size(), "obj");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->meshes.size(), 1u);
    EXPECT_EQ(mesh->meshes.front().indices.size(), 3u);
}

// A document nested a million levels deep is refused before any JSON reader recurses
// through it (the importer's runs out of stack).
TEST(GltfPrecheck, DeepNestingIsRefused)
{
    test::TestStage stage(64, 64);
    const size_t levels = 1000000;
    const std::string text = R"({"asset":{"version":"2.0"},"extras":)" + std::string(levels, '[') +
                             std::string(levels, ']') + "}";
    EXPECT_FALSE(ModelReader::readFromMemory(reinterpret_cast<const unsigned char*>(text.data()),
                                             text.size(), "gltf"));
    EXPECT_TRUE(stage.logContains("JSON nested too deep"));
}

// Points and line loops reach the importer without their indices (it follows them past the
// vertices); triangles keep theirs, and a file with neither change is left as it is.
TEST(GltfPrecheck, PointsAndLineLoopsLoseTheirIndices)
{
    const std::string text =
        R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[)"
        R"({"attributes":{"POSITION":0},"indices":1,"mode":2},)"
        R"({"attributes":{"POSITION":0},"indices":1,"mode":0},)"
        R"({"attributes":{"POSITION":0},"indices":1,"mode":4},)"
        R"({"attributes":{"POSITION":0},"indices":1}]}]})";
    std::vector<unsigned char> mended;
    ASSERT_EQ(GltfPrecheck::prepare(reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), mended),
              GltfPrecheck::Outcome::Mended);
    rapidjson::Document document;
    document.Parse(reinterpret_cast<const char*>(mended.data()), mended.size());
    ASSERT_FALSE(document.HasParseError());
    const rapidjson::Value& primitives = document["meshes"][0]["primitives"];
    ASSERT_EQ(primitives.Size(), 4u);
    const bool hasIndices[] = {false, false, true, true};
    for (rapidjson::SizeType i = 0; i < 4; ++i)
        EXPECT_EQ(primitives[i].HasMember("indices"), hasIndices[i]) << i;

    const std::string triangles = R"({"asset":{"version":"2.0"},"meshes":[]})";
    EXPECT_EQ(GltfPrecheck::prepare(reinterpret_cast<const unsigned char*>(triangles.data()),
                                    triangles.size(), mended),
              GltfPrecheck::Outcome::Unchanged);
}

} // namespace
