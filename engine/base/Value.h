#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A property-list value: nothing, bool, integer, real, string, array or dictionary.
// The `as…` readers convert between the scalar kinds the way property lists are used
// (a "12" string reads as 12, a real as its truncated integer); a kind that cannot convert
// gives the empty answer (0, false, "", an empty container). Integers are 64-bit; asInt()
// saturates at the int range, as every conversion to an integer does at its type's range.
class Value {
public:
    enum class Type { None, Boolean, Integer, Float, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : m_type(Type::Boolean), m_bool(v) {}
    explicit Value(int v) : m_type(Type::Integer), m_int(v) {}
    explicit Value(int64_t v) : m_type(Type::Integer), m_int(v) {}
    explicit Value(float v) : m_type(Type::Float), m_double(v) {}
    explicit Value(double v) : m_type(Type::Float), m_double(v) {}
    explicit Value(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
    explicit Value(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    [[nodiscard]] Type getType() const { return m_type; }
    [[nodiscard]] bool isNull() const { return m_type == Type::None; }

    [[nodiscard]] bool asBool() const;
    [[nodiscard]] int asInt() const;
    [[nodiscard]] int64_t asInt64() const;
    [[nodiscard]] float asFloat() const;
    [[nodiscard]] double asDouble() const;
    [[nodiscard]] std::string asString() const;
    // The container, or an empty one when this value is of another kind.
    [[nodiscard]] const ValueVector& asValueVector() const;
    [[nodiscard]] const ValueMap& asValueMap() const;
    ValueVector& asValueVector();     // turns this value into an empty vector if it was not one
    ValueMap& asValueMap();           // turns this value into an empty map if it was not one

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    Type m_type = Type::None;
    bool m_bool = false;
    int64_t m_int = 0;
    double m_double = 0.0;
    std::string m_string;
    std::unique_ptr<ValueVector> m_vector;   // set only for Type::Vector
    std::unique_ptr<ValueMap> m_map;         // set only for Type::Map
};

} // namespace engine
