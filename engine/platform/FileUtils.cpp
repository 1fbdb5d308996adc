/*
 * Locates files by name through an ordered list of folders, reads them whole, and replaces files
 * on disk in one step. A relative name goes through resolve, which asks the name cache first and
 * then probes the folders, while reads, size queries and copies search once more when a cached
 * path has gone. One mutex guards the search settings and the cache, and changing the search
 * folders clears the cache and raises a generation counter under that lock, so a probe still
 * running cannot store an outdated answer. Writes go to a temporary neighbour that is synced and
 * renamed over the target, under a mutex of their own.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/platform/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolderName = "MermaidDressUp";
constexpr const char* kContentRootVariable = "KT_CONTENT_ROOT";
// Appended to the full target path, so the temporary file lies in the same folder and therefore on
// the same file system, which rename needs.
constexpr const char* kTemporarySuffix = ".tmp";

// An empty string stays empty. Turning it into "/" would make "not found" or an empty search path
// mean the root of the file system.
std::string withTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// Works on the text of the path, so the folder need not exist and symbolic links stay unresolved.
// With the working directory "/app", "content/../assets" becomes "/app/assets/".
std::string absoluteFolder(const std::string& folder)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(folder), ec);
    // Without a usable absolute form the folder is kept as given, still with its slash.
    if (ec) return withTrailingSlash(folder);
    return withTrailingSlash(absolute.lexically_normal().string());
}

// stat follows symbolic links, so a link to a file counts as a file. Any failure, a missing
// permission included, reads as "not there".
bool isKind(const std::string& path, bool wantDirectory)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return wantDirectory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

// A variable that is set but empty counts as unset. The returned text belongs to the environment,
// so callers copy it before it can change.
const char* environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

// Reads the whole file: 0, the errno of a failed open, or -1 after a read error. One open,
// one size query and (mostly) one read into a buffer of the file's size.
template <typename Buffer> int readWhole(const std::string& path, Buffer& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A positive result lets readResolved tell a vanished file (ENOENT) from other failures; 0 is
    // reserved for success.
    if (fd < 0) return errno != 0 ? errno : ENOENT;
    struct stat info {};
    // Opening a folder read-only succeeds on Linux, so folders have to be turned away here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Filled apart from the caller's buffer, so out keeps its old content when a read fails.
    Buffer content;
    // The size is a hint: a file that grows meanwhile is read to its end all the same.
    size_t capacity = info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 4096;
    // The extra byte leaves room for the read that reports the end: a file of 100 bytes gets 101,
    // the first read takes 100 and the second returns 0 without growing the buffer. Files that
    // report size 0, as those in /proc do, start with 4096.
    content.resize(capacity);
    size_t used = 0;
    for (;;) {
        // There must be room before each read, because a read of zero bytes returns 0 and would
        // look like the end of the file.
        if (used == content.size()) content.resize(content.size() * 2);
        const ssize_t got = ::read(fd, &content[used], content.size() - used);
        if (got < 0) {
            // A signal interrupted the call before any data arrived, so the same read is tried
            // again.
            if (errno == EINTR) continue;
            ::close(fd);
            return -1;
        }
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    // Cuts off the unused tail, which resize had filled with zeros.
    content.resize(used);
    out = std::move(content);
    return 0;
}

// write may accept fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno is left for the caller to report; a size of 0 succeeds without touching data.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced costs only that.
void syncFolderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    // A bare file name such as "save.plist" has no parent part, so the working directory is synced
    // instead.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// The instance is built on the first call, and the language makes that safe when several threads
// arrive at once.
FileUtils* FileUtils::getInstance()
{
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : m_contentRoot(defaultContentRoot()) {}

// Tries the environment variable, then "content" beside the executable, then "content" in the
// working directory. It touches no members, so the constructor and reset can call it without the
// lock.
std::string FileUtils::defaultContentRoot()
{
    if (const char* root = environmentValue(kContentRootVariable)) return absoluteFolder(root);
    std::error_code ec;
    // On Linux this link names the running program, so the result does not depend on the folder it
    // was started from.
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return absoluteFolder("content");
    return absoluteFolder((executable.parent_path() / "content").string());
}

// Falls back from XDG_DATA_HOME to HOME and then to the temporary folder. With HOME set to
// "/home/u" the result is "/home/u/.local/share/MermaidDressUp/".
std::string FileUtils::defaultWritablePath()
{
    // A relative XDG_DATA_HOME is invalid and ignored.
    const char* dataHome = environmentValue("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return withTrailingSlash(withTrailingSlash(dataHome) + kAppFolderName);
    if (const char* home = environmentValue("HOME"))
        return withTrailingSlash(withTrailingSlash(home) + ".local/share/" + kAppFolderName);
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    return withTrailingSlash((ec ? fs::path("/tmp") : temporary).string() + "/" + kAppFolderName);
}

// The path is made absolute at once, so a later change of the working directory does not move the
// root.
void FileUtils::setContentRoot(const std::string& folder)
{
    const std::string root = absoluteFolder(folder);
    std::lock_guard<std::mutex> lock(m_lock);
    m_contentRoot = root;
    // The counter and the cache change under one lock. A resolve that began earlier sees a
    // different number and does not put its old path back.
    ++m_generation;
    m_fullPathCache.clear();
}

std::string FileUtils::getContentRoot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_contentRoot;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    // The new list is built before the lock is taken, so look-ups on other threads wait for little
    // more than a move.
    std::vector<std::string> normalized;
    normalized.reserve(paths.size());
    for (const std::string& path : paths)
        normalized.push_back(withTrailingSlash(path));
    std::lock_guard<std::mutex> lock(m_lock);
    m_searchPaths = std::move(normalized);
    ++m_generation;
    m_fullPathCache.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_searchPaths;
}

// An entry placed in front wins over all present ones; one placed at the back is still searched
// before the implicit content root. Duplicates are kept and simply probed again.
void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string entry = withTrailingSlash(path);
    if (front)
        m_searchPaths.insert(m_searchPaths.begin(), entry);
    else
        m_searchPaths.push_back(entry);
    ++m_generation;
    m_fullPathCache.clear();
}

// Returns a snapshot that can be walked without the lock. With the root "/app/content/" and the
// entries "zh-cn/" and "/mods/", it gives "/app/content/zh-cn/", "/mods/" and "/app/content/".
std::vector<std::string> FileUtils::searchFolders() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::string> folders;
    folders.reserve(m_searchPaths.size() + 1);
    bool rootSearched = false;
    for (const std::string& entry : m_searchPaths) {
        std::string folder = isAbsolutePath(entry) ? entry : m_contentRoot + entry;
        // An empty entry, or the root written out in full, places the root at that position, and
        // it is not added again at the end. The comparison is by text.
        if (folder == m_contentRoot) rootSearched = true;
        folders.push_back(std::move(folder));
    }
    if (!rootSearched) folders.push_back(m_contentRoot);
    return folders;
}

bool FileUtils::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// Shared look-up behind the public queries; "" means not found. Absolute names bypass the cache
// and are checked on disk each time.
std::string FileUtils::resolve(const std::string& name, EntryKind kind) const
{
    const bool wantDirectory = kind == EntryKind::Directory;
    if (name.empty()) return "";
    if (isAbsolutePath(name)) return isKind(name, wantDirectory) ? name : "";

    // Files are cached by name and a cached path is trusted: a look-up is a hash probe, not
    // a stat. A file removed behind our back is forgotten when a read cannot open it, when
    // isFileExist finds it gone, or on a purge. Folders are few and not cached.
    uint64_t generation = 0;
    if (!wantDirectory) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Taken under the same lock as the cache miss, so it marks the settings this search
        // started from. It must be read before searchFolders, or a change between the two would go
        // unnoticed.
        generation = m_generation;
        const auto found = m_fullPathCache.find(name);
        if (found != m_fullPathCache.end()) return found->second;
    }

    // Probe outside the lock so workers do not queue behind each other's disk reads.
    for (const std::string& folder : searchFolders()) {
        std::string candidate = folder + name;
        if (!isKind(candidate, wantDirectory)) continue;
        if (!wantDirectory) {
            std::lock_guard<std::mutex> lock(m_lock);
            // A search change during the probe makes this answer stale for the cache.
            if (generation == m_generation) m_fullPathCache[name] = candidate;
        }
        // The caller gets this path even when the generation moved on; it is just not remembered.
        return candidate;
    }
    // Misses are not cached. A file created later is found without a purge, but asking for an
    // absent name probes every folder each time.
    return "";
}

// The path is compared because another thread may already have searched again and cached a newer
// location, which should stay. It is const because the cache is mutable.
void FileUtils::forget(const std::string& name, const std::string& fullPath) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_fullPathCache.find(name);
    if (found != m_fullPathCache.end() && found->second == fullPath) m_fullPathCache.erase(found);
}

// Reads by name and retries at most once. If "a.png" was cached in "zh-cn/" and deleted there, the
// open gives ENOENT, the entry is dropped, and the second search can find the copy in the content
// root.
template <typename Buffer>
bool FileUtils::readResolved(const std::string& name, Buffer& out, const char* operation) const
{
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    int failure = readWhole(path, out);
    // An absolute name has no cache entry and no other folder to try, so searching again would
    // give the same path.
    if (failure == ENOENT && !isAbsolutePath(name)) {
        // The cached file is gone: forget it and search again (another folder may hold it).
        forget(name, path);
        path = fullPathForFilename(name);
        if (path.empty()) return false;
        failure = readWhole(path, out);
    }
    if (failure == 0) return true;
    // A negative result carries no errno, so this message cannot name a cause.
    if (failure < 0) {
        logDebug(operation, "read error in " + path);
    } else {
        logDebug(operation, "cannot open " + path + ": " + std::strerror(failure));
    }
    return false;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    return resolve(name, EntryKind::File);
}

// The slash is added after the look-up, and a missing folder still comes back as "".
std::string FileUtils::fullPathForDirectory(const std::string& name) const
{
    return withTrailingSlash(resolve(name, EntryKind::Directory));
}

bool FileUtils::isFileExist(const std::string& name) const
{
    // The one question answered by the disk itself: a cached path is checked again.
    const std::string path = resolve(name, EntryKind::File);
    if (path.empty()) return false;
    // resolve has just checked an absolute name on disk, so the extra stat is for relative names,
    // whose path may have come from the cache.
    if (isAbsolutePath(name) || isKind(path, false)) return true;
    forget(name, path);
    // With the stale entry gone this is a real search, and it may find the name in a later folder.
    return !resolve(name, EntryKind::File).empty();
}

bool FileUtils::isDirectoryExist(const std::string& name) const
{
    return !resolve(name, EntryKind::Directory).empty();
}

bool FileUtils::readText(const std::string& name, std::string& out) const
{
    return readResolved(name, out, "FileUtils::readText");
}

bool FileUtils::readData(const std::string& name, std::vector<unsigned char>& out) const
{
    return readResolved(name, out, "FileUtils::readData");
}

// A missing file and an empty one both give ""; readText tells them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const
{
    std::string text;
    if (!readText(name, text)) return "";
    return text;
}

// As with the text version, an empty result does not show whether the file was missing; readData
// does.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const
{
    std::vector<unsigned char> data;
    if (!readData(name, data)) return {};
    return data;
}

// Asks the file system without opening the file. A relative name whose cached file has vanished
// gets one more search.
int64_t FileUtils::getFileSize(const std::string& name) const
{
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return -1;
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path), ec);
    if (!ec) return static_cast<int64_t>(size);
    // The file is still there, or the name was absolute, so the failure has another cause and a
    // new search would not help.
    if (isAbsolutePath(name) || isKind(path, false)) return -1;
    forget(name, path); // gone since it was found: search again
    const std::string again = fullPathForFilename(name);
    if (again.empty()) return -1;
    const auto sizeAgain = fs::file_size(fs::path(again), ec);
    return ec ? -1 : static_cast<int64_t>(sizeAgain);
}

// The three ways to fail each log their own message, and all return an empty map. An empty
// dictionary in a good file gives the same result without a log line.
ValueMap FileUtils::getValueMapFromFile(const std::string& name) const
{
    std::string text;
    if (!readText(name, text)) {
        logDebug("FileUtils::getValueMapFromFile", "missing file " + name);
        return {};
    }
    Value root;
    std::string error;
    if (!PropertyList::parse(text.data(), text.size(), root, error)) {
        logDebug("FileUtils::getValueMapFromFile", "broken property list " + name + ": " + error);
        return {};
    }
    // The type is checked before asValueMap is called, since a valid property list may have an
    // array or a plain value at the top.
    if (root.getType() != Value::Type::Map) {
        logDebug("FileUtils::getValueMapFromFile", "no dictionary at the top of " + name);
        return {};
    }
    return root.asValueMap();
}

// The array counterpart of getValueMapFromFile: a dictionary at the top counts as a failure here.
ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const
{
    std::string text;
    if (!readText(name, text)) {
        logDebug("FileUtils::getValueVectorFromFile", "missing file " + name);
        return {};
    }
    Value root;
    std::string error;
    if (!PropertyList::parse(text.data(), text.size(), root, error)) {
        logDebug("FileUtils::getValueVectorFromFile",
                 "broken property list " + name + ": " + error);
        return {};
    }
    if (root.getType() != Value::Type::Vector) {
        logDebug("FileUtils::getValueVectorFromFile", "no array at the top of " + name);
        return {};
    }
    return root.asValueVector();
}

// For bytes already in memory, so the messages have no file name to give. Null data or a size of 0
// is reported by the parser as an empty document.
ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const
{
    Value root;
    std::string error;
    if (!PropertyList::parse(data, size, root, error)) {
        logDebug("FileUtils::getValueMapFromData", "broken property list: " + error);
        return {};
    }
    if (root.getType() != Value::Type::Map) {
        logDebug("FileUtils::getValueMapFromData", "no dictionary at the top");
        return {};
    }
    return root.asValueMap();
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const
{
    return writeAtomically(text.data(), text.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data,
                                const std::string& path) const
{
    // An empty vector may hand over a null pointer; with size 0 writeAll does not read it, and an
    // empty file results.
    return writeAtomically(reinterpret_cast<const char*>(data.data()), data.size(), path);
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) const
{
    const std::string text = PropertyList::serialize(Value(map));
    return writeAtomically(text.data(), text.size(), path);
}

// For "save.plist" the bytes go to "save.plist.tmp", which is synced, closed and renamed over the
// target. The parent folder must exist already. Each failure before the rename removes the
// temporary file, if one was created, and leaves the target alone.
bool FileUtils::writeAtomically(const char* data, size_t size, const std::string& path) const
{
    if (path.empty() || path.back() == '/') {
        logDebug("FileUtils::writeToFile", "not a file path: " + path);
        return false;
    }
    // Two writers of the same path would share one temporary file, so writes are done one after
    // another.
    std::lock_guard<std::mutex> lock(m_writeLock);
    const std::string temporary = path + kTemporarySuffix;
    // O_TRUNC discards what an interrupted earlier write may have left under this name. The mode
    // 0644 is still narrowed by the process umask.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logDebug("FileUtils::writeToFile",
                 "cannot create " + temporary + ": " + std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name pointing at incomplete content.
    bool written = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Saved now, because close and unlink below may overwrite errno.
    int failure = written ? 0 : errno;
    // close can report a late write error, so it counts as a failure too, but it does not replace
    // an earlier cause.
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        logDebug("FileUtils::writeToFile",
                 "cannot write " + temporary + ": " + std::strerror(failure));
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        logDebug("FileUtils::writeToFile",
                 "cannot replace " + path + ": " + std::strerror(renameErrno));
        return false;
    }
    // Comes after the rename, since it is the changed folder entry that has to be stored.
    syncFolderOf(path);
    return true;
}

// The lock covers just the override. The default is worked out from the environment on each call,
// so a later change of HOME shows up.
std::string FileUtils::getWritablePath() const
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_writablePathOverride.empty()) return m_writablePathOverride;
    }
    return defaultWritablePath();
}

void FileUtils::setWritablePath(const std::string& folder)
{
    const std::string path = folder.empty() ? std::string() : absoluteFolder(folder);
    std::lock_guard<std::mutex> lock(m_lock);
    m_writablePathOverride = path;
}

// For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one from the leading slash and
// folders that exist are skipped. Folders made before a failure are left in place.
bool FileUtils::createDirectory(const std::string& path) const
{
    if (path.empty()) return false;
    // Walk the path one component at a time so each new folder gets mode 0755 exactly as
    // asked, whatever the defaults of the filesystem library.
    std::string prefix;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        prefix = path.substr(0, slash);
        start = slash + 1;
        if (prefix.empty() || isKind(prefix, true)) continue;
        // EEXIST is accepted because something else may have created the folder since the check.
        // If it is not a folder, a later mkdir or the final test fails.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            logDebug("FileUtils::createDirectory",
                     "cannot create " + prefix + ": " + std::strerror(errno));
            return false;
        }
    }
    if (!isKind(path, true)) {
        logDebug("FileUtils::createDirectory", "not a folder: " + path);
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path) const
{
    // The check follows links, so a link to a folder is refused as well. A link to a file is
    // removed itself, not the file it points to.
    if (path.empty() || isKind(path, true)) return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The cache is keyed by the name asked for, not by path, and several names may lead to
        // this file, so all entries are dropped.
        m_fullPathCache.clear();
    }
    return removed;
}

bool FileUtils::copyFile(const std::string& from, const std::string& to) const
{
    std::string source = fullPathForFilename(from);
    // The path may come from the cache, so it is checked before copying; the copy could not tell a
    // vanished source from a failing target.
    if (!source.empty() && !isAbsolutePath(from) && !isKind(source, false)) {
        forget(from, source); // gone since it was found: search again
        source = fullPathForFilename(from);
    }
    if (source.empty()) {
        logDebug("FileUtils::copyFile", "missing file " + from);
        return false;
    }
    std::error_code ec;
    fs::copy_file(fs::path(source), fs::path(to), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        logDebug("FileUtils::copyFile",
                 "cannot copy " + source + " to " + to + ": " + ec.message());
        return false;
    }
    return true;
}

std::vector<std::string> FileUtils::listFiles(const std::string& folder,
                                              const std::string& suffix) const
{
    std::vector<std::string> names;
    // Lists the first folder that matches and does not merge folders of the same name from other
    // search paths.
    const std::string resolved = resolve(folder, EntryKind::Directory);
    if (resolved.empty()) return names;
    std::error_code ec;
    // The error-code forms are used because the plain constructor and ++ throw when a folder
    // cannot be read.
    for (fs::directory_iterator it(fs::path(resolved), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from ec, so one entry whose kind cannot be read does not end the listing;
        // such an entry is treated as a file.
        std::error_code kindEc;
        if (it->is_directory(kindEc)) continue;
        // The length test comes first because the subtraction would wrap for short names. For
        // "a.plist" and ".plist" it compares from position 7 - 6 = 1.
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        names.push_back(name);
    }
    // Names collected before the error are still returned.
    if (ec) logDebug("FileUtils::listFiles", "cannot list " + resolved + ": " + ec.message());
    return names;
}

void FileUtils::purgeCachedEntries()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Raised although the folders stay the same, so that searches still running do not refill the
    // cache and holders of an older number notice the purge.
    ++m_generation;
    m_fullPathCache.clear();
}

void FileUtils::reset()
{
    const std::string root = defaultContentRoot();
    std::lock_guard<std::mutex> lock(m_lock);
    m_contentRoot = root;
    m_searchPaths.clear();
    m_writablePathOverride.clear();
    // Counted on rather than set back to 0, because a repeated number could make old answers look
    // current.
    ++m_generation;
    m_fullPathCache.clear();
}

} // namespace engine
