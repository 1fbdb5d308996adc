// The file-name and file tools of KTUtils, the local-time texts and the curve-path reader.
#include "bridge/KTUtils.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTCurvePath.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

// Names of a file list are cut here; widths beyond it would only pad past that length.
constexpr size_t kMaxListNameLength = 99;
constexpr int kMaxNumberWidth = 99;
// Folders below this prefix are the program's own; others are listed by the Java side.
constexpr const char* kPrivateStoragePrefix = "/data/data/";

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// n zero-padded to `width` digits.
std::string paddedNumber(int n, int width)
{
    // Width is a minimum and counts the sign: 7 at width 3 gives "007", -7 gives "-07", and 1234
    // stays "1234".
    return KTUtils::formatString("%0*d", std::min(width, kMaxNumberWidth), n);
}

// Where the file name starts: after the last "/", or 0.
size_t fileNameStart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The last "." of the file name, or npos when the name has no extension.
size_t extensionDot(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: in "a.b/pic" the dot is at 1 and the name starts at
    // 4, so the result is npos.
    if (dot == std::string::npos || dot < fileNameStart(path)) return std::string::npos;
    return dot;
}

std::string localTimeText(const char* format)
{
    const auto seconds = static_cast<std::time_t>(KTUtils::millisecond() / 1000);
    std::tm local{};
    // localtime_r fills the local struct instead of the buffer shared by localtime. A failed
    // conversion gives "".
    if (!localtime_r(&seconds, &local)) return "";
    char text[32] = {};
    // strftime returns 0 when the text does not fit, which would give ""; the longest format used
    // here needs 14 characters.
    const size_t length = std::strftime(text, sizeof(text), format, &local);
    return std::string(text, length);
}

} // namespace

// ---------------------------------------------------------------------------------------
std::string KTUtils::stringAddInt(const char* prefix, int n, int width)
{
    // Null counts as an empty prefix, since building a std::string from a null pointer is
    // undefined.
    return (prefix ? std::string(prefix) : std::string()) + paddedNumber(n, width);
}

std::string KTUtils::stringAddInt(const std::string& prefix, int n, int width)
{
    return prefix + paddedNumber(n, width);
}

std::string KTUtils::createFileName(const char* prefix, int n, int width, const char* suffix)
{
    // Only a null suffix means ".png"; an empty one leaves the name without extension. "img", 5
    // and width 2 give "img05.png".
    return stringAddInt(prefix, n, width) + (suffix ? suffix : ".png");
}

std::string KTUtils::createFileNameSuffix(const char* prefix, int a, int b, int width)
{
    // Both numbers share one width: "img", 1, 2 at width 2 gives "img01-02.png".
    return stringAddInt(prefix, a, width) + "-" + paddedNumber(b, width) + ".png";
}

std::vector<std::string> KTUtils::createFileList(const char* prefix, int count, int first,
                                                 int width)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = createFileName(prefix, first + i, width, ".png");
        // The cut takes the end of the whole name, extension included.
        if (name.size() > kMaxListNameLength) name.resize(kMaxListNameLength);
        names.push_back(std::move(name));
    }
    return names;
}

// Takes names off the front of the list; no file on disk is touched. A negative count removes
// nothing and one beyond the size empties the list, which keeps the erase within bounds.
void KTUtils::deleteFileList(std::vector<std::string>& list, int count)
{
    const size_t removed = std::min(list.size(), static_cast<size_t>(std::max(count, 0)));
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(removed));
}

std::string KTUtils::getFilePath(const std::string& path)
{
    // The slash stays with the folder, so this and getFileName together give the path back:
    // "a/b.png" splits into "a/" and "b.png".
    return path.substr(0, fileNameStart(path));
}

std::string KTUtils::getFileName(const std::string& path)
{
    return path.substr(fileNameStart(path));
}

int KTUtils::getFileNameNo(const std::string& path)
{
    // A slash and an extension are both required: "map/12.png" gives 12 but "12.png" gives -1. A
    // name that does not start with a number, as in "map/a.png", gives 0.
    if (path.rfind('/') == std::string::npos) return -1;
    const size_t dot = extensionDot(path);
    if (dot == std::string::npos) return -1;
    const size_t start = fileNameStart(path);
    const long long value = std::strtoll(path.substr(start, dot - start).c_str(), nullptr, 10);
    // Out-of-range numbers stop at the int limits instead of wrapping: "map/99999999999.png" gives
    // 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string KTUtils::removeFileSuffix(const std::string& path, const std::string& suffix)
{
    const size_t dot = extensionDot(path);
    // The length test keeps the subtraction below from wrapping round to a huge search position.
    if (dot == std::string::npos || suffix.empty() || dot < suffix.size()) return path;
    // The last occurrence that ends before the extension and lies in the file name.
    const size_t at = path.rfind(suffix, dot - suffix.size());
    if (at == std::string::npos || at < fileNameStart(path)) return path;
    // Drops everything from the suffix to the extension: "ui/btn_sel_2.png" with "_" becomes
    // "ui/btn_sel.png".
    return path.substr(0, at) + path.substr(dot);
}

std::string KTUtils::addFileSuffix(const std::string& path, const std::string& separator,
                                   const std::string& name)
{
    if (path.empty()) return path;
    // An earlier suffix is replaced, not added to: "ui/btn_1.png" with "_" and "2" becomes
    // "ui/btn_2.png". Without an extension nothing is removed, so "btn_1" becomes "btn_1_2".
    std::string result = removeFileSuffix(path, separator);
    const size_t dot = extensionDot(result);
    result.insert(dot == std::string::npos ? result.size() : dot, separator + name);
    return result;
}

std::string KTUtils::addFileSuffix(const std::string& path, const std::string& separator, int n)
{
    return addFileSuffix(path, separator, std::to_string(n));
}

bool KTUtils::fileExists(const std::string& path)
{
    return engine::FileUtils::getInstance()->isFileExist(path);
}

std::string KTUtils::getWritableFolderPath(const char* name)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string folder = files->getWritablePath();
    const std::string sub = trimmed(name ? name : "");
    if (sub.empty()) return folder;
    folder += sub;
    if (!endWith(folder, "/")) folder += "/";
    // A failure is only logged and the path is returned all the same, so callers notice it when
    // they use the folder.
    if (!files->createDirectory(folder)) {
        engine::logDebug("KTUtils::getWritableFolderPath", "cannot create " + folder);
    }
    return folder;
}

std::string KTUtils::getCachesFolderPath(const char* name)
{
    // Shares the writable folder: the same name leads to the same place in both methods.
    return getWritableFolderPath(name);
}

bool KTUtils::deleteFile(const std::string& path)
{
    return engine::FileUtils::getInstance()->removeFile(path);
}

bool KTUtils::copyFile(const std::string& from, const std::string& to)
{
    return engine::FileUtils::getInstance()->copyFile(from, to);
}

void KTUtils::getFolderFiles(const std::string& folder, std::vector<std::string>& out,
                             const char* suffix, int order)
{
    const std::string ending = suffix ? suffix : "";
    std::vector<std::string> names;
    if (!startWith(folder, kPrivateStoragePrefix)) {
        // Java gets the folder and the ending joined by "|" and answers with names separated the
        // same way.
        const std::string query = folder + "|" + ending;
        split(callaction_retstr(JavaAction::kFolderFiles, query.c_str()), "|", names);
    } else {
        names = engine::FileUtils::getInstance()->listFiles(folder, ending);
    }
    // Entries already in the list keep their places; only those added by this call are ordered.
    const size_t firstNew = out.size();
    for (const std::string& name : names) {
        // An empty piece from the split would otherwise become an entry naming the folder itself.
        if (!name.empty()) out.push_back(folder + "/" + name);
    }
    // Taken after the appending, because growth of the vector would make an earlier iterator
    // invalid.
    const auto begin = out.begin() + static_cast<std::ptrdiff_t>(firstNew);
    // Sorting compares characters, not numbers, so "a10" comes before "a2". Order 2 only turns the
    // listing round without sorting it, and other values leave it as it came.
    if (order == 1) std::sort(begin, out.end());
    if (order == 2) std::reverse(begin, out.end());
}

std::string KTUtils::getSystemYMDHMS()
{
    // Fixed-width fields from year to second, so these texts sort by local time.
    return localTimeText("%Y%m%d%H%M%S");
}

std::string KTUtils::getSystemYMD()
{
    return localTimeText("%Y%m%d");
}

// ---------------------------------------------------------------------------------------
std::vector<std::vector<engine::FiniteTimeAction*>>
KTUtils::readBezierActionPlist(const char* file, float time, bool closed)
{
    // Every movement lasts the whole time, whatever the length of its curve.
    return KTCurvePath::readActions(file ? file : "", closed, [time](int) { return time; },
                                    "KTUtils::readBezierActionPlist");
}
