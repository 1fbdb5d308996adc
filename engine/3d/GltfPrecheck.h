#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Looks at a glTF 2.0 document (JSON text, or the binary container with its JSON chunk)
// before the importer reads it, and mends what the format allows to be left out but the
// importer cannot do without: a skin with no "inverseBindMatrices" gets identity matrices,
// the format's meaning of the omission, through an accessor on a buffer added to a copy.
// Anything that is not such a document is left alone. Thread-safe.
class GltfPrecheck {
public:
    enum class Outcome {
        Unchanged, // hand the bytes to the importer as they are
        Mended,    // hand it `mended` instead
        Refused,   // not readable safely (one diagnostic line written)
    };
    [[nodiscard]] static Outcome prepare(const unsigned char* data, size_t size,
                                         std::vector<unsigned char>& mended);
};

} // namespace engine
