/*
 * Turns atlas text into pages and regions, then indexes the regions by name. createFromFile loads
 * the text and derives the page directory, createFromText creates the atlas, and parse lends the
 * atlas's two vectors to a parser that walks the lines with a three-state machine. The first
 * failure stops the walk; its message, carrying the line number, passes back up through the error
 * strings, and the partly filled atlas is destroyed. After a successful parse, the remaining
 * methods look regions up or pass texture work on to the pages.
 */
#include "skeleton/Atlas.h"

#include "skeleton/TextFile.h"

#include <charconv>
#include <cmath>

namespace skeleton {

namespace {

// Returns a view into the caller's text, so the result lives only as long as that text. Carriage
// returns are stripped too, which lets CRLF files read like those with plain newlines. For
// all-blank input the second loop stops at `begin` and the view is empty.
std::string_view trim(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size() && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r'))
        ++begin;
    size_t end = s.size();
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r'))
        --end;
    return s.substr(begin, end - begin);
}

// Succeeds only when the whole token is one finite number: "12.5" passes, while "12px" stops short
// of the end and "inf" fails the last test.
bool parseFloat(std::string_view token, float& out)
{
    token = trim(token);
    // std::from_chars accepts a leading minus but no plus, so a plus is dropped first.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    return ec == std::errc() && end == token.data() + token.size() && std::isfinite(out);
}

// "key: a, b, c" split into the trimmed key and its comma-separated values.
struct Field {
    // Both members view the line being read, so a Field must not outlive the atlas text.
    std::string_view key;
    std::vector<std::string_view> values;
};

// Splits at the first colon; later colons stay inside the values. On success there is at least one
// value: "xy: 2, 4" gives "2" and "4", and "size:" gives one empty value. Empty pieces between
// commas are kept, so the count checks of the callers see them.
bool splitField(std::string_view line, Field& field)
{
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    field.key = trim(line.substr(0, colon));
    field.values.clear();
    std::string_view rest = line.substr(colon + 1);
    for (;;) {
        size_t comma = rest.find(',');
        // Without a further comma the length is npos, which takes all that remains.
        field.values.push_back(trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return true;
}

// The match is exact and case-sensitive; `out` stays untouched when no name fits, so callers must
// test the result before using it.
bool parseFormat(std::string_view s, AtlasFormat& out)
{
    struct Name {
        const char* text;
        AtlasFormat value;
    };
    static constexpr Name kNames[] = {
        {"Alpha", AtlasFormat::Alpha},
        {"Intensity", AtlasFormat::Intensity},
        {"LuminanceAlpha", AtlasFormat::LuminanceAlpha},
        {"RGB565", AtlasFormat::RGB565},
        {"RGBA4444", AtlasFormat::RGBA4444},
        {"RGB888", AtlasFormat::RGB888},
        {"RGBA8888", AtlasFormat::RGBA8888},
    };
    for (const Name& n : kNames) {
        if (s == n.text) {
            out = n.value;
            return true;
        }
    }
    return false;
}

bool parseFilter(std::string_view s, AtlasFilter& out)
{
    struct Name {
        const char* text;
        AtlasFilter value;
    };
    static constexpr Name kNames[] = {
        {"Nearest", AtlasFilter::Nearest},
        {"Linear", AtlasFilter::Linear},
        {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear},
    };
    for (const Name& n : kNames) {
        if (s == n.text) {
            out = n.value;
            return true;
        }
    }
    return false;
}

// Lets the page header reject fields that belong to a region. "size" is not listed because a page
// has one as well.
bool isRegionOnlyKey(std::string_view key)
{
    return key == "rotate" || key == "xy" || key == "orig" || key == "offset" || key == "index" ||
           key == "split" || key == "pad";
}

// Reads the atlas line by line. A blank line ends a page's regions; the next text line is a
// page name. Within a page, a line with a colon is a field (of the page until the first
// region name, then of the latest region) and a line without one names a new region.
class AtlasParser {
public:
    AtlasParser(std::string_view text, const std::string& directory)
        : m_text(text), m_directory(directory)
    {}

    // Appends to both vectors while reading, so after a failure they may hold a partial result
    // that the caller has to discard.
    bool run(std::vector<std::shared_ptr<AtlasPage>>& pages,
             std::vector<std::shared_ptr<AtlasRegion>>& regions, std::string& error)
    {
        size_t pos = 0;
        // `pos` may equal the text size: text ending in a newline then yields one last empty line,
        // which closes the open region, and the missing newline ends the loop.
        while (pos <= m_text.size()) {
            size_t newline = m_text.find('\n', pos);
            std::string_view raw = m_text.substr(
                pos, newline == std::string_view::npos ? std::string_view::npos : newline - pos);
            ++m_lineNumber;
            if (!readLine(raw, pages, regions)) break;
            if (newline == std::string_view::npos) break;
            pos = newline + 1;
        }
        // Text that ends without a newline still has its last region open, so it is checked here.
        // Otherwise the call finds nothing to do.
        if (m_error.empty()) finishRegion();
        if (m_error.empty() && pages.empty()) m_error = "atlas has no page";
        if (!m_error.empty()) {
            error = m_error;
            return false;
        }
        return true;
    }

private:
    enum class State { ExpectPage, PageHeader, Region };

    bool fail(const std::string& message)
    {
        m_error = "line " + std::to_string(m_lineNumber) + ": " + message;
        return false;
    }

    bool readLine(std::string_view raw, std::vector<std::shared_ptr<AtlasPage>>& pages,
                  std::vector<std::shared_ptr<AtlasRegion>>& regions)
    {
        std::string_view line = trim(raw);
        if (line.empty()) {
            // Blank lines may repeat or come before the first page, since finishRegion accepts
            // having no open region.
            if (!finishRegion()) return false;
            m_state = State::ExpectPage;
            return true;
        }
        Field field;
        const bool isField = splitField(line, field);
        switch (m_state) {
        case State::ExpectPage:
            // Any colon makes a line a field, so neither a page name nor a region name can contain
            // one.
            if (isField)
                return fail("expected a page name, found field \"" + std::string(line) + "\"");
            startPage(line, pages);
            return true;
        case State::PageHeader:
            if (!isField) return startRegion(line, regions);
            return readPageField(field);
        case State::Region:
            // The old region must be finished first: startRegion replaces m_region and clears the
            // flags that the check reads.
            if (!isField) return finishRegion() && startRegion(line, regions);
            return readRegionField(field);
        }
        return fail("unknown reader state");
    }

    void startPage(std::string_view name, std::vector<std::shared_ptr<AtlasPage>>& pages)
    {
        std::string pageName(name);
        // Directory "ui" and name "hero.png" give "ui/hero.png"; an empty directory leaves the
        // name alone, with no leading slash.
        std::string path = m_directory.empty() ? pageName : m_directory + "/" + pageName;
        m_page = std::make_shared<AtlasPage>(pageName, path);
        pages.push_back(m_page);
        m_state = State::PageHeader;
    }

    // `out` needs room for `count` floats. They are written in order, so a bad later value leaves
    // the earlier ones already stored.
    bool numbers(const Field& field, size_t count, float* out)
    {
        if (field.values.size() != count) {
            return fail("\"" + std::string(field.key) + "\" needs " + std::to_string(count) +
                        " values");
        }
        for (size_t i = 0; i < count; ++i) {
            if (!parseFloat(field.values[i], out[i])) {
                return fail("\"" + std::string(field.key) + "\" has a bad number \"" +
                            std::string(field.values[i]) + "\"");
            }
        }
        return true;
    }

    // Reads through floats, so "3.0" passes as 3 while "3.5" is refused. The local array limits
    // `count` to 4; the callers use 1 or 4.
    bool integers(const Field& field, size_t count, int* out)
    {
        float values[4] = {};
        if (count > 4 || !numbers(field, count, values)) return false;
        for (size_t i = 0; i < count; ++i) {
            // The magnitude limit keeps the cast below within the range of a 32-bit int, as
            // converting a float that does not fit is undefined behaviour.
            if (values[i] != std::floor(values[i]) || std::fabs(values[i]) > 1.0e9f) {
                return fail("\"" + std::string(field.key) + "\" needs whole numbers");
            }
            out[i] = static_cast<int>(values[i]);
        }
        return true;
    }

    bool readPageField(const Field& field)
    {
        if (field.key == "size") {
            float size[2];
            if (!numbers(field, 2, size)) return false;
            // Zero is accepted, but AtlasPage::hasSize needs both sides positive, so "size: 0, 0"
            // acts like a missing line and the texture supplies the size later.
            if (size[0] < 0.0f || size[1] < 0.0f) return fail("negative page size");
            m_page->setSize(size[0], size[1]);
            return true;
        }
        if (field.key == "format") {
            AtlasFormat format;
            if (field.values.size() != 1 || !parseFormat(field.values[0], format)) {
                return fail("unknown page format");
            }
            m_page->setFormat(format);
            return true;
        }
        if (field.key == "filter") {
            AtlasFilter minFilter;
            AtlasFilter magFilter;
            const size_t n = field.values.size();
            // With one value, the first and the last are the same, so "filter: Linear" sets both
            // filters; "filter: Nearest, Linear" sets Nearest for min and Linear for mag. The
            // count is tested first, which keeps `n - 1` a valid index.
            if ((n != 1 && n != 2) || !parseFilter(field.values[0], minFilter) ||
                !parseFilter(field.values[n - 1], magFilter)) {
                return fail("unknown page filter");
            }
            m_page->setFilters(minFilter, magFilter);
            return true;
        }
        if (field.key == "repeat") {
            if (field.values.size() != 1) return fail("\"repeat\" needs 1 value");
            std::string_view r = field.values[0];
            if (r != "none" && r != "x" && r != "y" && r != "xy") return fail("unknown repeat");
            const bool x = r == "x" || r == "xy";
            const bool y = r == "y" || r == "xy";
            // "repeat: x" repeats along u and clamps v; "none" clamps both.
            m_page->setWraps(x ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge,
                             y ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge);
            return true;
        }
        // A known region field here means its name line is absent, so it is an error instead of
        // being skipped like an unknown key.
        if (isRegionOnlyKey(field.key)) {
            return fail("region field \"" + std::string(field.key) + "\" before a region name");
        }
        return true; // fields of later format versions ("pma", ...) do not change the reading
    }

    // The region joins the list before its fields are read; m_region shares the same object, so
    // later fields reach the listed one. The result is true in every case and only serves the
    // return chains in readLine.
    bool startRegion(std::string_view name, std::vector<std::shared_ptr<AtlasRegion>>& regions)
    {
        m_region = std::make_shared<AtlasRegion>(std::string(name), m_page);
        regions.push_back(m_region);
        m_hasXY = false;
        m_hasSize = false;
        m_hasOrig = false;
        m_state = State::Region;
        return true;
    }

    // Fields may come in any order, and a repeated one overwrites the earlier value. Only "xy" and
    // "size" are required, which finishRegion checks through the flags set here.
    bool readRegionField(const Field& field)
    {
        AtlasRegion& region = *m_region;
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int n[4] = {0, 0, 0, 0};
        if (field.key == "rotate") {
            if (field.values.size() != 1) return fail("\"rotate\" needs 1 value");
            std::string_view r = field.values[0];
            if (r == "true") {
                region.setDegrees(90);
            } else if (r == "false") {
                region.setDegrees(0);
            } else {
                // Numeric form: 0 and 90 are the only angles allowed, because
                // AtlasRegion::isRotated and the UV computation know just upright and 90 degrees.
                if (!integers(field, 1, n)) return false;
                if (n[0] != 0 && n[0] != 90) return fail("unsupported region rotation");
                region.setDegrees(n[0]);
            }
            return true;
        }
        if (field.key == "xy") {
            if (!numbers(field, 2, v)) return false;
            region.setPosition(v[0], v[1]);
            m_hasXY = true;
            return true;
        }
        if (field.key == "size") {
            if (!numbers(field, 2, v)) return false;
            // Only the size is checked for sign; "orig" and "offset" below may be negative for
            // flipped pictures.
            if (v[0] < 0.0f || v[1] < 0.0f) return fail("negative region size");
            region.setSize(v[0], v[1]);
            m_hasSize = true;
            return true;
        }
        if (field.key == "orig") {
            if (!numbers(field, 2, v)) return false;
            region.setOriginalSize(v[0], v[1]);
            m_hasOrig = true;
            return true;
        }
        if (field.key == "offset") {
            if (!numbers(field, 2, v)) return false;
            region.setOffset(v[0], v[1]);
            return true;
        }
        if (field.key == "index") {
            if (!integers(field, 1, n)) return false;
            region.setIndex(n[0]);
            return true;
        }
        if (field.key == "split" || field.key == "pad") {
            if (!integers(field, 4, n)) return false;
            std::array<int, 4> values{n[0], n[1], n[2], n[3]};
            if (field.key == "split") {
                region.setSplits(values);
            } else {
                region.setPads(values);
            }
            return true;
        }
        return true; // fields of later format versions are skipped
    }

    // Checks the region just read and fills what its text left out.
    bool finishRegion()
    {
        if (!m_region) return true;
        // Taking the region out of m_region keeps it from being checked twice. The object itself
        // lives on in the regions list.
        std::shared_ptr<AtlasRegion> region = std::move(m_region);
        m_region.reset();
        if (!m_hasXY || !m_hasSize) {
            return fail("region \"" + region->getName() + "\" lacks \"xy\" or \"size\"");
        }
        // A region of 30 x 20 without "orig" gets an original size of 30 x 20, and its offset
        // stays 0, as for an untrimmed picture.
        if (!m_hasOrig) region->setOriginalSize(region->getWidth(), region->getHeight());
        return true;
    }

    std::string_view m_text;
    // A reference, not a copy: the directory and the viewed text must outlive the parser.
    // Atlas::parse meets this by keeping the parser on its stack for one call.
    const std::string& m_directory;
    State m_state = State::ExpectPage;
    // The latest page, handed to each new region; it stays set after a blank line until the next
    // page name replaces it.
    std::shared_ptr<AtlasPage> m_page;
    std::shared_ptr<AtlasRegion> m_region; // the region being read
    // These three flags describe m_region only and are cleared by startRegion.
    bool m_hasXY = false;
    bool m_hasSize = false;
    bool m_hasOrig = false;
    int m_lineNumber = 0;
    // Empty means no failure so far; run decides its result by this.
    std::string m_error;
};

} // namespace

std::unique_ptr<Atlas> Atlas::createFromText(std::string_view text, const std::string& directory,
                                             std::string* error)
{
    // Uses plain `new` because the constructor is private and std::make_unique could not call it.
    std::unique_ptr<Atlas> atlas(new Atlas());
    std::string message;
    if (!atlas->parse(text, directory, message)) {
        if (error) *error = message;
        return nullptr;
    }
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, std::string* error)
{
    std::string text;
    if (!readTextFile(path, text)) {
        if (error) *error = "cannot read atlas file " + path;
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    // "ui/hero.atlas" gives "ui", and a bare "hero.atlas" gives an empty directory.
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string message;
    std::unique_ptr<Atlas> atlas = createFromText(text, directory, &message);
    if (!atlas && error) *error = path + ": " + message;
    return atlas;
}

bool Atlas::parse(std::string_view text, const std::string& directory, std::string& error)
{
    AtlasParser parser(text, directory);
    if (!parser.run(m_pages, m_regions, error)) return false;
    // emplace leaves an existing key alone, so with duplicate names the first region is the one
    // found; later ones are reachable only through getRegions. The stored indices rely on
    // m_regions not being reordered afterwards.
    for (size_t i = 0; i < m_regions.size(); ++i)
        m_regionByName.emplace(m_regions[i]->getName(), i);
    return true;
}

std::shared_ptr<AtlasRegion> Atlas::findRegion(const std::string& name) const
{
    auto found = m_regionByName.find(name);
    if (found == m_regionByName.end()) return nullptr;
    return m_regions[found->second];
}

// Pages already bound keep their texture; the new resolver takes effect for them only after
// unbindTexture.
void Atlas::setTextureResolver(const TextureResolver& resolver)
{
    for (const std::shared_ptr<AtlasPage>& page : m_pages)
        page->setTextureResolver(resolver);
}

bool Atlas::bindTextures()
{
    bool all = true;
    for (const std::shared_ptr<AtlasPage>& page : m_pages) {
        // The loop goes on after a miss, so each page gets its attempt.
        if (!page->getTexture()) all = false;
    }
    return all;
}

} // namespace skeleton
