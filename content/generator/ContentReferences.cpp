/*
 * Extracts file paths from the text of layouts, atlases, particle files and C++ sources, and
 * expands number ranges in path patterns. The functions keep no state and work on text the caller
 * has already read, so they can be called in any order. Literals from C++ code pass through a test
 * for known content folders and root pictures, since code holds many other strings; paths from the
 * other formats are returned without that test. Nothing here checks that a named file exists.
 */
#include "content/generator/ContentReferences.h"

#include <charconv>
#include <cstring>

#include <rapidjson/document.h>

#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"

namespace {

// The folders of the content root that hold what the game reads by path.
constexpr const char* kAssetFolders[] = {
    "json/",    "sound/",  "particles/",   "bezier/", "pen/",     "button/", "base/",
    "01_character/", "03_spa/", "04_makeUp/", "05_dressUp/", "07_bg/", "08_ui/", "09_mgRoom/",
};
// Pictures at the content root itself.
constexpr const char* kRootPictures[] = {
    "dotGray.png", "dotWhite.png", "appIcon.png", "snapshotBg.png", "snapshotEffect.png",
};

bool startsWith(const std::string& text, const char* prefix)
{
    // compare stops at the end of the text, so a text shorter than the prefix simply does not
    // match.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool hasFileExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot in a folder name is no extension: "a.b/c" gives false.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    if (dot + 1 >= path.size()) return false;
    // Allows only ASCII letters and digits, so a sentence such as "base/ is empty. Try again" is
    // not taken for a path.
    for (size_t i = dot + 1; i < path.size(); ++i) {
        const char c = path[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
void collectPaths(const rapidjson::Value& value, const char* ownerKey,
                  ContentReferences::LayoutFiles& out)
{
    if (value.IsArray()) {
        // Items get an empty owner key, so a Path held directly by an item counts as a plain file,
        // whatever the array is called.
        for (const auto& item : value.GetArray()) collectPaths(item, "", out);
        return;
    }
    if (!value.IsObject()) return;
    for (const auto& member : value.GetObject()) {
        const char* key = member.name.GetString();
        if (std::strcmp(key, "Path") == 0 && member.value.IsString()) {
            const std::string path = member.value.GetString();
            if (path.empty()) continue;
            // The key one level up decides: {"JsonFile":{"Path":"a.json"}} goes to the skeletons,
            // while the same Path under another key goes to the files.
            if (std::strcmp(ownerKey, "JsonFile") == 0) {
                out.skeletons.push_back(path);
            } else {
                out.files.push_back(path);
            }
            continue;
        }
        // The key points into the parsed document, which readLayout keeps alive for the whole
        // recursion.
        collectPaths(member.value, key, out);
    }
}

// Splits a literal of one or more ':'-joined paths and keeps those that are content paths.
void addLiteral(const std::string& literal, std::vector<std::string>& out)
{
    size_t start = 0;
    // The end itself is allowed, so an empty literal or one ending in ':' yields a last empty
    // part, which the test below rejects; the next start then lies past the end and stops the
    // loop.
    while (start <= literal.size()) {
        size_t end = literal.find(':', start);
        if (end == std::string::npos) end = literal.size();
        const std::string part = literal.substr(start, end - start);
        if (ContentReferences::isContentPath(part)) out.push_back(part);
        start = end + 1;
    }
}

bool isIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// ---------------------------------------------------------------------------------------------
bool ContentReferences::readLayout(const std::string& jsonText, LayoutFiles& out)
{
    rapidjson::Document document;
    document.Parse(jsonText.c_str(), jsonText.size());
    // Returns before anything is added, so malformed text leaves the result as it was.
    if (document.HasParseError()) return false;
    // Adds to what the caller's lists already hold. The root has no owner, hence the empty key.
    collectPaths(document, "", out);
    return true;
}

// ---------------------------------------------------------------------------------------------
std::vector<std::string> ContentReferences::readAtlasPages(const std::string& atlasText)
{
    std::vector<std::string> pages;
    // Starts true so that a page name on the very first line counts without a blank line before
    // it.
    bool afterEmpty = true;
    size_t start = 0;
    while (start < atlasText.size()) {
        size_t end = atlasText.find('\n', start);
        if (end == std::string::npos) end = atlasText.size();
        std::string line = atlasText.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        size_t first = line.find_first_not_of(" \t");
        // A line of only spaces or tabs counts as blank and so announces a new page.
        if (first == std::string::npos) {
            afterEmpty = true;
            continue;
        }
        line = line.substr(first);
        // A page name is the first line after a blank one and has no colon. In "a.png", "size:
        // 64,64", "head", "xy: 2,2" only "a.png" qualifies: "head" has no colon either, but
        // follows a line that is not blank.
        if (afterEmpty && line.find(':') == std::string::npos) pages.push_back(line);
        afterEmpty = false;
    }
    return pages;
}

// ---------------------------------------------------------------------------------------------
bool ContentReferences::readParticleTexture(const std::string& plistText,
                                            const std::string& plistPath,
                                            std::string& texturePath)
{
    // Cleared first, so true with an empty path tells the caller that the file is valid but needs
    // no separate texture.
    texturePath.clear();
    engine::Value root;
    std::string error;
    if (!engine::PropertyList::parse(plistText.data(), plistText.size(), root, error)) return false;
    if (root.getType() != engine::Value::Type::Map) return false;
    const engine::ValueMap& map = root.asValueMap();
    const auto embedded = map.find("textureImageData");
    // An embedded image wins over a file name, even if both are present.
    if (embedded != map.end() && !embedded->second.asString().empty()) return true;
    const auto named = map.find("textureFileName");
    if (named == map.end()) return true;
    const std::string name = named->second.asString();
    // A leading slash means an absolute path, which cannot be placed under the content root.
    if (name.empty() || name.front() == '/') return true;
    // A name with a folder is kept as it stands. A bare name belongs beside the particle file:
    // "dot.png" in "particles/p.plist" becomes "particles/dot.png".
    if (name.find('/') != std::string::npos) {
        texturePath = name;
        return true;
    }
    const size_t slash = plistPath.find_last_of('/');
    texturePath = slash == std::string::npos ? name : plistPath.substr(0, slash + 1) + name;
    return true;
}

// ---------------------------------------------------------------------------------------------
std::string ContentReferences::atlasOfSkeleton(const std::string& skeletonPath)
{
    std::string atlas = skeletonPath;
    const size_t at = atlas.find(".json");
    if (at == std::string::npos) return atlas + ".atlas";
    // Replaces the five characters of ".json", so "hero.json" gives "hero.atlas"; a path without
    // them gets the new ending appended above.
    return atlas.replace(at, 5, ".atlas");
}

// ---------------------------------------------------------------------------------------------
bool ContentReferences::isContentPath(const std::string& text)
{
    // A percent sign marks a format string such as "base/pic%d.png", which names no single file.
    if (text.find('%') != std::string::npos) return false;
    if (!hasFileExtension(text)) return false;
    for (const char* folder : kAssetFolders) {
        if (startsWith(text, folder)) return true;
    }
    for (const char* picture : kRootPictures) {
        // Root pictures must match in full, as they have no folder to recognise them by.
        if (text == picture) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
std::vector<std::string> ContentReferences::readCodeLiterals(const std::string& sourceText)
{
    // Filled in source order with repeats kept. Neighbouring literals that the compiler would join
    // are tested one by one.
    std::vector<std::string> found;
    const std::string& s = sourceText;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const char c = s[i];
        // Comments.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            // Stops on the line break, which the next pass steps over; a comment that ends the
            // text ends the scan.
            i = s.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
            continue;
        }
        // Character literals; a quote after a digit is a digit separator.
        if (c == '\'') {
            if (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') {
                ++i;
                continue;
            }
            // Steps over the opening quote. In the loop below a backslash takes the next character
            // with it, so an escaped quote does not end the literal early.
            ++i;
            while (i < n && s[i] != '\'' && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
            ++i;
            continue;
        }
        if (c != '"') {
            ++i;
            continue;
        }
        // Raw strings: R"delim( ... )delim".
        if (i > 0 && s[i - 1] == 'R' && (i < 2 || !isIdentifierChar(s[i - 2]) || s[i - 2] == '8' ||
                                         s[i - 2] == 'u' || s[i - 2] == 'U' || s[i - 2] == 'L')) {
            const size_t open = s.find('(', i + 1);
            if (open == std::string::npos) break;
            // The delimiter is part of the end mark: for R"x(a)x" the search is for )x", so a
            // plain quote inside the string does not end it. The contents are skipped and give no
            // paths.
            const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
            const size_t end = s.find(close, open + 1);
            if (end == std::string::npos) break;
            i = end + close.size();
            continue;
        }
        // An ordinary string literal; escapes are kept out of paths, so a literal that holds
        // one is no path and only needs skipping correctly.
        std::string literal;
        bool escaped = false;
        ++i;
        while (i < n && s[i] != '"' && s[i] != '\n') {
            if (s[i] == '\\') {
                escaped = true;
                // Skips the escaped character as well, so \" does not end the literal.
                i += 2;
                continue;
            }
            literal += s[i];
            ++i;
        }
        ++i;
        if (!escaped) addLiteral(literal, found);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
std::vector<std::string> ContentReferences::expandRanges(const std::string& pattern)
{
    const size_t open = pattern.find('{');
    if (open == std::string::npos) return {pattern};
    const size_t close = pattern.find('}', open);
    const size_t dots = pattern.find("..", open);
    if (close == std::string::npos || dots == std::string::npos || dots > close) {
        // Not a range: keep the brace and expand what follows it.
        std::vector<std::string> out;
        // For "a{b}c{1..2}" the first brace is no range, so the recursion works on "b}c{1..2}" and
        // the results are "a{b}c1" and "a{b}c2".
        for (const std::string& rest : expandRanges(pattern.substr(open + 1))) {
            out.push_back(pattern.substr(0, open + 1) + rest);
        }
        return out;
    }
    const std::string lowText = pattern.substr(open + 1, dots - open - 1);
    const std::string highText = pattern.substr(dots + 2, close - dots - 2);
    int low = 0;
    int high = 0;
    const auto [lowEnd, lowError] = std::from_chars(lowText.data(), lowText.data() + lowText.size(), low);
    const auto [highEnd, highError] =
        std::from_chars(highText.data(), highText.data() + highText.size(), high);
    // Both ends must be whole numbers with nothing left over, so "1a" is refused. The sign and
    // order tests come before the subtraction, which therefore cannot overflow, and the last test
    // caps one range at 10000 numbers.
    const bool valid = !lowText.empty() && !highText.empty() && lowError == std::errc() &&
                       highError == std::errc() && lowEnd == lowText.data() + lowText.size() &&
                       highEnd == highText.data() + highText.size() && low >= 0 && low <= high &&
                       high - low < 10000;
    const std::string head = pattern.substr(0, open);
    // Expanded once and used again for each number. Even an empty rest gives one tail, so the
    // loops below still produce a result.
    const std::vector<std::string> tails = expandRanges(pattern.substr(close + 1));
    std::vector<std::string> out;
    if (!valid) {
        // A bad range such as "{3..1}" stays in the path as written, while later ranges are still
        // expanded.
        for (const std::string& tail : tails) out.push_back(pattern.substr(0, close + 1) + tail);
        return out;
    }
    for (int number = low; number <= high; ++number) {
        std::string digits = std::to_string(number);
        // The low end sets the width: "{08..10}" gives 08, 09, 10, while "{8..10}" gives 8, 9, 10.
        if (digits.size() < lowText.size()) digits.insert(0, lowText.size() - digits.size(), '0');
        // Two ranges multiply, with the later one changing fastest: "a{1..2}b{1..2}" gives a1b1,
        // a1b2, a2b1, a2b2.
        for (const std::string& tail : tails) out.push_back(head + digits + tail);
    }
    return out;
}
