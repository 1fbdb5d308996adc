#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"

struct PreloadJsonResourceInfo;

// Called on the main thread when a request has everything loaded.
using PreloadCallback = std::function<void(const std::string& file, void* userData)>;

// One queued request: a layout file, or a skeleton file with its atlas.
struct PreloadInfo {
    std::string fileName;
    std::string atlasFile;      // empty for a layout request
    void* userData = nullptr;   // not owned
    PreloadCallback callback;   // may be empty
    PreloadJsonResourceInfo* resources = nullptr; // set for the skeleton stage of a request
    bool premultiply = true; // how its pictures are decoded (the engine's setting at queueing)
    // The layout files queued so far under the same top request (the top file included),
    // shared by the nested requests it leads to, so a layout embedding itself, directly or
    // through others, is queued once. Main thread only.
    std::shared_ptr<std::set<std::string>> queuedLayouts;
};

// What one request needs.
struct PreloadJsonResourceInfo {
    PreloadInfo* request = nullptr;              // owned
    std::string requestFile;                     // the layout file the walks are for
    std::set<std::string> images;                // full existing picture paths
    std::map<std::string, std::string> skeletons; // skeleton file -> atlas file (first wins)
    std::set<std::string> layouts;               // nested layout files
    bool done = false;                           // the skeleton stage has run
    // Names addImage has already looked up for this list: a layout names the same few
    // pictures many times, and each look-up takes the file utilities' lock.
    std::set<std::string> lookedUp;

    PreloadJsonResourceInfo() = default;
    PreloadJsonResourceInfo(const PreloadJsonResourceInfo&) = delete;
    PreloadJsonResourceInfo& operator=(const PreloadJsonResourceInfo&) = delete;
    ~PreloadJsonResourceInfo();

    // Adds the picture (by its full path) when the file exists; an empty path adds nothing.
    void addImage(const std::string& path);
    // Both names non-empty; a skeleton file already listed keeps its first atlas.
    void addSkeleton(const std::string& jsonFile, const std::string& atlasFile);
};

// The process-wide preloader: worker threads (two unless set otherwise) parse layout and atlas
// files and fill the skeleton data cache; the main thread loads the pictures through the texture
// cache and reports with the custom events "AsyncPreloadStartNotification" and
// "AsyncPreloadCompleteNotification" (each carrying the request's user data).
//
// A request, from asyncPreload:
//   queue     start notification; the task count rises; a worker reads the file and lists
//             its pictures, skeletons and nested layouts
//             and decodes those of its pictures that are neither cached nor claimed by
//             another request's worker, so pictures decode on as many threads as there are
//             workers, each once, and no worker waits for another
//   frame     the per-frame check takes one parsed result (task count falls), queues each
//             nested layout as a request of its own (null user data, no callback) unless
//             the same top request queued it already, hands the decoded pictures to the
//             texture cache and asks it for every picture (a failed picture counts as loaded);
//             a picture another worker is still decoding is asked for once that worker is done
//   next      once all pictures answered: with skeletons, a worker parses them into the
//             skeleton data cache and the result comes back through the check; then the
//             callback and the complete notification, exactly once per request. The frame
//             that completes a batch may take the next result (still one result a frame)
// The task count can reach 0 while the last pictures still load: waiting code also counts
// the notifications.
//
// Queueing, the check and the callbacks belong to the main thread; the workers touch only
// the file utilities, the skeleton data cache and the log, all of which lock themselves.
class KTLayerJsonPreload : public engine::Ref {
public:
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";

    // Made on the first call, on whichever thread; never destroyed.
    static KTLayerJsonPreload* getInstance();

    void asyncPreload(const std::string& file, void* userData, const PreloadCallback& callback);
    void asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile,
                           void* userData, const PreloadCallback& callback);
    // Requests and skeleton stages queued or parsed but not yet taken by the main thread.
    [[nodiscard]] int getTaskCount() const;

    // How many worker threads parse the requests (default kDefaultWorkerCount, at most
    // kMaxWorkerCount). Raising it starts workers at once; lowering it lets the extra ones
    // finish the request in hand and end. 0 parses on the main thread, one request a frame.
    static constexpr int kDefaultWorkerCount = 2;
    static constexpr int kMaxWorkerCount = 8;
    void setWorkerCount(int count);
    [[nodiscard]] int getWorkerCount() const;
    // Blocks until the workers above the count have ended (each finishes the request in
    // hand first), at most `timeoutMs`; false on timeout. Benchmarks use it to start each
    // run on new threads.
    [[nodiscard]] bool waitForExtraWorkersToEnd(int timeoutMs);

    // Adds the atlas's page pictures to the images; true.
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* resources);
    // The page-name rule of parseAtlasFile on atlas text already read: a non-empty line that
    // follows an empty line names a page, looked for in `directory`. Lines end at a line feed
    // (a carriage return before it is dropped); a last line without one is not examined, and
    // neither is a first line, which no empty line precedes.
    static void collectAtlasPages(const std::string& text, const std::string& directory,
                                  PreloadJsonResourceInfo* resources);
    // The folder part of a path with its trailing "/"; "" for a bare name.
    static std::string directoryOf(const std::string& path);

    // Blocks until the workers have parsed every queued request, at most `timeoutMs`; false
    // on timeout. Tests and the headless runner (between frames) use it; the
    // frame loop itself never waits.
    [[nodiscard]] bool waitForWorkers(int timeoutMs);
    // Blocks until a parsed result waits for the per-frame check, or nothing is queued or
    // being parsed, at most `timeoutMs`; false on timeout. Unlike waitForWorkers it returns
    // while other workers are still busy: tests use it to see a result handed on early.
    [[nodiscard]] bool waitForResult(int timeoutMs);

    // Tests: called on the decoding thread with the full path of each picture a worker is
    // about to decode; empty for none. Lets a test hold a decode in progress.
    static void setDecodeGateForTests(std::function<void(const std::string& fullPath)> gate);

    KTLayerJsonPreload(const KTLayerJsonPreload&) = delete;
    KTLayerJsonPreload& operator=(const KTLayerJsonPreload&) = delete;

private:
    KTLayerJsonPreload();
    ~KTLayerJsonPreload() override = default; // never called: see getInstance

    // ---- main thread ----
    void asyncPreload(PreloadInfo* request);
    void scheduleCheck();
    void onCheckPreloadTimer(float dt);
    // Takes the oldest result, if any, and starts its batch; the check's steps 2 to 5.
    void takeOneResult();
    void queueNestedLayouts(PreloadJsonResourceInfo* resources);
    void startImageBatch(PreloadJsonResourceInfo* resources);
    void requestPicture(const std::string& path);
    // Each frame while the batch waits for pictures other workers are decoding.
    void onCheckAwaitedPictures(float dt);
    void onAsyncLoadImageCallback();
    // Whether the batch's completion, scheduled in an earlier frame, is due in this one.
    [[nodiscard]] bool isBatchCompletionDue() const;
    void onAsyncLoadImageAllCompleted();
    void doCallback(PreloadJsonResourceInfo* resources);

    // ---- workers ----
    // Starts workers until m_liveWorkers reaches m_workerCount; m_requestLock held.
    void startWorkersLocked();
    void parseJsonThreadRun();
    // Takes the oldest request and hands its result to the main thread; false when none.
    bool parseOneRequest();
    // The result of one request: a new list for a first-stage request, the request's own
    // list for a skeleton stage (whose request is freed). Null only when out of memory.
    PreloadJsonResourceInfo* parseRequest(PreloadInfo* request);
    static void parseJson(PreloadJsonResourceInfo* resources);
    static void parseSpineJson(PreloadJsonResourceInfo* resources);
    static void parseSkeletons(PreloadJsonResourceInfo* resources);
    // Decodes the pictures of the list that are neither cached nor claimed in m_decoded;
    // those another worker claimed are left to it.
    void decodePictures(PreloadJsonResourceInfo* resources, bool premultiply);
    // Main thread: the decoded pictures of `paths` (sorted) go to the texture cache; the
    // paths still being decoded by a worker are returned, in the same order.
    template <typename Paths>
    std::vector<std::string> handDecodedPictures(const Paths& paths);

    mutable std::mutex m_requestLock;        // guards m_requests and the worker counts
    std::condition_variable m_requestReady;  // a request was queued, or workers are too many
    std::condition_variable m_workersIdle;   // a worker finished a request
    std::deque<PreloadInfo*> m_requests;     // owned until a worker takes one
    int m_busyWorkers = 0;
    // Changed under m_requestLock; atomic so the per-frame check reads them without it.
    std::atomic<int> m_workerCount{0}; // wanted; 0 parses on the main thread
    std::atomic<int> m_liveWorkers{0}; // running; above m_workerCount the extra ones end

    // Pictures a worker decodes or decoded, by full path, until the main thread hands them
    // to the texture cache (the first request needing one claims it; the batch of another
    // request needing it asks the texture cache for it once it is ready).
    struct DecodedPicture {
        bool ready = false;
        bool ok = false;
        engine::Image::Buffer buffer;
    };
    std::mutex m_decodeLock; // guards m_decoded
    std::map<std::string, DecodedPicture> m_decoded;

    std::mutex m_resultLock;                        // guards m_results
    std::deque<PreloadJsonResourceInfo*> m_results; // owned; drained one a frame
    std::atomic<size_t> m_resultCount{0};           // m_results' size, read without the lock

    std::atomic<int> m_taskCount{0};

    // The image batch in flight (main thread).
    PreloadJsonResourceInfo* m_batch = nullptr; // owned while in flight
    size_t m_batchFinished = 0;                 // pictures answered so far
    bool m_batchCompletionScheduled = false;
    uint64_t m_batchCompletionFrame = 0;        // the frame it was scheduled in
    std::vector<std::string> m_batchAwaited;    // its pictures other workers still decode
};
