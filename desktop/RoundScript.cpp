/*
 * Turns round text into commands and commands back into text, with one keyword table serving both
 * directions. parse hands each line to parseLine, which cuts the comment, splits the words, checks
 * the keyword and the word count, then reads the arguments by kind. A line with words on it ends
 * up either in m_commands or in m_problems, not in both. Edge distances are kept as written when
 * reading and formatting; resolve turns them into design units once the visible area is known.
 */
#include "desktop/RoundScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

struct Keyword {
    const char* word;
    RoundScript::Kind kind;
};

// Searched by word in parseLine and by kind in keyword(). A new kind needs a row here as well as
// its cases in argumentCount, parseLine and format; without the row it cannot be read, and it is
// written as "?".
constexpr Keyword kKeywords[] = {
    {"wait", RoundScript::Kind::Wait},   {"waitscene", RoundScript::Kind::WaitScene},
    {"tap", RoundScript::Kind::Tap},     {"drag", RoundScript::Kind::Drag},
    {"down", RoundScript::Kind::Down},   {"move", RoundScript::Kind::Move},
    {"up", RoundScript::Kind::Up},       {"back", RoundScript::Kind::Back},
    {"menu", RoundScript::Kind::Menu},   {"answer", RoundScript::Kind::Answer},
    {"shot", RoundScript::Kind::Shot},   {"page", RoundScript::Kind::Page},
    {"within", RoundScript::Kind::Within},
};

constexpr int kLastPage = 99;

// The number of words that follow the keyword.
size_t argumentCount(RoundScript::Kind kind)
{
    // There is no default case, so a compiler can warn when a new kind has not been counted here.
    switch (kind) {
    case RoundScript::Kind::Wait:
    case RoundScript::Kind::WaitScene:
    case RoundScript::Kind::Answer:
    case RoundScript::Kind::Shot:
    case RoundScript::Kind::Page: return 1;
    case RoundScript::Kind::Tap:
    case RoundScript::Kind::Down:
    case RoundScript::Kind::Move:
    case RoundScript::Kind::Up: return 2;
    case RoundScript::Kind::Drag: return 5;
    case RoundScript::Kind::Back:
    case RoundScript::Kind::Menu: return 0;
    case RoundScript::Kind::Within: return 1; // or none
    }
    return 0;
}

std::vector<std::string> splitWords(const std::string& line)
{
    // Any run of whitespace separates words, so indentation, tabs and the '\r' of a Windows line
    // ending leave no trace in them.
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// A whole word as a finite number; "1e3" and "-2.5" pass, "1x", "nan" and "inf" do not.
bool readNumber(const std::string& word, float& out)
{
    double value = 0.0;
    const char* end = word.data() + word.size();
    // from_chars ignores the locale and may stop before the end: in "1x" it reads 1 and stops at
    // the x, so the comparison with `end` is what refuses the word. A leading '+' is not accepted
    // either.
    const auto [stop, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || stop != end || !std::isfinite(value)) return false;
    if (std::fabs(value) > 1e7) return false;   // far beyond any screen or round length
    // Written only on success; a refused word leaves `out` as it was.
    out = static_cast<float>(value);
    return true;
}

// A coordinate: a number, or an edge letter and a number (L or R for x, B or T for y).
bool readCoordinate(const std::string& word, bool isX, float& out, RoundScript::Edge& edge)
{
    using Edge = RoundScript::Edge;
    // For x, "R60" gives Right and 60. A letter of the other axis, such as "T5" for x, leaves the
    // edge at Design, so the whole word goes to readNumber and is refused there.
    edge = Edge::Design;
    if (!word.empty()) {
        const char first = word[0];
        if (isX && first == 'L') edge = Edge::Left;
        if (isX && first == 'R') edge = Edge::Right;
        if (!isX && first == 'B') edge = Edge::Bottom;
        if (!isX && first == 'T') edge = Edge::Top;
    }
    if (edge == Edge::Design) return readNumber(word, out);
    // A lone "L" leaves an empty word, which readNumber refuses. A sign may follow the letter:
    // "L-5" is a point 5 units outside the left edge.
    return readNumber(word.substr(1), out);
}

// The letters must match those readCoordinate accepts, or formatted lines would not read back.
const char* edgePrefix(RoundScript::Edge edge)
{
    switch (edge) {
    case RoundScript::Edge::Left: return "L";
    case RoundScript::Edge::Right: return "R";
    case RoundScript::Edge::Bottom: return "B";
    case RoundScript::Edge::Top: return "T";
    case RoundScript::Edge::Design: return "";
    }
    return "";
}

std::string numberText(float value)
{
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f becomes "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace

// ---------------------------------------------------------------------------------------
RoundScript RoundScript::parse(const std::string& text)
{
    RoundScript script;
    std::istringstream stream(text);
    std::string line;
    // Counts blank and comment lines too, so a reported number matches the line in the text.
    int number = 0;
    while (std::getline(stream, line)) script.parseLine(line, ++number);
    return script;
}

bool RoundScript::loadFile(const std::string& path, RoundScript& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    // Replaces the whole script, earlier commands and problems included. When the file does not
    // open, `out` is left untouched.
    out = parse(text.str());
    return true;
}

void RoundScript::parseLine(const std::string& rawLine, int number)
{
    // Without a '#', find returns npos and substr keeps the whole line. The cut comes before the
    // split, so no argument can contain a '#'.
    const std::string line = rawLine.substr(0, rawLine.find('#'));
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return;

    const Keyword* keywordFound = nullptr;
    for (const Keyword& k : kKeywords) {
        if (words[0] == k.word) keywordFound = &k;
    }
    if (!keywordFound) {
        m_problems.push_back({number, "unknown command '" + words[0] + "'"});
        return;
    }
    const Kind kind = keywordFound->kind;
    const size_t wanted = argumentCount(kind);
    const bool bareWithin = kind == Kind::Within && words.size() == 1;
    // The argument reads below rely on this check: it guarantees that words[1] exists where it is
    // used and that at most five numbers go into `values`. Only a bare "within" passes with fewer
    // words than wanted.
    if (words.size() - 1 != wanted && !bareWithin) {
        m_problems.push_back({number, words[0] + " takes " + std::to_string(wanted) + " argument" +
                                          (wanted == 1 ? "" : "s") + ", got " +
                                          std::to_string(words.size() - 1)});
        return;
    }

    Command command;
    command.kind = kind;
    command.line = number;
    // Each use is followed by a return, so a line yields one problem at most and no half-filled
    // command.
    auto refuse = [&](const std::string& message) { m_problems.push_back({number, message}); };

    switch (kind) {
    case Kind::Answer:
        if (words[1] != "Y" && words[1] != "N" && words[1] != "y" && words[1] != "n") {
            refuse("answer takes Y or N, not '" + words[1] + "'");
            return;
        }
        command.yes = words[1] == "Y" || words[1] == "y";
        break;
    case Kind::Shot:
        if (!isValidShotName(words[1])) {
            refuse("shot name '" + words[1] + "' is not a plain file name ([A-Za-z0-9._-], no leading '.')");
            return;
        }
        command.name = words[1];
        break;
    case Kind::Page: {
        float value = 0.0f;
        // Whole values pass in any notation: "1e1" is page 10, while "2.5" and "0" are refused.
        // The cast to int below therefore loses nothing.
        if (!readNumber(words[1], value) || value != std::floor(value) || value < 1.0f ||
            value > static_cast<float>(kLastPage)) {
            refuse("page takes a page number from 1 to " + std::to_string(kLastPage) + ", not '" +
                   words[1] + "'");
            return;
        }
        command.page = static_cast<int>(value);
        break;
    }
    case Kind::Within:
        // The name stays empty for a bare "within", which is how the command says that design
        // units apply again.
        if (!bareWithin) command.name = words[1];
        break;
    case Kind::Back:
    case Kind::Menu: break;
    case Kind::Wait:
    case Kind::WaitScene:
    case Kind::Tap:
    case Kind::Drag:
    case Kind::Down:
    case Kind::Move:
    case Kind::Up: {
        // Word i fills slot i - 1, with x at odd i and y at even i. "drag 10 20 R5 40 0.5" gives
        // values 10, 20, 5, 40, 0.5 and edges[2] = Right; the fifth word is past the coordinates,
        // so it is read as a plain number. Slots without a word stay 0 and Design, which leaves a
        // tap with `to` at (0, 0) and no seconds.
        float values[5] = {};
        Edge edges[4] = {};
        const bool isPoint = kind != Kind::Wait && kind != Kind::WaitScene;
        for (size_t i = 1; i < words.size(); ++i) {
            const bool coordinate = isPoint && i <= 4;
            const bool ok = coordinate
                                ? readCoordinate(words[i], i % 2 == 1, values[i - 1], edges[i - 1])
                                : readNumber(words[i], values[i - 1]);
            if (!ok) {
                refuse(words[0] + ": '" + words[i] + "' is not a usable number");
                return;
            }
        }
        command.fromX = edges[0];
        command.fromY = edges[1];
        command.toX = edges[2];
        command.toY = edges[3];
        if (kind == Kind::Wait || kind == Kind::WaitScene) {
            command.seconds = values[0];
        } else {
            command.from = engine::Vec2(values[0], values[1]);
            command.to = engine::Vec2(values[2], values[3]);
            command.seconds = values[4];
        }
        if ((kind == Kind::Wait || kind == Kind::WaitScene || kind == Kind::Drag) && command.seconds < 0.0f) {
            refuse(words[0] + ": a time cannot be negative");
            return;
        }
        break;
    }
    }
    m_commands.push_back(command);
}

// ---------------------------------------------------------------------------------------
std::string RoundScript::format(const Command& command)
{
    std::string text = keyword(command.kind);
    auto coordinates = [](const engine::Vec2& p, Edge x, Edge y) {
        return " " + std::string(edgePrefix(x)) + numberText(p.x) + " " + edgePrefix(y) + numberText(p.y);
    };
    const std::string from = coordinates(command.from, command.fromX, command.fromY);
    switch (command.kind) {
    case Kind::Wait:
    case Kind::WaitScene: return text + " " + numberText(command.seconds);
    case Kind::Tap:
    case Kind::Down:
    case Kind::Move:
    case Kind::Up: return text + from;
    case Kind::Drag:
        return text + from + coordinates(command.to, command.toX, command.toY) + " " +
               numberText(command.seconds);
    case Kind::Back:
    case Kind::Menu: return text;
    case Kind::Answer: return text + (command.yes ? " Y" : " N");
    case Kind::Shot: return text + " " + command.name;
    case Kind::Page: return text + " " + std::to_string(command.page);
    case Kind::Within: return command.name.empty() ? text : text + " " + command.name;
    }
    return text;
}

engine::Vec2 RoundScript::resolve(const engine::Vec2& value, Edge x, Edge y, const engine::Rect& visible)
{
    // Each axis is resolved by itself, and a Design coordinate passes through unchanged. Right and
    // Top count inwards, hence the subtraction: with a visible x range of -50 to 818, R60 gives
    // 758 and L60 gives 10.
    engine::Vec2 point = value;
    if (x == Edge::Left) point.x = visible.getMinX() + value.x;
    if (x == Edge::Right) point.x = visible.getMaxX() - value.x;
    if (y == Edge::Bottom) point.y = visible.getMinY() + value.y;
    if (y == Edge::Top) point.y = visible.getMaxY() - value.y;
    return point;
}

const char* RoundScript::keyword(Kind kind)
{
    for (const Keyword& k : kKeywords) {
        if (k.kind == kind) return k.word;
    }
    return "?";
}

bool RoundScript::isValidShotName(const std::string& name)
{
    // Refusing a leading dot rules out "." and "..", and since '/' is not among the characters
    // allowed below, a name cannot point into another folder.
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (const char c : name) {
        // Explicit ranges keep the answer independent of the locale, unlike isalnum.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}
