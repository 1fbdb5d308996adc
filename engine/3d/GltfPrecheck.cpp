#include "engine/3d/GltfPrecheck.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

using Outcome = GltfPrecheck::Outcome;

constexpr const char* kOperation = "ModelReader::readFromMemory";
// The binary container: "glTF", version, total length, then chunks of (length, type, bytes).
constexpr uint32_t kGlbMagic = 0x46546C67;
constexpr uint32_t kGlbVersion = 2;
constexpr uint32_t kGlbVersionOne = 1; // the older container, left to the importer
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr size_t kGlbHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr unsigned kComponentFloat = 5126;
// Far deeper than any glTF document nests; the importer's JSON reader recurses per level
// and runs out of stack on a deep enough file.
constexpr size_t kMostNesting = 256;
constexpr int kModePoints = 0;
constexpr int kModeLineLoop = 2;
constexpr size_t kMatrixBytes = 16 * sizeof(float);

uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void putU32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

std::string base64(const std::vector<unsigned char>& bytes)
{
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                               (left > 1 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0u) |
                               (left > 2 ? static_cast<uint32_t>(bytes[i + 2]) : 0u);
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

// `count` identity matrices as little-endian floats.
std::vector<unsigned char> identityMatrices(size_t count)
{
    std::vector<unsigned char> bytes(count * kMatrixBytes, 0);
    for (size_t m = 0; m < count; ++m) {
        for (size_t diagonal = 0; diagonal < 4; ++diagonal) {
            unsigned char* one = bytes.data() + m * kMatrixBytes + diagonal * 5 * sizeof(float);
            one[2] = 0x80; // 1.0f is 0x3F800000
            one[3] = 0x3F;
        }
    }
    return bytes;
}

// Where the JSON chunk of a binary container starts and the length it claims; false when
// the bytes are not a container of this version with its JSON first.
bool findJsonChunk(const unsigned char* data, size_t size, size_t& begin, size_t& length)
{
    if (size < kGlbHeaderSize + kChunkHeaderSize || readU32(data + 4) != kGlbVersion ||
        readU32(data + kGlbHeaderSize + 4) != kChunkJson)
        return false;
    begin = kGlbHeaderSize + kChunkHeaderSize;
    length = readU32(data + kGlbHeaderSize);
    return true;
}

// The array member `name` of the document; null when it is not an array. Members added to
// the document move the others, so look them up after the last one is added.
rapidjson::Value* arrayMember(rapidjson::Document& document, const char* name)
{
    const auto found = document.FindMember(name);
    return found != document.MemberEnd() && found->value.IsArray() ? &found->value : nullptr;
}

void addMissingArray(rapidjson::Document& document, const char* name)
{
    if (document.HasMember(name)) return;
    document.AddMember(rapidjson::Value(name, document.GetAllocator()),
                       rapidjson::Value(rapidjson::kArrayType), document.GetAllocator());
}

// The skins without inverse bind matrices; false (logged) when one of them has no joints.
bool skinsWithoutBinds(rapidjson::Document& document, std::vector<rapidjson::Value*>& skins)
{
    const auto list = document.FindMember("skins");
    if (list == document.MemberEnd() || !list->value.IsArray()) return true;
    for (rapidjson::Value& skin : list->value.GetArray()) {
        if (!skin.IsObject() || skin.HasMember("inverseBindMatrices")) continue;
        const auto joints = skin.FindMember("joints");
        if (joints == skin.MemberEnd() || !joints->value.IsArray() || joints->value.Empty()) {
            logDebug(kOperation, "a skin without joints");
            return false;
        }
        skins.push_back(&skin);
    }
    return true;
}

// Gives every skin in `skins` an accessor of identity matrices, one per joint, all on one
// added buffer; false (logged) when the document's lists are not arrays.
bool addIdentityBinds(rapidjson::Document& document, const std::vector<rapidjson::Value*>& skins)
{
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    for (const char* name : {"buffers", "bufferViews", "accessors"})
        addMissingArray(document, name);
    rapidjson::Value* buffers = arrayMember(document, "buffers");
    rapidjson::Value* views = arrayMember(document, "bufferViews");
    rapidjson::Value* accessors = arrayMember(document, "accessors");
    if (!buffers || !views || !accessors) {
        logDebug(kOperation, "buffers, buffer views or accessors not a list");
        return false;
    }
    size_t most = 0;
    for (const rapidjson::Value* skin : skins)
        most = std::max<size_t>(most, skin->FindMember("joints")->value.Size());
    const std::string uri =
        "data:application/octet-stream;base64," + base64(identityMatrices(most));
    rapidjson::Value buffer(rapidjson::kObjectType);
    buffer.AddMember("byteLength", static_cast<uint64_t>(most * kMatrixBytes), allocator);
    buffer.AddMember("uri", rapidjson::Value(uri.c_str(), allocator), allocator);
    rapidjson::Value view(rapidjson::kObjectType);
    view.AddMember("buffer", buffers->Size(), allocator);
    view.AddMember("byteLength", static_cast<uint64_t>(most * kMatrixBytes), allocator);
    buffers->PushBack(buffer, allocator);
    const unsigned viewIndex = views->Size();
    views->PushBack(view, allocator);
    for (rapidjson::Value* skin : skins) {
        rapidjson::Value accessor(rapidjson::kObjectType);
        accessor.AddMember("bufferView", viewIndex, allocator);
        accessor.AddMember("componentType", kComponentFloat, allocator);
        accessor.AddMember("count", skin->FindMember("joints")->value.Size(), allocator);
        accessor.AddMember("type", "MAT4", allocator);
        skin->AddMember("inverseBindMatrices", accessors->Size(), allocator);
        accessors->PushBack(accessor, allocator);
    }
    return true;
}

// Points and line loops: the importer follows their indices without checking them against
// the vertices, reading past them, and the engine shows neither (it draws triangles), so
// their indices go and the vertices are taken in order. True when any went.
bool dropPointAndLoopIndices(rapidjson::Document& document)
{
    const auto meshes = document.FindMember("meshes");
    if (meshes == document.MemberEnd() || !meshes->value.IsArray()) return false;
    bool dropped = false;
    for (rapidjson::Value& mesh : meshes->value.GetArray()) {
        const auto primitives = mesh.IsObject() ? mesh.FindMember("primitives") : mesh.MemberEnd();
        if (!mesh.IsObject() || primitives == mesh.MemberEnd() || !primitives->value.IsArray())
            continue;
        for (rapidjson::Value& primitive : primitives->value.GetArray()) {
            if (!primitive.IsObject()) continue;
            const auto mode = primitive.FindMember("mode");
            if (mode == primitive.MemberEnd() || !mode->value.IsInt()) continue;
            const int value = mode->value.GetInt();
            if ((value == kModePoints || value == kModeLineLoop) && primitive.RemoveMember("indices"))
                dropped = true;
        }
    }
    return dropped;
}

// True for the JSON of a glTF document: an object whose "asset" names version 1 or 2.
bool isGltf(const rapidjson::Document& document)
{
    if (!document.IsObject()) return false;
    const auto asset = document.FindMember("asset");
    if (asset == document.MemberEnd() || !asset->value.IsObject()) return false;
    const auto version = asset->value.FindMember("version");
    if (version == asset->value.MemberEnd() || !version->value.IsString()) return false;
    const std::string text = version->value.GetString();
    return text.rfind("2.", 0) == 0 || text.rfind("1.", 0) == 0;
}

// How deep arrays and objects nest in the JSON text (strings skipped).
size_t nestingDepth(const char* text, size_t length)
{
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// True when the text starts, after white space, like a JSON object.
bool looksLikeObject(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i]))) return text[i] == '{';
    }
    return false;
}

// Checks and mends the JSON text; `json` holds the text written back when Mended. Strict
// JSON, as the importer reads it: what it would not take for glTF is Foreign.
Outcome prepareJson(const char* text, size_t length, std::string& json)
{
    if (!looksLikeObject(text, length)) return Outcome::Foreign;
    if (nestingDepth(text, length) > kMostNesting) {
        logDebug(kOperation, "JSON nested too deep", static_cast<int>(kMostNesting));
        return Outcome::Refused;
    }
    rapidjson::Document document;
    document.Parse(text, length);
    if (document.HasParseError() || !isGltf(document)) return Outcome::Foreign;
    std::vector<rapidjson::Value*> skins;
    if (!skinsWithoutBinds(document, skins)) return Outcome::Refused;
    if (!skins.empty() && !addIdentityBinds(document, skins)) return Outcome::Refused;
    const bool dropped = dropPointAndLoopIndices(document);
    if (skins.empty() && !dropped) return Outcome::Unchanged;
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    if (!document.Accept(writer)) {
        logDebug(kOperation, "the mended document could not be written");
        return Outcome::Refused;
    }
    json.assign(out.GetString(), out.GetSize());
    return Outcome::Mended;
}

// The container again with `json` (padded with spaces to four bytes) as its JSON chunk and
// the original bytes after that chunk.
void rebuildGlb(const unsigned char* data, size_t size, size_t rest, std::string json,
                std::vector<unsigned char>& out)
{
    json.append((4 - json.size() % 4) % 4, ' ');
    out.clear();
    out.reserve(kGlbHeaderSize + kChunkHeaderSize + json.size() + (size - rest));
    putU32(out, kGlbMagic);
    putU32(out, kGlbVersion);
    putU32(out, static_cast<uint32_t>(kGlbHeaderSize + kChunkHeaderSize + json.size() +
                                      (size - rest)));
    putU32(out, static_cast<uint32_t>(json.size()));
    putU32(out, kChunkJson);
    out.insert(out.end(), json.begin(), json.end());
    out.insert(out.end(), data + rest, data + size);
}

} // namespace

GltfPrecheck::Outcome GltfPrecheck::prepare(const unsigned char* data, size_t size,
                                            std::vector<unsigned char>& mended)
{
    if (!data || size == 0) return Outcome::Foreign;
    std::string json;
    if (size >= 4 && readU32(data) == kGlbMagic) {
        if (size >= 8 && readU32(data + 4) == kGlbVersionOne) return Outcome::Unchanged;
        size_t begin = 0;
        size_t length = 0;
        if (!findJsonChunk(data, size, begin, length)) return Outcome::Foreign;
        // The importer sets aside the length the chunk claims before it finds the file short.
        if (length > size - begin) {
            logDebug(kOperation, "binary glTF: the JSON chunk runs past the end of the file");
            return Outcome::Refused;
        }
        const Outcome outcome =
            prepareJson(reinterpret_cast<const char*>(data + begin), length, json);
        if (outcome == Outcome::Mended) rebuildGlb(data, size, begin + length, json, mended);
        return outcome;
    }
    const Outcome outcome = prepareJson(reinterpret_cast<const char*>(data), size, json);
    if (outcome == Outcome::Mended) mended.assign(json.begin(), json.end());
    return outcome;
}

} // namespace engine
