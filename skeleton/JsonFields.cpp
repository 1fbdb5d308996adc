/*
 * Reads typed values out of a parsed JSON object without stopping at the first bad one. The typed
 * getters go through find(), report a wrong type through fail() and still return something usable,
 * so a run of reads can be followed by one ok() check. That check works because the error text
 * itself is the state: it is sticky, nothing here clears it, and later failures leave it alone.
 */
#include "skeleton/JsonFields.h"

#include <cmath>

namespace skeleton {

namespace {

// Returns 0 to 15, or -1 for anything that is not a hex digit, so a caller must test the sign
// before combining two digits into a byte.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool JsonFields::fail(const std::string& message)
{
    // The emptiness of m_error is what ok() tests, so the text passed in should not be empty. The
    // context is joined on now, so a later setContext() does not alter a recorded error.
    if (m_error.empty()) m_error = m_context.empty() ? message : m_context + ": " + message;
    return false;
}

void JsonFields::skip(const std::string& what)
{
    for (const std::string& known : m_skipped) {
        if (known == what) return;
    }
    m_skipped.push_back(what);
}

const JsonFields::Value* JsonFields::find(const Value& object, const char* key) const
{
    // FindMember() may only be called on an object, hence this test first. A non-object is treated
    // like a missing key and records nothing.
    if (!object.IsObject()) return nullptr;
    auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

float JsonFields::number(const Value& object, const char* key, float fallback)
{
    const Value* value = find(object, key);
    if (!value || value->IsNull()) return fallback;
    if (!value->IsNumber()) {
        fail(std::string("\"") + key + "\" must be a number");
        return fallback;
    }
    const double d = value->GetDouble();
    // The bound lies just under the largest float (about 3.4e38), so the narrowing cast below
    // stays within range.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) {
        fail(std::string("\"") + key + "\" is out of range");
        return fallback;
    }
    return static_cast<float>(d);
}

int JsonFields::integer(const Value& object, const char* key, int fallback)
{
    const Value* value = find(object, key);
    if (!value || value->IsNull()) return fallback;
    if (value->IsInt()) return value->GetInt();
    if (value->IsNumber()) {
        const double d = value->GetDouble();
        // Numbers written with a fraction are cut towards zero: 2.7 gives 2 and -2.7 gives -2. The
        // bound keeps the cast inside a 32-bit int; 3e9 ends in the error below.
        if (std::isfinite(d) && std::fabs(d) < 2.0e9) return static_cast<int>(d);
    }
    fail(std::string("\"") + key + "\" must be an integer");
    return fallback;
}

bool JsonFields::boolean(const Value& object, const char* key, bool fallback)
{
    const Value* value = find(object, key);
    if (!value || value->IsNull()) return fallback;
    if (!value->IsBool()) {
        fail(std::string("\"") + key + "\" must be true or false");
        return fallback;
    }
    return value->GetBool();
}

std::string JsonFields::string(const Value& object, const char* key, const std::string& fallback)
{
    const Value* value = find(object, key);
    if (!value || value->IsNull()) return fallback;
    if (!value->IsString()) {
        fail(std::string("\"") + key + "\" must be a string");
        return fallback;
    }
    // The explicit length keeps text after an embedded zero character, which a plain C string
    // would lose.
    return std::string(value->GetString(), value->GetStringLength());
}

const JsonFields::Value* JsonFields::object(const Value& object, const char* key)
{
    const Value* value = find(object, key);
    if (!value) return nullptr;
    // Unlike the scalar getters, a JSON null is not taken as missing here: it fails this test and
    // records an error. The same holds for array().
    if (!value->IsObject()) {
        fail(std::string("\"") + key + "\" must be an object");
        return nullptr;
    }
    return value;
}

const JsonFields::Value* JsonFields::array(const Value& object, const char* key)
{
    const Value* value = find(object, key);
    if (!value) return nullptr;
    if (!value->IsArray()) {
        fail(std::string("\"") + key + "\" must be an array");
        return nullptr;
    }
    return value;
}

engine::Color4F JsonFields::color(const Value& object, const char* key,
                                  const engine::Color4F& fallback)
{
    const Value* value = find(object, key);
    if (!value || value->IsNull()) return fallback;
    engine::Color4F result;
    if (!value->IsString() || !parseColor(value->GetString(), result)) {
        fail(std::string("\"") + key + "\" must be a colour RRGGBBAA");
        return fallback;
    }
    return result;
}

bool JsonFields::numbers(const Value& object, const char* key, std::vector<float>& out)
{
    out.clear();
    const Value* list = array(object, key);
    // array() returns null both for a missing key and for a wrong type; ok() tells them apart, so
    // the "missing" text is used only for the former. An error recorded by an earlier read also
    // ends the call here, even if this array is good.
    if (!ok()) return false;
    if (!list) return fail(std::string("\"") + key + "\" is missing");
    out.reserve(list->Size());
    for (const Value& item : list->GetArray()) {
        if (!item.IsNumber() || !std::isfinite(item.GetDouble())) {
            // `out` keeps the items read before the bad one, so its contents count only when the
            // result is true.
            return fail(std::string("\"") + key + "\" must hold numbers only");
        }
        out.push_back(static_cast<float>(item.GetDouble()));
    }
    return true;
}

bool JsonFields::parseColor(const std::string& text, engine::Color4F& out)
{
    // An even length of at most 8 keeps both digit reads inside the text and the channel index
    // below 4.
    if (text.size() != 6 && text.size() != 8) return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const int high = hexDigit(text[i * 2]);
        const int low = hexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0) return false;
        // Two digits make one byte, scaled to 0..1: "80" is 8 * 16 + 0 = 128, about 0.502. With
        // six digits the fourth channel keeps its initial 1.
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    // Written only after every digit has passed, so a failed parse leaves the caller's colour as
    // it was.
    out = engine::Color4F(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace skeleton
