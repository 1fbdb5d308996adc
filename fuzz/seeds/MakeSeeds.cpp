// Writes the binary seeds of the fuzz corpora that are not kept as text: small pictures
// (PNG and JPEG, straight and with alpha, through the engine's own encoders) for the picture
// decoder, and small WAV and MP3 files (headers and frames built here) for the sound-length
// scanner, and the binary glTF container of each text glTF seed for the model reader.
// scripts/fuzz runs it into the corpus copy of each run (after the text seeds are copied).
//
//   kt_fuzz_seeds image <folder>
//   kt_fuzz_seeds audio_length <folder>
//   kt_fuzz_seeds model <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/render/EncodedData.h"
#include "engine/render/JpegCodec.h"
#include "engine/render/PngCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A `width` x `height` picture of a gradient, alpha falling to the right when `alpha`.
std::vector<uint8_t> gradient(int width, int height, bool alpha)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgba.data() + (y * width + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = 128;
            p[3] = alpha ? static_cast<uint8_t>(255 - p[0] / 2) : 255;
        }
    }
    return rgba;
}

bool images(const std::filesystem::path& folder)
{
    struct Picture {
        const char* name;
        int width, height;
        bool alpha, jpeg;
    };
    const Picture pictures[] = {
        {"one.png", 1, 1, false, false},   {"alpha.png", 5, 3, true, false},
        {"tall.png", 2, 9, false, false},  {"one.jpg", 1, 1, false, true},
        {"small.jpg", 8, 5, false, true},  {"odd.jpg", 17, 3, false, true},
    };
    bool ok = true;
    for (const Picture& p : pictures) {
        const std::vector<uint8_t> rgba = gradient(p.width, p.height, p.alpha);
        const std::string path = (folder / p.name).string();
        std::string error;
        const bool written =
            p.jpeg ? engine::JpegCodec::encode(path, p.width, p.height, rgba.data(), 50, error)
                   : engine::PngCodec::encode(path, p.width, p.height, rgba.data(), true, error);
        if (!written) {
            std::fprintf(stderr, "kt_fuzz_seeds: %s: %s\n", p.name, error.c_str());
            ok = false;
        }
    }
    return ok;
}

void put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putText(Bytes& out, const char* text)
{
    for (; *text; ++text) out.push_back(static_cast<uint8_t>(*text));
}

// A RIFF/WAVE file of `frames` frames of silence; with a "fact" chunk for a compressed form.
Bytes wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames)
{
    const uint32_t frameBytes = channels * bits / 8u;
    const uint32_t dataBytes = frames * frameBytes;
    Bytes out;
    putText(out, "RIFF");
    put32(out, 4 + 24 + (format != 1 ? 12 : 0) + 8 + dataBytes);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32(out, 16);
    put16(out, format);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * frameBytes);
    put16(out, static_cast<uint16_t>(frameBytes));
    put16(out, bits);
    if (format != 1) {
        putText(out, "fact");
        put32(out, 4);
        put32(out, frames);
    }
    putText(out, "data");
    put32(out, dataBytes);
    out.resize(out.size() + dataBytes, 0);
    return out;
}

// `count` MPEG frames after the 4-byte header `header` (frame length `length` bytes).
void mp3Frames(Bytes& out, uint32_t header, size_t length, int count)
{
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(header >> 24));
        out.push_back(static_cast<uint8_t>(header >> 16));
        out.push_back(static_cast<uint8_t>(header >> 8));
        out.push_back(static_cast<uint8_t>(header));
        out.resize(out.size() + length - 4, 0);
    }
}

Bytes id3v2(size_t bodySize)
{
    Bytes out;
    putText(out, "ID3");
    out.push_back(3);
    out.push_back(0);
    out.push_back(0);
    // The size in four 7-bit groups.
    for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<uint8_t>((bodySize >> shift) & 0x7F));
    out.resize(out.size() + bodySize, 0);
    return out;
}

bool sounds(const std::filesystem::path& folder)
{
    writeBytes(folder / "mono16.wav", wav(1, 1, 8000, 16, 400));
    writeBytes(folder / "stereo8.wav", wav(1, 2, 11025, 8, 300));
    writeBytes(folder / "adpcm.wav", wav(2, 1, 22050, 4, 200));

    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
    Bytes plain;
    mp3Frames(plain, 0xFFFB9064u, 417, 6);
    writeBytes(folder / "mpeg1.mp3", plain);

    // A tag in front, a cut-off frame and an ID3v1 tag behind.
    Bytes tagged = id3v2(20);
    mp3Frames(tagged, 0xFFFB9064u, 417, 3);
    mp3Frames(tagged, 0xFFFB9064u, 100, 1);
    putText(tagged, "TAG");
    tagged.resize(tagged.size() + 125, ' ');
    writeBytes(folder / "tagged.mp3", tagged);

    // MPEG-2 layer III, 64 kbit/s, 22.05 kHz: 208-byte frames, the first an "Info" frame
    // with a LAME extension giving delay and padding.
    Bytes info;
    mp3Frames(info, 0xFFF38064u, 208, 1);
    const size_t tag = 4 + 9; // side information of a mono MPEG-2 frame
    const char infoTag[] = "Info";
    for (size_t i = 0; i < 4; ++i) info[tag + i] = static_cast<uint8_t>(infoTag[i]);
    info[tag + 7] = 0x01; // frame count present
    info[tag + 11] = 4;   // four frames
    const size_t lame = tag + 8 + 4 + 100 + 4 + 4;
    const char lameTag[] = "LAME3.100";
    for (size_t i = 0; i < 9; ++i) info[lame + i] = static_cast<uint8_t>(lameTag[i]);
    info[lame + 21] = 0x24; // delay 576, padding 1000 (12 bits each)
    info[lame + 22] = 0x03;
    info[lame + 23] = 0xE8;
    mp3Frames(info, 0xFFF38064u, 208, 4);
    writeBytes(folder / "info.mp3", info);
    return true;
}

// The binary container of a text glTF whose first buffer is a base64 data URI: the bytes go
// to the BIN chunk and the buffer loses its "uri". False when the text is not such a file.
bool toGlb(const std::string& text, Bytes& out)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto buffers = document.FindMember("buffers");
    if (buffers == document.MemberEnd() || !buffers->value.IsArray() || buffers->value.Empty())
        return false;
    rapidjson::Value& buffer = buffers->value[0];
    const auto uri = buffer.IsObject() ? buffer.FindMember("uri") : buffer.MemberEnd();
    if (!buffer.IsObject() || uri == buffer.MemberEnd() || !uri->value.IsString()) return false;
    const std::string data = uri->value.GetString();
    const size_t comma = data.find(";base64,");
    Bytes bin;
    if (data.rfind("data:", 0) != 0 || comma == std::string::npos ||
        !engine::EncodedData::decodeBase64(data.substr(comma + 8), bin))
        return false;
    buffer.RemoveMember("uri");
    rapidjson::StringBuffer json;
    rapidjson::Writer<rapidjson::StringBuffer> writer(json);
    document.Accept(writer);
    std::string chunk(json.GetString(), json.GetSize());
    chunk.append((4 - chunk.size() % 4) % 4, ' ');
    bin.resize((bin.size() + 3) / 4 * 4, 0);
    out.clear();
    putText(out, "glTF");
    put32(out, 2);
    put32(out, static_cast<uint32_t>(12 + 8 + chunk.size() + 8 + bin.size()));
    put32(out, static_cast<uint32_t>(chunk.size()));
    putText(out, "JSON");
    putText(out, chunk.c_str());
    put32(out, static_cast<uint32_t>(bin.size()));
    putText(out, "BIN");
    out.push_back(0);
    out.insert(out.end(), bin.begin(), bin.end());
    return true;
}

// A .glb beside every .gltf of the folder that embeds its buffer.
bool models(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".gltf") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Bytes glb;
        if (toGlb(text, glb)) writeBytes(std::filesystem::path(entry.path()).replace_extension(".glb"), glb);
    }
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kt_fuzz_seeds image|audio_length|model <folder>\n");
        return 2;
    }
    engine::setLogToStandardError(false);
    const std::string kind = argv[1];
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (kind == "image") return images(folder) ? 0 : 1;
    if (kind == "audio_length") return sounds(folder) ? 0 : 1;
    if (kind == "model") return models(folder) ? 0 : 1;
    return 0; // the other corpora are text only
}
