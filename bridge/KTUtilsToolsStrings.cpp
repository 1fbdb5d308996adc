// The string, number, angle and rectangle tools of KTUtils.
#include "bridge/KTUtils.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/Clock.h"

namespace {

// Rounded values of 180 / pi and pi / 180.
constexpr float kRadianToDegree = 57.29578f;
constexpr float kDegreeToRadian = 0.017453292f;
constexpr float kPi = 3.14159265358979f;

} // namespace

// ---------------------------------------------------------------------------------------
std::string KTUtils::formatString(const char* format, ...)
{
    if (!format) return "";
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and the
    // writing pass on the original.
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    // A negative length reports a formatting error; like a length of zero it leaves the result
    // empty.
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The buffer holds length + 1 bytes: the string's own terminator slot counts.
        std::vsnprintf(&text[0], static_cast<size_t>(length) + 1, format, arguments);
    }
    va_end(arguments);
    return text;
}

// Changes the first occurrence only and tells whether there was one, which is what drives the loop
// in replaceAll. An empty search text is refused because find would match it at once every time.
bool KTUtils::replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return false;
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

int KTUtils::replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return 0;
    int count = 0;
    // A replacement holding the searched text would be found again for ever: one pass,
    // going on after each inserted text.
    if (to.find(from) != std::string::npos) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            // Steps over the inserted text: "a" to "aa" turns "aba" into "aabaa" with a count of
            // 2.
            at += to.size();
            ++count;
        }
        return count;
    }
    // Otherwise from the start each time, so that a replacement that forms a new
    // occurrence with its neighbours is replaced too.
    while (replace(text, from, to)) ++count;
    return count;
}

// Works on a copy and leaves the caller's text alone; a null text counts as empty.
std::string KTUtils::replaceAll(const char* text, const std::string& from, const std::string& to)
{
    std::string result = text ? text : "";
    replaceAll(result, from, to);
    return result;
}

bool KTUtils::startWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool KTUtils::endWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap
    // round to a huge offset.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool KTUtils::equals(const std::string& a, const std::string& b)
{
    return a == b;
}

// Each character of delimiters separates on its own. With "," the text ",a,,b," gives "", "a" and
// "b". Pieces are appended to whatever out already holds, and an empty text adds nothing.
void KTUtils::split(const std::string& text, const std::string& delimiters,
                    std::vector<std::string>& out)
{
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find_first_of(delimiters, begin);
        if (end == std::string::npos) {
            out.push_back(text.substr(begin));
            return;
        }
        // Empty only for a delimiter at the very start: later runs are skipped below.
        out.push_back(text.substr(begin, end - begin));
        begin = text.find_first_not_of(delimiters, end);
        if (begin == std::string::npos) return;
    }
}

void KTUtils::parseIntString(const std::string& text, std::vector<int>& out)
{
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        // Empty fields are skipped, but a field without digits still adds a 0: "3,,x,-7" gives 3,
        // 0, -7.
        if (end > begin) {
            const long long value = std::strtoll(text.substr(begin, end - begin).c_str(), nullptr, 10);
            out.push_back(static_cast<int>(value));
        }
        begin = end + 1;
    }
}

void KTUtils::randomize()
{
    // Seeds the generator shared by the whole process, so other users of std::rand are affected
    // too.
    std::srand(static_cast<unsigned>(millisecond()));
}

int KTUtils::randomInt(int n)
{
    // Also keeps the remainder below from dividing by zero. Otherwise the result lies in 0..n-1.
    if (n <= 0) return 0;
    return std::rand() % n;
}

// ---------------------------------------------------------------------------------------
float KTUtils::radianToDegree(float radians)
{
    return radians * kRadianToDegree;
}

float KTUtils::degreeToRadian(float degrees)
{
    return degrees * kDegreeToRadian;
}

// Angle of the line through the points, above -pi/2 and up to pi/2. Swapping a and b gives the
// same value, so the direction is lost; twoPointRadianNormal restores it.
float KTUtils::twoPointRadian(const engine::Vec2& a, const engine::Vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // Tested before dx, so equal points give 0 rather than pi/2.
    if (dy == 0.0f) return 0.0f;
    if (dx == 0.0f) return kPi / 2.0f;
    return std::atan(dy / dx);
}

// Direction from b to a, from 0 up to a full turn, made by moving the slope angle into the right
// quadrant. With b at the origin, a = (-1, 1) turns -pi/4 into 3pi/4, and a = (1, -1) turns it
// into 7pi/4. Equal points give pi.
float KTUtils::twoPointRadianNormal(const engine::Vec2& a, const engine::Vec2& b)
{
    const float r = twoPointRadian(a, b);
    if (a.x > b.x) return a.y <= b.y && r < 0.0f ? r + 2.0f * kPi : r;
    return a.y <= b.y || r < 0.0f ? r + kPi : r;
}

float KTUtils::twoPointDegreeNormal(const engine::Vec2& a, const engine::Vec2& b)
{
    return radianToDegree(twoPointRadianNormal(a, b));
}

// Unsigned gap between two angles, the short way round: 350 and 10 give 20 in either order. The
// angles are not wrapped first, so they must lie within one turn of each other.
float KTUtils::subDegree(float a, float b)
{
    const float d = a - b;
    if (d < -180.0f) return d + 360.0f;
    if (d < 0.0f) return -d;
    if (d > 180.0f) return 360.0f - d;
    return d;
}

// Scales about the centre: (0, 0, 100, 50) with f = 2 becomes (-50, -25, 200, 100).
engine::Rect KTUtils::zoomRect(const engine::Rect& rect, float f)
{
    const float width = rect.size.width * f;
    const float height = rect.size.height * f;
    return engine::Rect(rect.getMidX() - width / 2.0f, rect.getMidY() - height / 2.0f, width, height);
}
