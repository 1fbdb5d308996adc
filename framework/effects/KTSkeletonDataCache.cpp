#include "framework/effects/KTSkeletonDataCache.h"

#include <new>

#include "framework/effects/KTSkeletonData.h"
#include "framework/layout/KTLayerJsonPreload.h"

KTSkeletonDataCache* KTSkeletonDataCache::getInstance()
{
    // Made once, thread-safely, on whichever thread asks first. Never destroyed: the data
    // may hold page textures, which must not be released after the engine has gone.
    static KTSkeletonDataCache* s_instance = new (std::nothrow) KTSkeletonDataCache();
    return s_instance;
}

KTSkeletonData* KTSkeletonDataCache::getSkeletonData(const std::string& jsonFile) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_entries.find(jsonFile);
    return it == m_entries.end() ? nullptr : it->second;
}

KTSkeletonData* KTSkeletonDataCache::addSkeletonData(const std::string& jsonFile,
                                                     const std::string& atlasFile)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Another thread parsing the same file: wait for its result.
        m_parsed.wait(lock, [&] { return m_parsing.count(jsonFile) == 0; });
        auto it = m_entries.find(jsonFile);
        if (it != m_entries.end()) return it->second;
        m_parsing.insert(jsonFile);
        ++m_parseCount;
    }

    // Outside the lock: other files parse meanwhile. The new object is not autoreleased
    // (this may be a loading thread); its one reference becomes the cache's.
    KTSkeletonData* data = KTSkeletonData::createUnshared(jsonFile, atlasFile);

    std::lock_guard<std::mutex> lock(m_lock);
    m_parsing.erase(jsonFile);
    if (data) {
        // Nobody else inserted this file meanwhile: waiting threads are held above.
        m_entries[jsonFile] = data;
    }
    m_parsed.notify_all();
    return data;
}

void KTSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonFile,
                                               const std::string& atlasFile, void* userData,
                                               const AsyncCallback& callback)
{
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    if (!preload) return;
    PreloadCallback done;
    if (callback) {
        done = [callback, jsonFile, atlasFile](const std::string&, void* data) {
            callback(jsonFile, atlasFile, data);
        };
    }
    preload->asyncPreloadSpine(jsonFile, atlasFile, userData, done);
}

void KTSkeletonDataCache::removeSkeletonData(const std::string& jsonFile)
{
    KTSkeletonData* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_entries.find(jsonFile);
        if (it == m_entries.end()) return;
        dropped = it->second;
        m_entries.erase(it);
    }
    dropped->release();
}

void KTSkeletonDataCache::removeUnusedSkeletonData()
{
    std::vector<KTSkeletonData*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second->getReferenceCount() == 1) {
                dropped.push_back(it->second);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (KTSkeletonData* data : dropped) data->release();
}

void KTSkeletonDataCache::removeAllSkeletonData()
{
    std::unordered_map<std::string, KTSkeletonData*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        dropped.swap(m_entries);
    }
    for (auto& entry : dropped) entry.second->release();
}

size_t KTSkeletonDataCache::getEntryCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.size();
}

size_t KTSkeletonDataCache::getParseCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_parseCount;
}
