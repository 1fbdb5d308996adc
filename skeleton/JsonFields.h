#pragma once

#include "engine/base/Color.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace skeleton {

// Typed access to the members of a JSON object for the skeleton reader. A member that is
// missing gives the fallback; a member of the wrong type records an error (the first one
// wins) naming the context and the key, and gives the fallback too. The reader checks ok()
// after each piece and gives up on the first error.
class JsonFields {
public:
    using Value = rapidjson::Value;

    // What is being read, for error texts: e.g. "bone \"arm\"".
    void setContext(std::string context) { m_context = std::move(context); }
    [[nodiscard]] const std::string& getContext() const { return m_context; }

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& getError() const { return m_error; }
    // Records `message` (with the context) unless an error is already recorded; returns false.
    bool fail(const std::string& message);
    // Records something the file holds that the runtime does not use (skipped, the rest is
    // read); the same text is kept once.
    void skip(const std::string& what);
    [[nodiscard]] const std::vector<std::string>& getSkipped() const { return m_skipped; }

    [[nodiscard]] const Value* find(const Value& object, const char* key) const;
    float number(const Value& object, const char* key, float fallback);
    int integer(const Value& object, const char* key, int fallback);
    bool boolean(const Value& object, const char* key, bool fallback);
    // A JSON null counts as missing.
    std::string string(const Value& object, const char* key, const std::string& fallback);
    // Null when missing; an error when present but not an object / array.
    const Value* object(const Value& object, const char* key);
    const Value* array(const Value& object, const char* key);
    // "RRGGBBAA" (or "RRGGBB" with alpha 1) into `out`; the fallback when missing.
    engine::Color4F color(const Value& object, const char* key, const engine::Color4F& fallback);
    // An array member of numbers; false (with an error) when missing or not all numbers.
    bool numbers(const Value& object, const char* key, std::vector<float>& out);

    // Parses hex colour text; false when it is not 6 or 8 hex digits.
    static bool parseColor(const std::string& text, engine::Color4F& out);

private:
    std::string m_context;
    std::string m_error;
    std::vector<std::string> m_skipped;
};

} // namespace skeleton
