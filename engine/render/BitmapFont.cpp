/*
 * Reads bitmap fonts from their text description into glyph and kerning tables and shares them
 * through a cache keyed by full path. getOrLoad resolves the name, looks in the cache, and on a
 * miss reads the file and runs parse; createWithText runs the same parse on text in memory and
 * bypasses the cache. parse splits the text into lines, lets parseLine turn each into a tag with
 * key=value pairs, and fills the tables by tag. A font that fails to parse is released and not
 * cached, so the next request tries again.
 */
#include "engine/render/BitmapFont.h"

#include <charconv>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// The fonts read so far, by full path; each retained.
std::unordered_map<std::string, BitmapFont*>& cache()
{
    static std::unordered_map<std::string, BitmapFont*> s_cache;
    return s_cache;
}

// One line of the file: its tag and its key=value pairs (values may be quoted).
struct Line {
    std::string tag;
    std::unordered_map<std::string, std::string> values;

    // `out` is written only on success, so callers can preset it. The whole value must be a
    // number: "12" is accepted, while "12px", "+12" and an empty value are refused.
    [[nodiscard]] bool getInt(const char* key, int& out) const
    {
        auto found = values.find(key);
        if (found == values.end() || found->second.empty()) return false;
        const std::string& text = found->second;
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return false;
        out = value;
        return true;
    }
    [[nodiscard]] int intOr(const char* key, int fallback) const
    {
        int value = fallback;
        return getInt(key, value) ? value : fallback;
    }
    [[nodiscard]] std::string text(const char* key) const
    {
        auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }
};

// "\r" counts as blank so that files with CRLF line ends work: lines are split at "\n", and the
// "\r" would otherwise stick to the last value and make getInt refuse it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// For `page id=0 file="my font.png"` the tag is "page", id is "0" and file is "my font.png", its
// blank kept by the quotes. No blanks may surround the "=": in "id = 5" the three parts are read
// separately and nothing is stored. A repeated key keeps its last value.
Line parseLine(const std::string& text)
{
    Line line;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    const size_t tagStart = i;
    while (i < n && !isBlank(text[i]))
        ++i;
    line.tag = text.substr(tagStart, i - tagStart);
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        const size_t keyStart = i;
        while (i < n && text[i] != '=' && !isBlank(text[i]))
            ++i;
        const std::string key = text.substr(keyStart, i - keyStart);
        // Each pass moves forward: a bare word has been stepped over by now, and an empty key
        // without a "=" occurs only at the end of the text.
        if (i >= n || text[i] != '=') continue; // a bare word: ignored
        ++i;
        std::string value;
        if (i < n && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            // A missing closing quote makes the value run to the end of the line.
            const size_t end = close == std::string::npos ? n : close;
            value = text.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? n : close + 1;
        } else {
            const size_t valueStart = i;
            while (i < n && !isBlank(text[i]))
                ++i;
            value = text.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) line.values[key] = value;
    }
    return line;
}

// Keeps the slash so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and
// a bare name gives "".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

uint64_t pairKey(char32_t left, char32_t right)
{
    // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined. Each
    // code keeps its own half, so the pair (65, 86) gives 0x4100000056 and differs from (86, 65).
    return (static_cast<uint64_t>(left) << 32) | right;
}

} // namespace

// ---------------------------------------------------------------------------------------
BitmapFont* BitmapFont::getOrLoad(const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fntFile);
    if (fullPath.empty()) {
        logDebug("BitmapFont::getOrLoad", "missing font file " + fntFile);
        return nullptr;
    }
    // Looking up the resolved path lets different names for one file share a font. The pointer
    // returned belongs to the cache, so a caller that must keep the font beyond purgeCache has to
    // retain it.
    auto found = cache().find(fullPath);
    if (found != cache().end()) return found->second;

    std::string text;
    if (!files->readText(fullPath, text)) {
        logDebug("BitmapFont::getOrLoad", "cannot read font file " + fntFile);
        return nullptr;
    }
    auto* font = new (std::nothrow) BitmapFont();
    if (!font) return nullptr;
    if (!font->parse(text, folderOf(fullPath), fntFile)) {
        font->release();
        return nullptr;
    }
    cache().emplace(fullPath, font); // the cache keeps the first reference
    return font;
}

BitmapFont* BitmapFont::createWithText(const std::string& text, const std::string& folder)
{
    auto* font = new (std::nothrow) BitmapFont();
    if (font && font->parse(text, folder, "(text)")) {
        font->autorelease();
        return font;
    }
    if (font) font->release();
    return nullptr;
}

void BitmapFont::purgeCache()
{
    // The map is moved out first, so the cache is already empty while the fonts are released. The
    // clear is needed because a moved-from map is not guaranteed to be empty.
    auto fonts = std::move(cache());
    cache().clear();
    for (auto& entry : fonts)
        entry.second->release();
}

// ---------------------------------------------------------------------------------------
const BitmapFont::Glyph* BitmapFont::getGlyph(char32_t code) const
{
    auto found = m_glyphs.find(code);
    return found == m_glyphs.end() ? nullptr : &found->second;
}

int BitmapFont::getKerning(char32_t left, char32_t right) const
{
    // Spares fonts without kerning the key and the hash lookup for each pair.
    if (m_kernings.empty()) return 0;
    auto found = m_kernings.find(pairKey(left, right));
    return found == m_kernings.end() ? 0 : found->second;
}

// Fills the members line by line and checks for the required parts at the end, so the order of the
// lines mostly does not matter. Unknown tags and empty lines are ignored. On false the font may be
// partly filled, and both callers release it.
bool BitmapFont::parse(const std::string& text, const std::string& folder,
                       const std::string& nameForLog)
{
    bool hasCommon = false;
    std::string pageFile;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then becomes size + 1 and the loop ends.
        if (end == std::string::npos) end = text.size();
        const Line line = parseLine(text.substr(start, end - start));
        start = end + 1;

        if (line.tag == "info") {
            // The size can be negative in the file, so "size=-32" is stored as 32. A missing info
            // line leaves 0 and is not an error.
            m_fontSize = std::abs(line.intOr("size", 0));
        } else if (line.tag == "common") {
            hasCommon = line.getInt("lineHeight", m_lineHeight);
            // Must follow the lineHeight read, which is its fallback: without a base the baseline
            // lies at the bottom of the line.
            m_base = line.intOr("base", m_lineHeight);
            if (line.intOr("pages", 1) > 1) {
                logDebug("BitmapFont::parse", "only page 0 is drawn in " + nameForLog);
            }
        } else if (line.tag == "page") {
            // The fallback of -1 keeps a page line without an id from passing as page 0.
            if (line.intOr("id", -1) == 0) pageFile = line.text("file");
        } else if (line.tag == "char") {
            int id = -1;
            // 0x10FFFF is the last Unicode code point. A bad id skips just this character, and the
            // rest of the font still loads.
            if (!line.getInt("id", id) || id < 0 || id > 0x10FFFF) continue;
            Glyph glyph;
            glyph.x = line.intOr("x", 0);
            glyph.y = line.intOr("y", 0);
            glyph.width = line.intOr("width", 0);
            glyph.height = line.intOr("height", 0);
            glyph.xOffset = line.intOr("xoffset", 0);
            glyph.yOffset = line.intOr("yoffset", 0);
            glyph.xAdvance = line.intOr("xadvance", 0);
            glyph.page = line.intOr("page", 0);
            // Zero sizes pass on purpose: a space may have no picture yet still needs its
            // xAdvance.
            if (glyph.width < 0 || glyph.height < 0) continue;
            m_glyphs[static_cast<char32_t>(id)] = glyph;
        } else if (line.tag == "kerning") {
            int first = -1, second = -1, amount = 0;
            if (!line.getInt("first", first) || !line.getInt("second", second) ||
                !line.getInt("amount", amount) || first < 0 || second < 0) {
                continue;
            }
            m_kernings[pairKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
                amount;
        }
    }
    if (!hasCommon || m_lineHeight <= 0) {
        logDebug("BitmapFont::parse", "no line height in " + nameForLog);
        return false;
    }
    if (pageFile.empty()) {
        logDebug("BitmapFont::parse", "no page 0 in " + nameForLog);
        return false;
    }
    if (m_glyphs.empty()) {
        logDebug("BitmapFont::parse", "no characters in " + nameForLog);
        return false;
    }
    // The page path is joined without adding a separator, which is why `folder` must end with "/"
    // or be empty.
    m_pagePath = FileUtils::isAbsolutePath(pageFile) ? pageFile : folder + pageFile;
    return true;
}

} // namespace engine
