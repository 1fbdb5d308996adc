#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class KTSkeletonData;

// Parsed skeleton data by skeleton file name, shared by every node made from the same file.
// The cache holds one reference to each entry.
//
// Threads: addSkeletonData and getSkeletonData may be called from loading threads as well as
// the main thread. Looking a file up and inserting its data is one step under the cache's
// lock: while one thread parses a file, another thread asking for the same file waits for
// that result instead of parsing it again, so each file is parsed once. Parsing itself runs
// outside the lock, so different files parse at once. The pointers handed out are for the
// main thread (retain them there); a loading thread only learns whether the data is ready.
// The removals release data and belong to the main thread.
class KTSkeletonDataCache {
public:
    // Main thread, once the pair is in the cache (or failed to parse: look it up).
    using AsyncCallback = std::function<void(const std::string& jsonFile,
                                             const std::string& atlasFile, void* userData)>;

    static KTSkeletonDataCache* getInstance();

    // The entry of that file; null when there is none.
    [[nodiscard]] KTSkeletonData* getSkeletonData(const std::string& jsonFile) const;
    // The entry of that file, parsed from the two files when there is none yet. Null, with
    // one diagnostic line, when they cannot be read.
    KTSkeletonData* addSkeletonData(const std::string& jsonFile, const std::string& atlasFile);
    // The same on the layout preloader: the atlas's page pictures are loaded into the
    // texture cache, then a worker parses the pair into this cache, then `callback` (may be
    // empty) runs. Raises the preloader's start and complete notifications with userData.
    void addSkeletonDataAsync(const std::string& jsonFile, const std::string& atlasFile,
                              void* userData, const AsyncCallback& callback);
    void removeSkeletonData(const std::string& jsonFile);
    // Drops every entry only the cache still references.
    void removeUnusedSkeletonData();
    void removeAllSkeletonData();

    [[nodiscard]] size_t getEntryCount() const;
    // How many skeleton files this cache has parsed since the program started.
    [[nodiscard]] size_t getParseCount() const;

    KTSkeletonDataCache(const KTSkeletonDataCache&) = delete;
    KTSkeletonDataCache& operator=(const KTSkeletonDataCache&) = delete;

private:
    KTSkeletonDataCache() = default;
    ~KTSkeletonDataCache() = default; // never destroyed: see getInstance

    mutable std::mutex m_lock;            // guards every member below
    std::condition_variable m_parsed;     // a parse in progress finished
    std::unordered_map<std::string, KTSkeletonData*> m_entries; // one reference each
    std::set<std::string> m_parsing;      // files some thread is parsing now
    size_t m_parseCount = 0;
};
