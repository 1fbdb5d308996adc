#pragma once

#include "engine/base/Value.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Finds and reads the program's files, and writes the user's own.
//
// Relative names resolve through the search paths, in order, against the content root; the
// first folder holding the name wins, and the content root itself is searched last unless a
// search path already names it. So with "zh-cn/" first, "a.png" is "zh-cn/a.png" when that
// exists and the root's "a.png" otherwise. Absolute names are used as they are.
//
// Threads: resolving, existence tests and whole-file reads may run on worker threads while
// the main thread uses the instance; everything else belongs to the main thread. Paths the
// caller writes to (createDirectory, removeFile, the copy's target, write…) are used as given.
class FileUtils {
public:
    static FileUtils* getInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // The folder relative names are searched in. Default: $KT_CONTENT_ROOT, or the folder
    // "content" beside the executable. A relative folder is taken from the working directory.
    void setContentRoot(const std::string& folder);
    [[nodiscard]] std::string getContentRoot() const; // absolute, ends with "/"

    // Each entry is a folder relative to the content root, or absolute. A trailing "/" is
    // added where missing. Changing the list forgets every resolved path.
    void setSearchPaths(const std::vector<std::string>& paths);
    [[nodiscard]] std::vector<std::string> getSearchPaths() const; // as set, with the "/"
    void addSearchPath(const std::string& path, bool front = false);

    // The full path of the file, or "" when no search folder holds it (quietly: absence is
    // an answer). An absolute name comes back unchanged when the file exists. A relative
    // name found once is answered from memory without asking the disk again; a read that
    // finds the file gone, isFileExist, removeFile and purgeCachedEntries forget it.
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    // Changes whenever answers given before may no longer hold: the search folders or the
    // content root changed, or the cache was purged. Any thread.
    [[nodiscard]] uint64_t getLookupGeneration() const { return m_generation.load(); }
    // The same for a folder.
    [[nodiscard]] std::string fullPathForDirectory(const std::string& name) const;
    // Always asks the disk (one stat for a name found before).
    [[nodiscard]] bool isFileExist(const std::string& name) const;
    [[nodiscard]] bool isDirectoryExist(const std::string& name) const;
    [[nodiscard]] static bool isAbsolutePath(const std::string& path);

    // Whole-file reads. A missing file gives false (or an empty result) without a log line;
    // a file that exists but cannot be read logs one.
    [[nodiscard]] bool readText(const std::string& name, std::string& out) const;
    [[nodiscard]] bool readData(const std::string& name, std::vector<unsigned char>& out) const;
    [[nodiscard]] std::string getStringFromFile(const std::string& name) const;
    [[nodiscard]] std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    // Size in bytes, -1 when the file is missing.
    [[nodiscard]] int64_t getFileSize(const std::string& name) const;

    // XML property lists. A missing or broken file, or a root of the other kind, gives an
    // empty container and one log line naming the file.
    [[nodiscard]] ValueMap getValueMapFromFile(const std::string& name) const;
    [[nodiscard]] ValueVector getValueVectorFromFile(const std::string& name) const;
    [[nodiscard]] ValueMap getValueMapFromData(const char* data, size_t size) const;

    // Whole-file writes, atomic: a temporary file beside the target is written, flushed to
    // disk and renamed over the target, so the target is always either the old or the new
    // content. False (with one log line) when any step fails; the target is then untouched.
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path) const;

    // The user's data folder, absolute and ending with "/": $XDG_DATA_HOME/<app>/ or
    // ~/.local/share/<app>/. It is not created here.
    [[nodiscard]] std::string getWritablePath() const;
    void setWritablePath(const std::string& folder); // "" returns to the default

    // Creates each missing folder on the path (mode 0755); true when the folder exists after.
    bool createDirectory(const std::string& path) const;
    // Removes a file (not a folder); false when there was none.
    bool removeFile(const std::string& path) const;
    // Byte copy; `from` resolves like any name, `to` is replaced when it exists.
    bool copyFile(const std::string& from, const std::string& to) const;
    // Names (not paths) of the files in the folder that end with `suffix` ("" keeps all), in
    // the order the folder lists them; names starting with "." and folders are skipped.
    [[nodiscard]] std::vector<std::string> listFiles(const std::string& folder,
                                                     const std::string& suffix) const;

    // Forgets the resolved paths (after files were added or removed behind our back).
    void purgeCachedEntries();
    // Tests: the default content root and writable folder, no search paths, no cache.
    void reset();

private:
    FileUtils();

    enum class EntryKind { File, Directory };
    std::string resolve(const std::string& name, EntryKind kind) const;
    // Drops the cached path of `name` when it is still `fullPath`.
    void forget(const std::string& name, const std::string& fullPath) const;
    // A whole-file read by name; a cached path whose file is gone is forgotten and the name
    // searched again.
    template <typename Buffer>
    bool readResolved(const std::string& name, Buffer& out, const char* operation) const;
    std::vector<std::string> searchFolders() const; // absolute, in search order; locks
    bool writeAtomically(const char* data, size_t size, const std::string& path) const;
    static std::string defaultContentRoot();
    static std::string defaultWritablePath();

    mutable std::mutex m_lock;              // guards every member below
    std::string m_contentRoot;              // absolute, ends with "/"
    std::vector<std::string> m_searchPaths; // as set, each non-empty one ending with "/"
    std::string m_writablePathOverride;     // "" when the default applies
    std::atomic<uint64_t> m_generation{0};  // bumped whenever the search changes or on a purge
    mutable std::unordered_map<std::string, std::string> m_fullPathCache; // name -> full path
    mutable std::mutex m_writeLock; // one atomic write at a time
};

} // namespace engine
