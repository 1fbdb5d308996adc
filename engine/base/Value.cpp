/*
 * Converts, copies and compares a value that carries a type tag and holds a scalar, a string, a
 * vector or a map. Vectors and maps sit behind owning pointers, so copies are deep. Reading as
 * another type gives a converted result, or zero, false, empty text or a shared empty container
 * when nothing fits. The non-const container getters differ: they turn the value itself into the
 * container asked for.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace engine {

const Value Value::Null;

namespace {

const ValueVector s_emptyVector;
const ValueMap s_emptyMap;

// Leading-number parse that never throws; "" and "x" give 0.
double parseNumber(const std::string& s)
{
    // strtod leaves end at begin when it reads no number; otherwise trailing text is ignored, so
    // "12px" gives 12.
    const char* begin = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

// A real to an integer type, saturating at its range (NaN gives 0).
template <typename T>
T saturated(double v)
{
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    // The int64_t maximum rounds up to 2^63 as a double, so >= is needed: casting 2^63 itself
    // would be undefined.
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

} // namespace

Value::Value(ValueVector v) : m_type(Type::Vector), m_vector(std::make_unique<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : m_type(Type::Map), m_map(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& o)
    : m_type(o.m_type), m_bool(o.m_bool), m_int(o.m_int), m_double(o.m_double), m_string(o.m_string)
{
    if (o.m_vector) m_vector = std::make_unique<ValueVector>(*o.m_vector);
    if (o.m_map) m_map = std::make_unique<ValueMap>(*o.m_map);
}

Value& Value::operator=(const Value& o)
{
    if (this != &o) {
        // The copy is finished before the old contents go, so a value can be assigned from an
        // element of its own vector.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

bool Value::asBool() const
{
    switch (m_type) {
    case Type::Boolean: return m_bool;
    case Type::Integer: return m_int != 0;
    case Type::Float: return m_double != 0.0;
    // Other text is true, "0.0" and "False" included.
    case Type::String: return !(m_string.empty() || m_string == "0" || m_string == "false");
    case Type::None:
    case Type::Vector:
    case Type::Map: return false;
    }
    return false;
}

int Value::asInt() const
{
    if (m_type == Type::Integer) {
        // Clamped as an integer: 5000000000 gives 2147483647.
        if (m_int < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        if (m_int > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        return static_cast<int>(m_int);
    }
    return saturated<int>(asDouble());
}

int64_t Value::asInt64() const
{
    switch (m_type) {
    case Type::Boolean: return m_bool ? 1 : 0;
    case Type::Integer: return m_int;
    case Type::Float: return saturated<int64_t>(m_double);
    case Type::String: {
        int64_t v = 0;
        const char* begin = m_string.c_str();
        // Whole-number text is read exactly, since a double would turn "9007199254740993" into
        // 9007199254740992. Text that from_chars does not take in full, such as "1.5", or that
        // overflows goes through the double and is truncated or saturated.
        const auto [end, ec] = std::from_chars(begin, begin + m_string.size(), v);
        if (ec == std::errc() && end == begin + m_string.size()) return v;
        return saturated<int64_t>(parseNumber(m_string));
    }
    case Type::None:
    case Type::Vector:
    case Type::Map: return 0;
    }
    return 0;
}

float Value::asFloat() const
{
    return static_cast<float>(asDouble());
}

double Value::asDouble() const
{
    switch (m_type) {
    case Type::Boolean: return m_bool ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(m_int);
    case Type::Float: return m_double;
    case Type::String: return parseNumber(m_string);
    case Type::None:
    case Type::Vector:
    case Type::Map: return 0.0;
    }
    return 0.0;
}

std::string Value::asString() const
{
    switch (m_type) {
    case Type::Boolean: return m_bool ? "true" : "false";
    case Type::Integer: return std::to_string(m_int);
    case Type::Float: {
        char buffer[64];
        // Shortest text that reads back as the same double: 0.1 gives "0.1" and 2.0 gives "2".
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, m_double);
        if (ec != std::errc()) return "0";
        return std::string(buffer, end);
    }
    case Type::String: return m_string;
    case Type::None:
    case Type::Vector:
    case Type::Map: return "";
    }
    return "";
}

const ValueVector& Value::asValueVector() const
{
    return m_vector ? *m_vector : s_emptyVector;
}

const ValueMap& Value::asValueMap() const
{
    return m_map ? *m_map : s_emptyMap;
}

ValueVector& Value::asValueVector()
{
    // Any other content is discarded here, so a string read this way through a non-const value is
    // lost.
    if (!m_vector) *this = Value(ValueVector{});
    return *m_vector;
}

ValueMap& Value::asValueMap()
{
    if (!m_map) *this = Value(ValueMap{});
    return *m_map;
}

bool Value::operator==(const Value& o) const
{
    // No conversion between types: Integer 1 and Float 1.0 are unequal.
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case Type::None: return true;
    case Type::Boolean: return m_bool == o.m_bool;
    case Type::Integer: return m_int == o.m_int;
    case Type::Float: return m_double == o.m_double;
    case Type::String: return m_string == o.m_string;
    case Type::Vector: return *m_vector == *o.m_vector;
    case Type::Map: return *m_map == *o.m_map;
    }
    return false;
}

} // namespace engine
