/*
 * Turns the text of a picture list into PictureSpec entries and writes an entry back as one line.
 * parse() counts lines and drops blanks and comments; parseLine() cuts off the label, tries each
 * word after the path as a size, a shape and a colour, and adds one entry for each path the first
 * word expands to. The size, shape and colour helpers leave their outputs alone on failure, so
 * they can be tried in turn on the same spec.
 */
#include "content/generator/PictureList.h"

#include <charconv>
#include <sstream>

#include "content/generator/ContentReferences.h"

namespace {

// The painter's canvas has the same limit; raising only this one would accept entries that paint()
// then refuses.
constexpr int kMaxSide = 4096;

// These words are both what describe() writes and what parseShape() accepts, so renaming one
// changes the list format as well.
const char* shapeName(PictureSpec::Shape shape)
{
    switch (shape) {
    case PictureSpec::Shape::Box: return "box";
    case PictureSpec::Shape::Solid: return "solid";
    case PictureSpec::Shape::Disc: return "disc";
    case PictureSpec::Shape::Soft: return "soft";
    case PictureSpec::Shape::Frame: return "frame";
    case PictureSpec::Shape::Clear: return "clear";
    }
    return "box";
}

bool parseShape(const std::string& word, PictureSpec::Shape& shape)
{
    using Shape = PictureSpec::Shape;
    for (Shape candidate : {Shape::Box, Shape::Solid, Shape::Disc, Shape::Soft, Shape::Frame,
                            Shape::Clear}) {
        if (word == shapeName(candidate)) {
            shape = candidate;
            return true;
        }
    }
    return false;
}

// The whole text must be a number. "12a" returns false but has already stored 12, so callers must
// ignore the value on failure.
bool parseInt(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "128x64" gives 128 and 64. The shape word "box" also holds an 'x', but "bo" is no number, so it
// falls through to parseShape().
bool parseSize(const std::string& word, int& width, int& height)
{
    const size_t x = word.find('x');
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    if (!parseInt(word.substr(0, x), w) || !parseInt(word.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    width = w;
    height = h;
    return true;
}

bool parseColour(const std::string& word, uint32_t& colour)
{
    if (word.size() != 7 || word[0] != '#') return false;
    unsigned value = 0;
    // Parsing stops without an error at the first non-hex character, so "#12G456" is only caught
    // by comparing the end pointer.
    const auto [end, error] = std::from_chars(word.data() + 1, word.data() + 7, value, 16);
    if (error != std::errc() || end != word.data() + 7) return false;
    colour = value;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
std::string PictureSpec::describe() const
{
    std::ostringstream text;
    // The path is not part of the text. The label comes last because it may hold spaces.
    text << "picture " << width << "x" << height << " " << shapeName(shape) << " ";
    if (hasColour) {
        text << "#" << std::hex << colour << std::dec;
    } else {
        text << "auto";
    }
    text << " label=" << label;
    return text.str();
}

// ---------------------------------------------------------------------------------------------
PictureSpec PictureList::defaultFor(const std::string& path)
{
    PictureSpec spec;
    spec.path = path;
    return spec;
}

// ---------------------------------------------------------------------------------------------
void PictureList::parse(const std::string& text, const std::string& fileName,
                        std::vector<PictureSpec>& out, std::vector<std::string>& errors)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline leaves the '\r' of a CRLF ending, which would otherwise become part of the
        // label.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string error;
        if (!parseLine(line.substr(first), out, error)) {
            errors.push_back(fileName + ":" + std::to_string(number) + ": " + error);
        }
    }
}

// ---------------------------------------------------------------------------------------------
bool PictureList::parseLine(const std::string& line, std::vector<PictureSpec>& out,
                            std::string& error)
{
    // The label runs to the end of the line, so it is cut off before splitting into words.
    std::string words = line;
    std::string label;
    bool hasLabel = false;
    // The first match wins, and the 7 below is the length of " label=".
    const size_t labelAt = line.find(" label=");
    if (labelAt != std::string::npos) {
        label = line.substr(labelAt + 7);
        words = line.substr(0, labelAt);
        hasLabel = true;
    }
    std::istringstream stream(words);
    std::string pattern;
    stream >> pattern;
    PictureSpec spec;
    std::string word;
    while (stream >> word) {
        // When a line gives two sizes, shapes or colours, the last one stands.
        if (parseSize(word, spec.width, spec.height)) continue;
        if (parseShape(word, spec.shape)) continue;
        if (parseColour(word, spec.colour)) {
            spec.hasColour = true;
            continue;
        }
        error = "unknown word " + word;
        return false;
    }
    const size_t dot = pattern.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : pattern.substr(dot);
    if (extension != ".png" && extension != ".jpg") {
        error = "not a .png or .jpg path: " + pattern;
        return false;
    }
    // Entries are added only after every check has passed, so a bad line adds none.
    for (const std::string& path : ContentReferences::expandRanges(pattern)) {
        PictureSpec picture = spec;
        picture.path = path;
        if (hasLabel) {
            // An empty label would make the painter write the file's name, so a deliberately empty
            // one is stored as a space.
            picture.label = label.empty() ? std::string(" ") : label;
        }
        out.push_back(picture);
    }
    return true;
}
