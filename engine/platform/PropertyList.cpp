/*
 * Turns property lists into a tree of Value objects and back into XML text. Parsing hands binary
 * data to PropertyListBinary; XML is loaded by pugixml, an outer plist element is stepped over,
 * and Reader descends from the value inside, calling itself for the children of dict and array.
 * The first problem ends the descent and leaves its reason in the caller's error string, and for
 * XML the root is assigned once the whole tree has been read. Writing walks a Value recursively,
 * builds a document with sorted keys and saves it as UTF-8.
 */
#include "engine/platform/PropertyList.h"

#include "engine/platform/PropertyListBinary.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace engine {

namespace {

std::string trimmed(const std::string& whole)
{
    const char* begin = whole.c_str();
    // Needs no length check: the terminating zero is not white space and stops the loop. Text of
    // nothing but spaces ends as an empty string.
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    const char* end = whole.c_str() + whole.size();
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    return std::string(begin, end);
}

// A leading "+" is allowed by property lists but not by from_chars.
const char* skipPlus(const std::string& s)
{
    // Points into s, so the result is valid while s lives unchanged.
    return (!s.empty() && s[0] == '+') ? s.c_str() + 1 : s.c_str();
}

// from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the first
// character that does not fit, so "1.5x" reads as 1.5.
double parseReal(const std::string& s)
{
    double v = 0.0;
    const char* begin = skipPlus(s);
    std::from_chars(begin, s.c_str() + s.size(), v); // a malformed number reads as 0
    return v;
}

// Decimal or "0x" hexadecimal, with an optional sign; exact within the 64-bit range. A
// magnitude beyond it keeps its size as a real; "1.0" reads as 1.
Value parseInteger(const std::string& s)
{
    // The sign is taken off by hand, because the magnitude is parsed as unsigned and from_chars
    // accepts no minus there.
    const bool negative = !s.empty() && s[0] == '-';
    const char* begin = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? s.c_str() + 1 : s.c_str();
    const char* end = s.c_str() + s.size();
    int base = 10;
    // More than two characters are required, so a bare "0x" is not taken as an empty hexadecimal
    // number.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    unsigned long long magnitude = 0;
    const auto [stop, ec] = std::from_chars(begin, end, magnitude, base);
    // The whole text must be used. "1.0" stops at the point and goes on to the real-number path
    // below.
    if (ec == std::errc() && stop == end && begin != end) {
        constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
        if (!negative && magnitude <= kMax) return Value(static_cast<int64_t>(magnitude));
        if (negative && magnitude <= kMax) return Value(-static_cast<int64_t>(magnitude));
        // The lowest int64_t is one larger in size than the highest, so 9223372036854775808 with a
        // minus cannot be made by negating a positive value.
        if (negative && magnitude == kMax + 1) return Value(std::numeric_limits<int64_t>::min());
        // Fits 64 unsigned bits but not int64_t, for example 9223372036854775808 without a sign,
        // so it becomes a double and may lose its last digits.
        const double real = static_cast<double>(magnitude);
        return Value(negative ? -real : real);
    }
    const double real = parseReal(s);
    if (ec == std::errc::result_out_of_range) return Value(real);
    // The bounds lie just inside the int64_t range of about 9.223e18, because casting a double
    // outside it is undefined. Text that is no number arrives here as 0 and gives the integer 0.
    if (real >= -9.2e18 && real <= 9.2e18) return Value(static_cast<int64_t>(real));
    return Value(real);
}

// The text of an element: every text and CDATA piece in order, with comments and
// processing instructions between them left out.
std::string textOf(const pugi::xml_node& node)
{
    std::string text;
    for (const pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

// Data elements are often wrapped and indented over several lines; removing that leaves one
// unbroken run of encoded text, which is not decoded here.
std::string withoutWhiteSpace(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    return out;
}

// Converts pugixml nodes into Values by recursion. It holds a reference to the caller's error
// string, which must outlive it and is written only when something fails.
class Reader {
public:
    explicit Reader(std::string& error) : m_error(error) {}

    bool readValue(const pugi::xml_node& node, Value& out, int depth)
    {
        // Limits the recursion, so deeply nested input gives an error instead of using up the
        // stack. The root counts as depth 0, and a value exactly at kMaxDepth is still accepted.
        if (depth > PropertyList::kMaxDepth) return fail("nesting too deep");
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) return readDict(node, out, depth);
        if (std::strcmp(name, "array") == 0) return readArray(node, out, depth);
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            // Text is kept untrimmed, since spaces in a string belong to its value. Dates stay
            // text as well.
            out = Value(textOf(node));
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            out = Value(withoutWhiteSpace(textOf(node)));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            out = parseInteger(trimmed(textOf(node)));
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            out = Value(parseReal(trimmed(textOf(node))));
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }

private:
    // Reads children in pairs, a key and then the next element as its value. Text nodes between
    // them are skipped, because the parser keeps white space. A repeated key takes the last value.
    bool readDict(const pugi::xml_node& node, Value& out, int depth)
    {
        ValueMap map;
        pugi::xml_node child = node.first_child();
        while (true) {
            while (child && child.type() != pugi::node_element)
                child = child.next_sibling();
            if (!child) break;
            if (std::strcmp(child.name(), "key") != 0)
                return fail(std::string("<") + child.name() + "> where a <key> belongs");
            std::string key = textOf(child);
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element)
                valueNode = valueNode.next_sibling();
            // A key at the end of the dict is an error. One followed by another key fails too, in
            // readValue, as an unknown element.
            if (!valueNode) return fail("key \"" + key + "\" has no value");
            Value value;
            if (!readValue(valueNode, value, depth + 1)) return false;
            map[std::move(key)] = std::move(value);
            child = valueNode.next_sibling();
        }
        // out is set after every pair has been read, so a failure does not hand back half a map.
        out = Value(std::move(map));
        return true;
    }

    bool readArray(const pugi::xml_node& node, Value& out, int depth)
    {
        ValueVector items;
        for (pugi::xml_node child : node.children()) {
            // Indentation between the items arrives as text nodes, which are not values.
            if (child.type() != pugi::node_element) continue;
            Value value;
            if (!readValue(child, value, depth + 1)) return false;
            items.push_back(std::move(value));
        }
        out = Value(std::move(items));
        return true;
    }

    // Returns false so that callers can record the reason and leave in one statement.
    bool fail(const std::string& reason)
    {
        m_error = reason;
        return false;
    }

    std::string& m_error;
};

std::string realText(double v)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Appends one element for the value under parent and calls itself for the contents of arrays and
// maps.
void writeValue(pugi::xml_node parent, const Value& value)
{
    switch (value.getType()) {
    case Value::Type::None:
        // XML property lists have no null element, so nothing is appended. A null root therefore
        // leaves the plist element empty.
        return;
    case Value::Type::Boolean:
        parent.append_child(value.asBool() ? "true" : "false");
        return;
    case Value::Type::Integer:
        parent.append_child("integer").text().set(static_cast<long long>(value.asInt64()));
        return;
    case Value::Type::Float:
        parent.append_child("real").text().set(realText(value.asDouble()).c_str());
        return;
    case Value::Type::String:
        parent.append_child("string").text().set(value.asString().c_str());
        return;
    case Value::Type::Vector: {
        pugi::xml_node array = parent.append_child("array");
        for (const Value& item : value.asValueVector())
            writeValue(array, item);
        return;
    }
    case Value::Type::Map: {
        pugi::xml_node dict = parent.append_child("dict");
        const ValueMap& map = value.asValueMap();
        std::vector<const std::string*> keys;
        keys.reserve(map.size());
        // Entries with a null value are left out together with their key, because a key without a
        // value would be refused when read back. Pointers avoid copying the keys and stay valid
        // while the map is unchanged.
        for (const auto& entry : map)
            if (!entry.second.isNull()) keys.push_back(&entry.first);
        // Sorting makes the same map give the same text each time, whatever order the container
        // iterates in.
        std::sort(keys.begin(), keys.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        for (const std::string* key : keys) {
            dict.append_child("key").text().set(key->c_str());
            writeValue(dict, map.find(*key)->second);
        }
        return;
    }
    }
}

// pugixml may deliver the output in several pieces, so each one is appended.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override
    {
        text.append(static_cast<const char*>(data), size);
    }
};

} // namespace

bool PropertyList::parse(const char* data, size_t size, Value& root, std::string& error)
{
    // Checked first, so neither the format test nor the XML loader sees a null pointer.
    if (!data || size == 0) {
        error = "empty document";
        return false;
    }
    if (PropertyListBinary::isBinary(data, size))
        return PropertyListBinary::parse(data, size, root, error);
    pugi::xml_document doc;
    // Keep text that holds only white space (a string of spaces, a space between two
    // comments); containers skip it.
    const pugi::xml_parse_result result =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata);
    if (!result) {
        error = std::string("XML error: ") + result.description() + " at byte " +
                std::to_string(result.offset);
        return false;
    }
    pugi::xml_node top = doc.document_element();
    // The wrapper is optional: a document whose top element is already a dict or array is read
    // directly.
    if (std::strcmp(top.name(), "plist") == 0) {
        // Takes the first element and steps over white space kept as text. Further elements beside
        // it are ignored.
        top =
            top.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
        if (!top) {
            error = "no value inside <plist>";
            return false;
        }
    }
    Reader reader(error);
    Value value;
    // Reading into a local value means the caller's root keeps its content when an XML document
    // turns out to be broken.
    if (!reader.readValue(top, value, 0)) return false;
    root = std::move(value);
    return true;
}

// The declaration and the document type are added first because they must come before the plist
// element. Strings need no escaping here, as pugixml does that while saving.
std::string PropertyList::serialize(const Value& root)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    StringWriter writer;
    doc.save(writer, "    ", pugi::format_default, pugi::encoding_utf8);
    return writer.text;
}

} // namespace engine
