#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Looks at a glTF 2.0 document (JSON text, or the binary container with its JSON chunk)
// before the importer reads it, and mends what the format allows to be left out but the
// importer cannot do without: a skin with no "inverseBindMatrices" gets identity matrices,
// the format's meaning of the omission, through an accessor on a buffer added to a copy;
// points and line loops lose their indices, which the importer follows unchecked (the
// engine draws neither). A document nested absurdly deep, or a container whose JSON chunk
// claims more bytes than it holds, is refused.
// It also tells glTF from other bytes: the importer offers what its glTF readers turn down
// to every other reader it has, so a ".gltf" file that is not glTF is best refused.
// Thread-safe.
class GltfPrecheck {
public:
    enum class Outcome {
        Unchanged, // glTF: hand the bytes to the importer as they are
        Mended,    // glTF: hand it `mended` instead
        Refused,   // glTF not readable safely (one diagnostic line written)
        Foreign,   // not glTF (or JSON the importer would not read as glTF); nothing logged
    };
    [[nodiscard]] static Outcome prepare(const unsigned char* data, size_t size,
                                         std::vector<unsigned char>& mended);
};

} // namespace engine
