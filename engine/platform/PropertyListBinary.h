#pragma once

#include "engine/base/Value.h"

#include <cstddef>
#include <string>

namespace engine {

// The binary property list ("bplist00"), read into the same values as its XML form gives:
// dates as ISO 8601 text ("2024-01-02T03:04:05Z"), data as base64 text, a UID as a
// dictionary {"CF$UID": n}. 8- and 16-byte integers keep their low 64 bits (signed).
// Objects shared between containers are read once for each place; nesting deeper than
// PropertyList::kMaxDepth, more than kMaxValues values in all, references out of range and
// other damage refuse the file.
class PropertyListBinary {
public:
    static constexpr size_t kMaxValues = size_t{1} << 20;

    [[nodiscard]] static bool isBinary(const char* data, size_t size);
    // False, with a short reason in `error`, when the bytes are not a usable binary list.
    [[nodiscard]] static bool parse(const char* data, size_t size, Value& root, std::string& error);
};

} // namespace engine
