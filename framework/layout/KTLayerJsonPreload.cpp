#include "framework/layout/KTLayerJsonPreload.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJson1x.h"
#include "framework/layout/KTLayerJson2x.h"

namespace {

constexpr const char* kOperation = "KTLayerJsonPreload";
constexpr const char* kCheckKey = "KTLayerJsonPreload::onCheckPreloadTimer";
constexpr const char* kBatchDoneKey = "KTLayerJsonPreload::onAsyncLoadImageAllCompleted";
constexpr const char* kAwaitKey = "KTLayerJsonPreload::onCheckAwaitedPictures";

engine::Scheduler* scheduler()
{
    return engine::Director::getInstance()->getScheduler();
}

uint64_t currentFrame()
{
    return engine::Director::getInstance()->getFrameCount();
}

std::mutex s_decodeGateLock;
std::function<void(const std::string&)> s_decodeGate; // guarded by s_decodeGateLock

void passDecodeGate(const std::string& fullPath)
{
    std::function<void(const std::string&)> gate;
    {
        std::lock_guard<std::mutex> lock(s_decodeGateLock);
        gate = s_decodeGate;
    }
    if (gate) gate(fullPath);
}

void dispatchNotification(const char* name, void* userData)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

} // namespace

// ------------------------------------------------------------------------------------------
PreloadJsonResourceInfo::~PreloadJsonResourceInfo()
{
    // The request lives as long as its list, because the callback, the user data and the set of
    // queued layouts are read from it after parsing.
    delete request;
}

void PreloadJsonResourceInfo::addImage(const std::string& path)
{
    if (path.empty() || !lookedUp.insert(path).second) return;
    // Absence is an answer here: the layout names a picture the build does not ship.
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (!fullPath.empty()) images.insert(fullPath);
}

void PreloadJsonResourceInfo::addSkeleton(const std::string& jsonFile, const std::string& atlasFile)
{
    if (jsonFile.empty() || atlasFile.empty()) return;
    skeletons.emplace(jsonFile, atlasFile);
}

// ------------------------------------------------------------------------------------------
KTLayerJsonPreload* KTLayerJsonPreload::getInstance()
{
    // Function-local: made once even when a worker of another subsystem asks first.
    static KTLayerJsonPreload* s_instance = new (std::nothrow) KTLayerJsonPreload();
    return s_instance;
}

KTLayerJsonPreload::KTLayerJsonPreload()
{
    setWorkerCount(kDefaultWorkerCount);
}

void KTLayerJsonPreload::setWorkerCount(int count)
{
    const int wanted = count < 0 ? 0 : (count > kMaxWorkerCount ? kMaxWorkerCount : count);
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_workerCount = wanted;
        startWorkersLocked();
    }
    // Extra workers wake to end; new ones find the queue as it is.
    m_requestReady.notify_all();
}

int KTLayerJsonPreload::getWorkerCount() const
{
    // Read every frame by the check: no lock, the answer may be a moment old.
    const int live = m_liveWorkers.load();
    const int wanted = m_workerCount.load();
    return live < wanted ? live : wanted;
}

bool KTLayerJsonPreload::waitForExtraWorkersToEnd(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_requestLock);
    // An ending worker says so on m_workersIdle.
    return m_workersIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_liveWorkers <= m_workerCount; });
}

void KTLayerJsonPreload::startWorkersLocked()
{
    // The workers are never joined: the preloader lives as long as the process, and an idle
    // worker only sleeps on the condition variable.
    while (m_liveWorkers < m_workerCount) {
        try {
            std::thread([this] { parseJsonThreadRun(); }).detach();
            ++m_liveWorkers;
        } catch (const std::system_error& error) {
            engine::logDebug(kOperation, std::string("cannot start a worker: ") + error.what());
            m_workerCount = m_liveWorkers.load();
            if (m_workerCount == 0) {
                engine::logDebug(kOperation,
                                 "no worker thread; layouts are parsed on the main thread");
            }
            return;
        }
    }
}

void KTLayerJsonPreload::asyncPreload(const std::string& file, void* userData,
                                      const PreloadCallback& callback)
{
    dispatchNotification(kStartNotification, userData);
    auto* request = new (std::nothrow) PreloadInfo();
    if (!request) {
        engine::logDebug(kOperation, "out of memory for " + file);
        return;
    }
    request->fileName = file;
    request->userData = userData;
    request->callback = callback;
    request->queuedLayouts = std::make_shared<std::set<std::string>>();
    request->queuedLayouts->insert(file);
    asyncPreload(request);
}

// atlasFile must not be empty: parseRequest tells a skeleton request from a layout request by that
// field alone. No queuedLayouts set is made, since this path lists no nested layouts.
void KTLayerJsonPreload::asyncPreloadSpine(const std::string& jsonFile,
                                           const std::string& atlasFile, void* userData,
                                           const PreloadCallback& callback)
{
    dispatchNotification(kStartNotification, userData);
    auto* request = new (std::nothrow) PreloadInfo();
    if (!request) {
        engine::logDebug(kOperation, "out of memory for " + jsonFile);
        return;
    }
    request->fileName = jsonFile;
    request->atlasFile = atlasFile;
    request->userData = userData;
    request->callback = callback;
    asyncPreload(request);
}

int KTLayerJsonPreload::getTaskCount() const
{
    return m_taskCount.load();
}

bool KTLayerJsonPreload::waitForWorkers(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_requestLock);
    if (m_liveWorkers == 0) return m_requests.empty();
    // With the count set to 0 the workers end without taking what is queued (the main
    // thread parses it): waiting for them would only run out the time.
    (void)m_workersIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return m_busyWorkers == 0 && (m_requests.empty() || m_workerCount == 0);
    });
    return m_requests.empty() && m_busyWorkers == 0;
}

void KTLayerJsonPreload::setDecodeGateForTests(std::function<void(const std::string&)> gate)
{
    std::lock_guard<std::mutex> lock(s_decodeGateLock);
    s_decodeGate = std::move(gate);
}

bool KTLayerJsonPreload::waitForResult(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_requestLock);
    // A result is pushed before its worker stops counting as busy (under this lock), so
    // the predicate never sees an empty queue, no busy worker, and a result on its way.
    const auto ready = [this] {
        return m_resultCount.load() > 0 ||
               (m_busyWorkers == 0 && (m_requests.empty() || m_workerCount == 0));
    };
    if (m_liveWorkers == 0) return ready();
    return m_workersIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// ------------------------------------------------------------------------------------------
// Atlas pages

bool KTLayerJsonPreload::parseAtlasFile(const std::string& atlasFile,
                                        PreloadJsonResourceInfo* resources)
{
    if (!resources || atlasFile.empty()) return true;
    std::string text;
    // A missing atlas adds nothing; the skeleton stage reports it when it reads the pair.
    if (!engine::FileUtils::getInstance()->readText(atlasFile, text)) return true;
    collectAtlasPages(text, directoryOf(atlasFile), resources);
    return true;
}

void KTLayerJsonPreload::collectAtlasPages(const std::string& text, const std::string& directory,
                                           PreloadJsonResourceInfo* resources)
{
    if (!resources) return;
    bool afterEmptyLine = false; // the first line follows no empty line
    size_t start = 0;
    // With directory "ui/", the text "\npage.png\nsize: 1,1\n" goes like this: the feed at 0 gives
    // an empty line and sets the flag, the feed at 9 gives "page.png" and adds "ui/page.png", and
    // the size line finds the flag cleared and is skipped.
    for (size_t feed = text.find('\n'); feed != std::string::npos;
         start = feed + 1, feed = text.find('\n', start)) {
        size_t end = feed;
        if (end > start && text[end - 1] == '\r') --end;
        if (end == start) {
            afterEmptyLine = true;
            continue;
        }
        if (afterEmptyLine) resources->addImage(directory + text.substr(start, end - start));
        afterEmptyLine = false;
    }
}

std::string KTLayerJsonPreload::directoryOf(const std::string& path)
{
    // For "ui/a/b.atlas" the last slash is at 4, so the first 5 characters, "ui/a/", are returned
    // and a page name can be appended directly.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ------------------------------------------------------------------------------------------
// Main thread: queueing and the per-frame check

void KTLayerJsonPreload::asyncPreload(PreloadInfo* request)
{
    request->premultiply = engine::Image::isPremultiplyOnLoad();
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_requests.push_back(request);
    }
    m_requestReady.notify_one();
    ++m_taskCount;
    scheduleCheck();
}

void KTLayerJsonPreload::scheduleCheck()
{
    // Asked of the scheduler rather than inferred from the count, so a scheduler that was
    // emptied meanwhile (a director reset) gets the check back.
    engine::Scheduler* frames = scheduler();
    if (frames->isScheduled(kCheckKey, this)) return;
    frames->schedule([this](float dt) { onCheckPreloadTimer(dt); }, this, 0.0f, false, kCheckKey);
}

void KTLayerJsonPreload::onCheckPreloadTimer(float)
{
    if (getWorkerCount() == 0) (void)parseOneRequest();
    if (m_batch) {
        // The completion due this frame runs here when its timer comes later in the frame,
        // so the frame that ends a batch can take the next result.
        if (!isBatchCompletionDue()) return;
        scheduler()->unschedule(kBatchDoneKey, this);
        onAsyncLoadImageAllCompleted();
        if (m_batch) return; // its callback started another (it ran a frame by hand)
    }
    takeOneResult();
}

void KTLayerJsonPreload::takeOneResult()
{
    // Most frames find no result: the count spares them the lock the workers push under.
    if (m_resultCount.load() == 0) return;
    PreloadJsonResourceInfo* resources = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        if (m_results.empty()) return;
        resources = m_results.front();
        m_results.pop_front();
        m_resultCount.store(m_results.size());
    }

    queueNestedLayouts(resources);
    if (resources->done) {
        doCallback(resources);
    } else {
        startImageBatch(resources);
    }

    if (--m_taskCount <= 0) {
        m_taskCount = 0;
        scheduler()->unschedule(kCheckKey, this);
    }
}

void KTLayerJsonPreload::queueNestedLayouts(PreloadJsonResourceInfo* resources)
{
    if (resources->layouts.empty()) return;
    std::shared_ptr<std::set<std::string>> queued =
        resources->request ? resources->request->queuedLayouts : nullptr;
    if (!queued) queued = std::make_shared<std::set<std::string>>();

    for (const std::string& name : resources->layouts) {
        // If A embeds B and B embeds A, the set starts as {A}, grows to {A, B} when A is taken,
        // and refuses A when B is taken, which ends the cycle.
        if (!queued->insert(name).second) {
            engine::logDebug(kOperation, "nested layout already queued: " + name);
            continue;
        }
        dispatchNotification(kStartNotification, nullptr);
        auto* nested = new (std::nothrow) PreloadInfo();
        if (!nested) {
            engine::logDebug(kOperation, "out of memory for " + name);
            continue;
        }
        nested->fileName = name;
        nested->queuedLayouts = queued;
        asyncPreload(nested);
    }
    // The same list comes back after a skeleton stage; emptied, it takes the early return above
    // instead of going through its layouts again.
    resources->layouts.clear();
}

void KTLayerJsonPreload::startImageBatch(PreloadJsonResourceInfo* resources)
{
    m_batch = resources;
    m_batchFinished = 0;
    m_batchCompletionScheduled = false;
    m_batchAwaited.clear();
    if (resources->images.empty()) {
        onAsyncLoadImageCallback();
        return;
    }
    // Pictures another worker is still decoding are asked for when it is done: asking now
    // would decode them a second time on the texture cache's loader.
    m_batchAwaited = handDecodedPictures(resources->images);
    auto awaited = m_batchAwaited.begin();
    for (const std::string& path : resources->images) {
        if (awaited != m_batchAwaited.end() && *awaited == path) {
            ++awaited;
            continue;
        }
        requestPicture(path);
    }
    if (!m_batchAwaited.empty()) {
        scheduler()->schedule([this](float dt) { onCheckAwaitedPictures(dt); }, this, 0.0f,
                              false, kAwaitKey);
    }
}

void KTLayerJsonPreload::requestPicture(const std::string& path)
{
    // A loaded and a failed picture both end its wait.
    engine::TextureCache::getInstance()->addImageAsync(
        path, [this](engine::Texture2D*) { onAsyncLoadImageCallback(); },
        [this] { onAsyncLoadImageCallback(); });
}

void KTLayerJsonPreload::onCheckAwaitedPictures(float)
{
    if (m_batch && !m_batchAwaited.empty()) {
        std::vector<std::string> still = handDecodedPictures(m_batchAwaited);
        // The texture cache answers at its pump, never from inside addImageAsync, so the
        // batch stays as it is through this loop.
        for (const std::string& path : m_batchAwaited) {
            if (!std::binary_search(still.begin(), still.end(), path)) requestPicture(path);
        }
        m_batchAwaited = std::move(still);
    }
    if (!m_batch) m_batchAwaited.clear();
    if (m_batchAwaited.empty()) scheduler()->unschedule(kAwaitKey, this);
}

void KTLayerJsonPreload::onAsyncLoadImageCallback()
{
    if (!m_batch) return;
    if (!m_batch->images.empty()) ++m_batchFinished;
    if (m_batchFinished < m_batch->images.size() || m_batchCompletionScheduled) return;
    m_batchCompletionScheduled = true;
    m_batchCompletionFrame = currentFrame();
    scheduler()->scheduleOnce([this](float) { onAsyncLoadImageAllCompleted(); }, this, 0.0f,
                              kBatchDoneKey);
}

bool KTLayerJsonPreload::isBatchCompletionDue() const
{
    return m_batch && m_batchCompletionScheduled && currentFrame() != m_batchCompletionFrame;
}

void KTLayerJsonPreload::onAsyncLoadImageAllCompleted()
{
    PreloadJsonResourceInfo* resources = m_batch;
    m_batch = nullptr;
    m_batchFinished = 0;
    m_batchCompletionScheduled = false;
    m_batchAwaited.clear();
    if (!resources) return;

    if (resources->skeletons.empty()) {
        doCallback(resources);
        return;
    }
    auto* stage = new (std::nothrow) PreloadInfo();
    if (!stage) {
        engine::logDebug(kOperation, "out of memory for the skeletons of " + resources->requestFile);
        doCallback(resources);
        return;
    }
    stage->fileName = resources->requestFile;
    stage->resources = resources;
    asyncPreload(stage);
}

void KTLayerJsonPreload::doCallback(PreloadJsonResourceInfo* resources)
{
    // Copies: the callback may queue requests of its own.
    PreloadCallback callback;
    std::string file = resources->requestFile;
    void* userData = nullptr;
    if (resources->request) {
        callback = resources->request->callback;
        file = resources->request->fileName;
        userData = resources->request->userData;
    }
    delete resources;
    if (callback) callback(file, userData);
    dispatchNotification(kCompleteNotification, userData);
}

// ------------------------------------------------------------------------------------------
// Workers

void KTLayerJsonPreload::parseJsonThreadRun()
{
    for (;;) {
        {
            // Looking at the queue and starting to wait are one step under the lock, so a
            // request queued in between wakes this worker.
            std::unique_lock<std::mutex> lock(m_requestLock);
            m_requestReady.wait(
                lock, [this] { return !m_requests.empty() || m_liveWorkers > m_workerCount; });
            if (m_liveWorkers > m_workerCount) {
                --m_liveWorkers;
                lock.unlock();
                m_workersIdle.notify_all();
                return;
            }
        }
        (void)parseOneRequest();
    }
}

bool KTLayerJsonPreload::parseOneRequest()
{
    PreloadInfo* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        if (m_requests.empty()) return false;
        request = m_requests.front();
        m_requests.pop_front();
        ++m_busyWorkers;
    }

    PreloadJsonResourceInfo* result = parseRequest(request);
    if (result) {
        std::lock_guard<std::mutex> lock(m_resultLock);
        m_results.push_back(result);
        m_resultCount.store(m_results.size());
    }

    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        --m_busyWorkers;
    }
    m_workersIdle.notify_all();
    return true;
}

PreloadJsonResourceInfo* KTLayerJsonPreload::parseRequest(PreloadInfo* request)
{
    if (PreloadJsonResourceInfo* resources = request->resources) {
        delete request; // the skeleton stage's own request; the list keeps the first one
        try {
            parseSkeletons(resources);
        } catch (const std::exception& error) {
            engine::logDebug(kOperation, "skeletons of " + resources->requestFile + ": " + error.what());
        }
        resources->done = true;
        return resources;
    }

    auto* resources = new (std::nothrow) PreloadJsonResourceInfo();
    if (!resources) {
        engine::logDebug(kOperation, "out of memory for " + request->fileName);
        delete request;
        return nullptr;
    }
    resources->request = request;
    // A list cut short (out of memory in the middle of a walk) still finishes its request.
    try {
        resources->requestFile = request->fileName;
        if (request->atlasFile.empty()) {
            parseJson(resources);
        } else {
            parseSpineJson(resources);
        }
    } catch (const std::exception& error) {
        engine::logDebug(kOperation, "collecting " + request->fileName + ": " + error.what());
    }
    // Freed here, by the thread that made it, rather than by the main thread.
    std::set<std::string>().swap(resources->lookedUp);
    try {
        decodePictures(resources, request->premultiply);
    } catch (const std::exception& error) {
        // What was not decoded here the texture cache's loader decodes.
        engine::logDebug(kOperation,
                         "decoding the pictures of " + request->fileName + ": " + error.what());
    }
    return resources;
}

void KTLayerJsonPreload::decodePictures(PreloadJsonResourceInfo* resources, bool premultiply)
{
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (const std::string& path : resources->images) {
        if (textures->isCachedFromAnyThread(path)) continue;
        {
            // Claimed by another request: its worker decodes it, and this request's batch
            // asks for it once that is done.
            std::lock_guard<std::mutex> lock(m_decodeLock);
            if (!m_decoded.try_emplace(path).second) continue;
        }
        passDecodeGate(path);
        DecodedPicture picture;
        std::string error;
        try {
            picture.ok = engine::Image::decodeFile(path, premultiply, picture.buffer, error);
        } catch (const std::exception&) {
            picture.ok = false; // out of memory: the texture cache's loader tries again
        }
        picture.ready = true;
        std::lock_guard<std::mutex> lock(m_decodeLock);
        auto entry = m_decoded.find(path);
        if (entry != m_decoded.end()) entry->second = std::move(picture);
    }
}

template <typename Paths>
std::vector<std::string> KTLayerJsonPreload::handDecodedPictures(const Paths& paths)
{
    std::vector<std::pair<std::string, DecodedPicture>> taken;
    std::vector<std::string> stillDecoding; // in the order of `paths` (sorted)
    {
        std::lock_guard<std::mutex> lock(m_decodeLock);
        if (m_decoded.empty()) return stillDecoding;
        for (const std::string& path : paths) {
            auto entry = m_decoded.find(path);
            if (entry == m_decoded.end()) continue;
            if (!entry->second.ready) {
                stillDecoding.push_back(path);
                continue;
            }
            taken.emplace_back(path, std::move(entry->second));
            m_decoded.erase(entry);
        }
    }
    // A failed one is left to the texture cache's loader, which reports it.
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (auto& [path, picture] : taken) {
        if (picture.ok) (void)textures->addDecodedImage(path, std::move(picture.buffer));
    }
    return stillDecoding;
}

void KTLayerJsonPreload::parseJson(PreloadJsonResourceInfo* resources)
{
    rapidjson::Document document;
    // An unreadable or broken file yields the empty list; readJsonFile has said which.
    if (!KTLayerJson::readJsonFile(resources->requestFile, document)) return;
    if (KTLayerJson::isJson1x(document)) {
        KTLayerJson1x::parseJsonPreloadRoot(resources, document);
    } else {
        KTLayerJson2x::parseJsonPreloadRoot(resources, document);
    }
}

void KTLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* resources)
{
    const PreloadInfo* request = resources->request;
    parseAtlasFile(request->atlasFile, resources);
    resources->addSkeleton(request->fileName, request->atlasFile);
}

void KTLayerJsonPreload::parseSkeletons(PreloadJsonResourceInfo* resources)
{
    // The cache locks its look-up and insertion as one step, and what it parses holds no
    // textures: the pages bind theirs on the main thread when first drawn.
    KTSkeletonDataCache* cache = KTSkeletonDataCache::getInstance();
    if (!cache) return;
    // The return value is ignored, so a pair that merely reports failure does not stop the rest;
    // an exception does, and parseRequest logs it.
    for (const auto& entry : resources->skeletons) (void)cache->addSkeletonData(entry.first, entry.second);
}
