#pragma once

#include "engine/base/Value.h"

#include <cstddef>
#include <string>

namespace engine {

// Property lists to values, and values to XML property lists.
//
// Read: <dict> (pairs of <key> and a value), <array>, <string>, <integer>, <real>, <true/>,
// <false/>; <date> and <data> come back as strings (a <data> string without its white space,
// ready for a base64 decoder). The document element is <plist> around one value, or the value
// itself. Integers are decimal or "0x" hexadecimal, exact over the 64-bit range; beyond it
// they keep their magnitude as reals. The text of a string is all its text and CDATA
// pieces, with comments between them left out. Binary property lists ("bplist00") are read
// too, into the same values (PropertyListBinary).
// Write: the same elements, dictionary keys in sorted order so equal maps give equal files.
class PropertyList {
public:
    // Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    // False, with a short reason in `error`, when the text is not a property list.
    [[nodiscard]] static bool parse(const char* data, size_t size, Value& root, std::string& error);
    [[nodiscard]] static std::string serialize(const Value& root);
};

} // namespace engine
