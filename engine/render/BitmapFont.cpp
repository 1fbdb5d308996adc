/*
 * Loads bitmap fonts written in a text, XML or binary form and answers look-ups of glyphs, kerning
 * and page image paths. parse gives the data to a BitmapFontReader: its read picks the form from
 * the first bytes and gathers values into the font, then its finish checks them together and
 * builds the page paths. A font is handed out only when both succeed. Fonts loaded from files are
 * shared through a cache keyed by full path, which owns one reference to each, while fonts made
 * from text are autoreleased and never enter it. Page images are not opened here.
 */
#include "engine/render/BitmapFont.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <pugixml.hpp>

namespace engine {

namespace {

// The fonts read so far, by full path; each retained, and released when the program ends.
struct FontCache {
    std::unordered_map<std::string, BitmapFont*> fonts;
    ~FontCache()
    {
        for (auto& entry : fonts)
            entry.second->release();
    }
};

std::unordered_map<std::string, BitmapFont*>& cache()
{
    // Built on the first call, so it does not depend on the order in which other statics are set
    // up.
    static FontCache s_cache;
    return s_cache.fonts;
}

// One line of the file: its tag and its key=value pairs (values may be quoted).
struct Line {
    std::string tag;
    std::unordered_map<std::string, std::string> values;

    // `out` changes only on success, and the whole text must be a number that fits an int: "12"
    // and "-3" pass, "12px", "+5" and an empty value do not.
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
    // A missing key and an empty value look the same to the caller; finish refuses a page whose
    // file is empty either way.
    [[nodiscard]] std::string text(const char* key) const
    {
        auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }
};

bool isBlank(char c)
{
    // '\r' counts as blank so that lines ending in "\r\n" leave nothing behind on their last
    // value. '\n' is missing because readText has already split on it.
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line such as: char id=65 x=2, into the tag "char" and the pairs id to 65 and x to 2.
// Values stay text until getInt converts them.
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
        if (i >= n || text[i] != '=') continue; // a bare word: ignored
        ++i;
        std::string value;
        // Quotes allow blanks in a value, as in file="my font.png". Without a closing quote the
        // value runs to the end of the line.
        if (i < n && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string::npos ? n : close;
            value = text.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? n : close + 1;
        } else {
            const size_t valueStart = i;
            while (i < n && !isBlank(text[i]))
                ++i;
            value = text.substr(valueStart, i - valueStart);
        }
        // A value with no key before its '=' is dropped, and a repeated key keeps its last value.
        if (!key.empty()) line.values[key] = value;
    }
    return line;
}

std::string folderOf(const std::string& path)
{
    // The slash stays, so a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and
    // "a.fnt" gives an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

uint64_t pairKey(char32_t left, char32_t right)
{
    // The left character fills the high 32 bits, so the order of the pair matters: (65, 86) and
    // (86, 65) are different keys.
    return (static_cast<uint64_t>(left) << 32) | right;
}

} // namespace

// ---------------------------------------------------------------------------------------
BitmapFont* BitmapFont::getOrLoad(const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    // The full path is the cache key, so different names that resolve to one file share one font.
    // The pointer returned is borrowed from the cache; a caller that needs it past purgeCache must
    // retain it.
    const std::string fullPath = files->fullPathForFilename(fntFile);
    if (fullPath.empty()) {
        logDebug("BitmapFont::getOrLoad", "missing font file " + fntFile);
        return nullptr;
    }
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
        // Gives up the creation reference. The failure is not remembered, so the next call reads
        // the file again.
        font->release();
        return nullptr;
    }
    cache().emplace(fullPath, font); // the cache keeps the first reference
    return font;
}

// Makes a new font on each call. The folder is put in front of relative page names as it stands,
// so it must end with a slash unless it is empty.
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
    // The fonts move to a local map first, so the cache is already empty while the releases run.
    // The clear is needed because a moved-from map has no guaranteed content. Fonts retained
    // elsewhere live on, and the next getOrLoad reads the file anew.
    auto fonts = std::move(cache());
    cache().clear();
    for (auto& entry : fonts)
        entry.second->release();
}

// ---------------------------------------------------------------------------------------
const BitmapFont::Glyph* BitmapFont::getGlyph(char32_t code) const
{
    // The pointer leads into the font's own map, so it must not be used after the font is gone.
    auto found = m_glyphs.find(code);
    return found == m_glyphs.end() ? nullptr : &found->second;
}

int BitmapFont::getKerning(char32_t left, char32_t right) const
{
    // Spares fonts without kerning a look-up for every pair of characters.
    if (m_kernings.empty()) return 0;
    auto found = m_kernings.find(pairKey(left, right));
    return found == m_kernings.end() ? 0 : found->second;
}

std::string BitmapFont::getPagePath(int page) const
{
    if (page < 0 || page >= getPageCount()) return std::string();
    return m_pagePaths[static_cast<size_t>(page)];
}

// ---------------------------------------------------------------------------------------
// Gathers what one of the three forms says, then checks it as a whole.
class BitmapFontReader {
public:
    BitmapFontReader(BitmapFont& font, const std::string& nameForLog)
        : m_font(font), m_nameForLog(nameForLog)
    {}

    [[nodiscard]] bool read(const std::string& data)
    {
        // Four bytes are required because readBinary looks at the version in the fourth without a
        // check of its own.
        if (data.size() >= 4 && data.compare(0, 3, "BMF") == 0) return readBinary(data);
        size_t first = data.find_first_not_of(" \t\r\n");
        // A UTF-8 byte order mark is not blank, so the search for '<' has to start again behind
        // it.
        if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) first = data.find_first_not_of(" \t\r\n", 3);
        if (first != std::string::npos && data[first] == '<') return readXml(data);
        // The text form has no failure of its own: lines it does not know are passed over, and
        // data that is no font at all is refused by finish for want of a line height.
        readText(data);
        return true;
    }

    [[nodiscard]] bool finish(const std::string& folder)
    {
        if (!m_hasLineHeight || m_font.m_lineHeight <= 0) {
            logDebug("BitmapFont::parse", "no line height in " + m_nameForLog);
            return false;
        }
        // Pages count from 0 without gaps, as many as the common line says or the font lists.
        int pages = std::max(1, m_pageCount);
        // Files for pages 0 and 2 raise the count to 3 even when the font says 1; the loop below
        // then refuses the font for lacking page 1.
        for (const auto& page : m_pageFiles)
            pages = std::max(pages, page.first + 1);
        // The readers accept ids up to and including kMaxPages, so a font with one page too many
        // reaches this message and is not silently cut short.
        if (pages > BitmapFont::kMaxPages) {
            logDebug("BitmapFont::parse", "too many pages in " + m_nameForLog, pages);
            return false;
        }
        for (int id = 0; id < pages; ++id) {
            auto found = m_pageFiles.find(id);
            if (found == m_pageFiles.end() || found->second.empty()) {
                logDebug("BitmapFont::parse",
                         "no page " + std::to_string(id) + " in " + m_nameForLog);
                return false;
            }
            const std::string& file = found->second;
            // Paths are added in id order, which makes a page's id its index for getPagePath.
            m_font.m_pagePaths.push_back(FileUtils::isAbsolutePath(file) ? file : folder + file);
        }
        size_t offPage = 0;
        for (auto it = m_font.m_glyphs.begin(); it != m_font.m_glyphs.end();) {
            // Afterwards the page of every remaining glyph has a path. erase already returns the
            // next element, so only the other branch steps forward.
            if (it->second.page < 0 || it->second.page >= pages) {
                ++offPage;
                it = m_font.m_glyphs.erase(it);
            } else {
                ++it;
            }
        }
        if (offPage > 0) {
            logDebug("BitmapFont::parse",
                     "characters on pages the font does not list left out of " + m_nameForLog,
                     static_cast<int>(offPage));
        }
        // Tested after the removal above, so a font whose glyphs were all on unlisted pages fails
        // as well.
        if (m_font.m_glyphs.empty()) {
            logDebug("BitmapFont::parse", "no characters in " + m_nameForLog);
            return false;
        }
        return true;
    }

private:
    void setCommon(int lineHeight, int base, int pages)
    {
        m_hasLineHeight = true;
        m_font.m_lineHeight = lineHeight;
        m_font.m_base = base;
        m_pageCount = pages;
    }

    void addGlyph(long long id, const BitmapFont::Glyph& glyph)
    {
        // The id is a long long so that an unsigned 32-bit id from the binary form stays positive:
        // 0xFFFFFFFF arrives as 4294967295 and is dropped as beyond Unicode. A repeated id keeps
        // the last glyph.
        if (id < 0 || id > 0x10FFFF || glyph.width < 0 || glyph.height < 0) return;
        m_font.m_glyphs[static_cast<char32_t>(id)] = glyph;
    }

    void addKerning(long long first, long long second, int amount)
    {
        if (first < 0 || second < 0 || first > 0x10FFFF || second > 0x10FFFF) return;
        m_font.m_kernings[pairKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
            amount;
    }

    void readText(const std::string& text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without '\n' ends at the end of the text; start then becomes size + 1
            // and the loop stops.
            if (end == std::string::npos) end = text.size();
            const Line line = parseLine(text.substr(start, end - start));
            start = end + 1;
            if (line.tag == "info") {
                // The size may be written as a negative number; -32 is stored as 32.
                m_font.m_fontSize = std::abs(line.intOr("size", 0));
            } else if (line.tag == "common") {
                int lineHeight = 0;
                // Without a readable lineHeight the whole line is ignored, which finish reports. A
                // missing base takes the line height, a missing page count 1.
                if (line.getInt("lineHeight", lineHeight))
                    setCommon(lineHeight, line.intOr("base", lineHeight), line.intOr("pages", 1));
            } else if (line.tag == "page") {
                const int id = line.intOr("id", -1);
                if (id >= 0 && id <= BitmapFont::kMaxPages) m_pageFiles[id] = line.text("file");
            } else if (line.tag == "char") {
                int id = -1;
                if (line.getInt("id", id)) addGlyph(id, glyphOf(line));
            } else if (line.tag == "kerning") {
                int first = -1, second = -1, amount = 0;
                // A pair counts only when all three numbers are readable, as a default for either
                // character would kern the wrong pair.
                if (line.getInt("first", first) && line.getInt("second", second) &&
                    line.getInt("amount", amount)) {
                    addKerning(first, second, amount);
                }
            }
        }
    }

    static BitmapFont::Glyph glyphOf(const Line& line)
    {
        // Missing numbers become 0, so a font with a single page may leave out the page of its
        // characters.
        BitmapFont::Glyph glyph;
        glyph.x = line.intOr("x", 0);
        glyph.y = line.intOr("y", 0);
        glyph.width = line.intOr("width", 0);
        glyph.height = line.intOr("height", 0);
        glyph.xOffset = line.intOr("xoffset", 0);
        glyph.yOffset = line.intOr("yoffset", 0);
        glyph.xAdvance = line.intOr("xadvance", 0);
        glyph.page = line.intOr("page", 0);
        return glyph;
    }

    // The attributes of an element as a text line's pairs, so one reader serves both.
    static Line lineOf(const pugi::xml_node& node)
    {
        Line line;
        line.tag = node.name();
        for (const pugi::xml_attribute attribute : node.attributes())
            line.values[attribute.name()] = attribute.value();
        return line;
    }

    bool readXml(const std::string& text)
    {
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
        const pugi::xml_node font = doc.child("font");
        // A document that parses but has no <font> at its top is refused too.
        if (!parsed || !font) {
            logDebug("BitmapFont::parse", "broken XML font " + m_nameForLog,
                     static_cast<int>(parsed.offset));
            return false;
        }
        // A missing element is an empty node in pugixml, so lineOf gives no pairs and the
        // fallbacks apply. In the same way a font without <kernings> simply has none to loop over.
        m_font.m_fontSize = std::abs(lineOf(font.child("info")).intOr("size", 0));
        const Line common = lineOf(font.child("common"));
        int lineHeight = 0;
        if (common.getInt("lineHeight", lineHeight))
            setCommon(lineHeight, common.intOr("base", lineHeight), common.intOr("pages", 1));
        for (const pugi::xml_node page : font.child("pages").children("page")) {
            // A page without an id gets -1 and is skipped by the test below.
            const int id = page.attribute("id").as_int(-1);
            if (id >= 0 && id <= BitmapFont::kMaxPages)
                m_pageFiles[id] = page.attribute("file").as_string();
        }
        for (const pugi::xml_node node : font.child("chars").children("char")) {
            const Line line = lineOf(node);
            int id = -1;
            if (line.getInt("id", id)) addGlyph(id, glyphOf(line));
        }
        for (const pugi::xml_node node : font.child("kernings").children("kerning")) {
            const Line line = lineOf(node);
            int first = -1, second = -1, amount = 0;
            if (line.getInt("first", first) && line.getInt("second", second) &&
                line.getInt("amount", amount)) {
                addKerning(first, second, amount);
            }
        }
        return true;
    }

    bool readBinary(const std::string& data)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        if (bytes[3] != 3) {
            logDebug("BitmapFont::parse",
                     "binary font version not supported (only 3) in " + m_nameForLog, bytes[3]);
            return false;
        }
        size_t at = 4;
        // Each block is a type byte, a four-byte size and then its content. A block of 15 bytes at
        // 4 is followed by the next at 4 + 5 + 15 = 24. Fewer than five bytes left over are
        // ignored.
        while (at + 5 <= data.size()) {
            const uint8_t type = bytes[at];
            const size_t size = u32(bytes + at + 1);
            at += 5;
            // The loop condition keeps `at` within the data, so the subtraction cannot wrap,
            // whereas at + size could where size_t has 32 bits.
            if (size > data.size() - at) {
                logDebug("BitmapFont::parse", "cut-off binary block in " + m_nameForLog, type);
                return false;
            }
            readBlock(type, bytes + at, size);
            at += size;
        }
        return true;
    }

    void readBlock(uint8_t type, const uint8_t* block, size_t size)
    {
        switch (type) {
        case 1: // info: size (signed 16 bits), then flags, padding, spacing and the name
            // The cast to 16 signed bits restores the sign: 0xFFE0 is -32, stored as 32.
            if (size >= 2) m_font.m_fontSize = std::abs(static_cast<int16_t>(u16(block)));
            return;
        case 2: // common: lineHeight, base, scaleW, scaleH, pages, then channel flags
            // A common block that is too short is skipped, and finish then finds no line height.
            // The four bytes between base and pages are not used.
            if (size >= 10) setCommon(u16(block), u16(block + 2), u16(block + 8));
            return;
        case 3: { // pages: names ending with a zero byte, in page order
            int id = 0;
            size_t start = 0;
            for (size_t i = 0; i < size && id <= BitmapFont::kMaxPages; ++i) {
                // Each zero byte closes a name: "a.png", 0, "b.png", 0 gives page 0 from byte 0
                // and page 1 from byte 6. A name without its zero byte is left out.
                if (block[i] != 0) continue;
                m_pageFiles[id++] =
                    std::string(reinterpret_cast<const char*>(block + start), i - start);
                start = i + 1;
            }
            return;
        }
        case 4: // chars: 20 bytes each
            // The bound leaves out an incomplete record at the end.
            for (size_t i = 0; i + 20 <= size; i += 20) {
                const uint8_t* c = block + i;
                BitmapFont::Glyph glyph;
                glyph.x = u16(c + 4);
                glyph.y = u16(c + 6);
                glyph.width = u16(c + 8);
                glyph.height = u16(c + 10);
                // Offsets and advance can be negative and so go through int16_t, while position
                // and size are unsigned.
                glyph.xOffset = static_cast<int16_t>(u16(c + 12));
                glyph.yOffset = static_cast<int16_t>(u16(c + 14));
                glyph.xAdvance = static_cast<int16_t>(u16(c + 16));
                glyph.page = c[18];
                addGlyph(static_cast<long long>(u32(c)), glyph);
            }
            return;
        case 5: // kerning pairs: 10 bytes each
            for (size_t i = 0; i + 10 <= size; i += 10) {
                const uint8_t* k = block + i;
                addKerning(static_cast<long long>(u32(k)), static_cast<long long>(u32(k + 4)),
                           static_cast<int16_t>(u16(k + 8)));
            }
            return;
        default: // a block of a later version: skipped
            return;
        }
    }

    // Lowest byte first: 2C 01 gives 300.
    static uint32_t u16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
    static uint32_t u32(const uint8_t* p)
    {
        // Each byte is widened to unsigned before its shift, since a top byte of 128 or more
        // shifted by 24 would not fit an int. Reading byte by byte also works at addresses that
        // are not aligned.
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }

    BitmapFont& m_font;
    const std::string& m_nameForLog;
    bool m_hasLineHeight = false;
    // Stays 1 when no common data is found; finish never goes below one page.
    int m_pageCount = 1;
    // File names by page id, in whatever order the font lists them; finish puts them in order.
    std::unordered_map<int, std::string> m_pageFiles;
};

bool BitmapFont::parse(const std::string& text, const std::string& folder,
                       const std::string& nameForLog)
{
    // The reader writes straight into this font, so after a false result it may be partly filled;
    // both callers release it then.
    BitmapFontReader reader(*this, nameForLog);
    return reader.read(text) && reader.finish(folder);
}

} // namespace engine
