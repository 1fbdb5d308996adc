/*
 * Keeps the user's settings in an in-memory map backed by one property-list file. The public
 * methods that touch the store take the mutex, load the file if that has not happened yet, and
 * then work on the map; the typed setters all go through store, and the typed getters through
 * find. Changes set a dirty flag, and flush writes the whole map only while that flag is set. The
 * private helpers expect the lock to be held already, except store, which takes it itself.
 */
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PropertyList.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace engine {

namespace {

// Text read back from the store: the whole text must be the number.
template <typename Number> bool parseWhole(const std::string& text, Number& out)
{
    // Parsing into a local leaves `out` alone on failure. "42" is accepted, while "42px", " 42"
    // and "+42" are refused, since from_chars takes neither leading blanks nor a plus sign.
    Number v{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end || text.empty()) return false;
    out = v;
    return true;
}

int clampToInt(double v)
{
    // Casting a NaN or an out-of-range double to int is undefined, so those cases are settled
    // before the cast. NaN must come first, because it would fail both range comparisons below and
    // reach the cast. In range the fraction is cut: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Reals are set as floats, so they read as the float's shortest text ("0.1", not the
// digits of the float's exact double value).
std::string shortestText(double v)
{
    char buffer[64];
    // The range is tested before narrowing because a double beyond the float range must not be
    // cast to float. Infinity and NaN fail the test too and are printed as doubles.
    const bool fitsFloat = std::fabs(v) <= std::numeric_limits<float>::max();
    const float asFloat = fitsFloat ? static_cast<float>(v) : 0.0f;
    // The float form is used only when it equals the double exactly. A float 0.1 widened to double
    // is about 0.10000000149 and prints as "0.1"; a double 0.1 has no equal float, takes the other
    // branch and also prints as "0.1".
    const auto [end, ec] = fitsFloat && static_cast<double>(asFloat) == v
                               ? std::to_chars(buffer, buffer + sizeof buffer, asFloat)
                               : std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Fixes the path against the current folder, so a later change of that folder does not move the
// store. Normalizing works on the text alone, so the file need not exist: "/a/b/../c.xml" becomes
// "/a/c.xml". If the current folder cannot be determined, the path is used as given.
std::string absolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

} // namespace

// The instance is built on the first call and lives until the program exits; callers must not
// delete the pointer.
UserDefault* UserDefault::getInstance()
{
    static UserDefault instance;
    return &instance;
}

// The pointer from find refers into m_values, so the lock is held until the conversion is done.
// The other getters follow the same pattern. Strings other than the four spellings below give the
// default, so "yes" does not count as true.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Value* value = find(key);
    if (!value) return defaultValue;
    switch (value->getType()) {
    case Value::Type::Boolean:
        return value->asBool();
    case Value::Type::Integer:
        return value->asInt() != 0;
    case Value::Type::Float:
        return value->asDouble() != 0.0;
    case Value::Type::String: {
        const std::string text = value->asString();
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
        return defaultValue;
    }
    case Value::Type::None:
    case Value::Type::Vector:
    case Value::Type::Map:
        return defaultValue;
    }
    return defaultValue;
}

// Reals lose their fraction here, so a stored 0.5 reads as 0, although getBoolForKey reads it as
// true. A string must be a whole int: "7" gives 7, but "7.5" gives the default.
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Value* value = find(key);
    if (!value) return defaultValue;
    switch (value->getType()) {
    case Value::Type::Boolean:
        return value->asBool() ? 1 : 0;
    case Value::Type::Integer:
        return value->asInt();
    case Value::Type::Float:
        return clampToInt(value->asDouble());
    case Value::Type::String: {
        int parsed = defaultValue;
        return parseWhole(value->asString(), parsed) ? parsed : defaultValue;
    }
    case Value::Type::None:
    case Value::Type::Vector:
    case Value::Type::Map:
        return defaultValue;
    }
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Value* value = find(key);
    if (!value) return defaultValue;
    switch (value->getType()) {
    case Value::Type::Boolean:
        return value->asBool() ? 1.0f : 0.0f;
    case Value::Type::Integer:
        return static_cast<float>(value->asInt());
    case Value::Type::Float:
        return value->asFloat();
    case Value::Type::String: {
        float parsed = defaultValue;
        return parseWhole(value->asString(), parsed) ? parsed : defaultValue;
    }
    case Value::Type::None:
    case Value::Type::Vector:
    case Value::Type::Map:
        return defaultValue;
    }
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Value* value = find(key);
    if (!value) return defaultValue;
    switch (value->getType()) {
    case Value::Type::Boolean:
        return value->asBool() ? "true" : "false";
    case Value::Type::Integer:
        return std::to_string(value->asInt());
    case Value::Type::Float:
        return shortestText(value->asDouble());
    case Value::Type::String:
        return value->asString();
    case Value::Type::None:
    case Value::Type::Vector:
    case Value::Type::Map:
        return defaultValue;
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    store(key, Value(value));
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    store(key, Value(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value)
{
    store(key, Value(value));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    store(key, Value(value));
}

void UserDefault::deleteValueForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ensureLoadedLocked();
    // Removing an absent key changes nothing and so causes no write.
    if (m_values.erase(key) > 0) m_dirty = true;
}

bool UserDefault::flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Loading first also fills in m_filePath, which the folder step below depends on.
    ensureLoadedLocked();
    if (!m_dirty) return true;
    FileUtils* files = FileUtils::getInstance();
    // The data folder is made on the first write rather than at start-up.
    const std::string folder = std::filesystem::path(m_filePath).parent_path().string();
    if (!folder.empty() && !files->isDirectoryExist(folder) && !files->createDirectory(folder))
        return false; // createDirectory has logged the folder
    const std::string text = PropertyList::serialize(Value(m_values));
    if (!files->writeStringToFile(text, m_filePath)) return false; // logged there
    // Cleared only after the write succeeded; the early returns above leave it set, which is what
    // makes the next flush try again.
    m_dirty = false;
    return true;
}

void UserDefault::setFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_filePath = path.empty() ? std::string() : absolutePath(path);
    // Loads even if a store is already in memory, so changes not yet flushed to the previous file
    // are dropped.
    loadLocked();
}

std::string UserDefault::getFilePath()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ensureLoadedLocked();
    return m_filePath;
}

void UserDefault::reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ensureLoadedLocked();
    m_values.clear();
    // Set even if the map was already empty, so the next flush does write.
    m_dirty = true;
}

// The caller must hold the lock, and may use the pointer only while it does and until the map is
// next changed.
const Value* UserDefault::find(const std::string& key)
{
    ensureLoadedLocked();
    const auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &found->second;
}

void UserDefault::store(const std::string& key, Value value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ensureLoadedLocked();
    // A key not yet present is inserted with a default Value here, then compared and filled like
    // an existing one.
    Value& slot = m_values[key];
    if (slot == value) return; // an unchanged value costs the next flush nothing
    slot = std::move(value);
    m_dirty = true;
}

void UserDefault::ensureLoadedLocked()
{
    if (!m_loaded) loadLocked();
}

void UserDefault::loadLocked()
{
    if (m_filePath.empty()) m_filePath = FileUtils::getInstance()->getWritablePath() + kFileName;
    // The state is reset before the file is touched, so every early return below leaves an empty,
    // loaded store. A broken file is therefore not read again on each getter, and with m_dirty
    // false a flush does not overwrite it until something changes.
    m_loaded = true;
    m_dirty = false;
    m_values.clear();

    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(m_filePath)) return; // a first run
    std::string text;
    if (!files->readText(m_filePath, text)) return; // logged there; defaults apply
    Value root;
    std::string error;
    // A document can parse well and still hold, say, an array at its root; error is then empty,
    // which is how the log line below tells the two cases apart.
    if (!PropertyList::parse(text.data(), text.size(), root, error) ||
        root.getType() != Value::Type::Map) {
        logDebug("UserDefault::load", "unreadable store " + m_filePath + ", using defaults: " +
                                          (error.empty() ? "no dictionary" : error));
        return;
    }
    m_values = std::move(root.asValueMap());
}

} // namespace engine
