#pragma once

#include <memory>
#include <string>

#include "engine/3d/ModelData.h"

namespace engine {

// Reads model files (glTF 2.0 with embedded buffers, FBX, and the other formats the Open
// Asset Import Library knows) into ModelData. Paths go through the file utilities' search
// path. Main thread only.
class ModelReader {
public:
    // The model of `file`, or null (one diagnostic line) when it is missing or unreadable.
    // Files are parsed again on each call: a read model is shared by whoever keeps it.
    [[nodiscard]] static std::shared_ptr<const ModelData> read(const std::string& file);
    // The same from bytes in memory; `hint` is the file extension ("gltf", "fbx").
    [[nodiscard]] static std::shared_ptr<const ModelData>
    readFromMemory(const unsigned char* data, size_t size, const std::string& hint);
};

} // namespace engine
