#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

class Texture2D;

// Textures by key, each retained while the cache holds it. A picture loaded by path is keyed
// by its full path (relative names resolve through FileUtils); other keys name textures added
// from images ("_K_KT_SC"). A path that is already a key is answered from the cache without
// resolving it again.
//
// Asynchronous loads decode on one loader thread and finish on the main thread in
// pumpMainThread(), which the frame loop calls once a frame: the texture is made there and
// the request's callback runs there. Every request ends in exactly one callback, also when
// the file is missing or already cached (then at the next pump), and a request for a path
// already in flight joins it. The maps are touched by the main thread only; the loader sees
// only its own queue.
class TextureCache {
public:
    using SuccessCallback = std::function<void(Texture2D*)>;
    using FailureCallback = std::function<void()>;

    static TextureCache* getInstance();
    // Stops the loader (answering unfinished requests with failure) and releases every texture.
    static void destroyInstance();

    // The cached texture of the file, loading it now if needed; null (one diagnostic line)
    // when the file is missing or not a picture.
    Texture2D* addImage(const std::string& path);
    // A texture made from the image under `key`, replacing (releasing) what the key held.
    Texture2D* addImage(Image* image, const std::string& key);
    void addImageAsync(const std::string& path, SuccessCallback onSuccess,
                       FailureCallback onFailure);

    // A picture decoded on another thread (the layout preloader's workers) becomes the
    // texture of `fullPath` now, unless one is cached under that key already; the cached
    // texture, or null when the buffer makes none. Main thread.
    Texture2D* addDecodedImage(const std::string& fullPath, Image::Buffer&& buffer);
    // Whether a texture is cached under `key`. Any thread: a look at a copy of the keys kept
    // under a lock of its own, so the answer may be a moment old.
    [[nodiscard]] bool isCachedFromAnyThread(const std::string& key) const;

    // Finishes what the loader decoded and answers the requests due. Main thread.
    void pumpMainThread();
    // Blocks until the loader has decoded every queued request, at most `timeoutMs`; false on
    // timeout. Tests, shut-down and the headless runner (between frames) use it;
    // the frame loop itself never waits.
    bool waitForLoader(int timeoutMs);
    [[nodiscard]] size_t getPendingRequestCount() const { return m_waiting.size(); }

    // By key as added, or by a relative path that resolves to a cached full path.
    [[nodiscard]] Texture2D* getTextureForKey(const std::string& key) const;
    // The key the texture is cached under, "" when it is not.
    [[nodiscard]] std::string getTextureFilePath(Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Releases every texture that nothing but the cache references.
    void removeUnusedTextures();
    void removeAllTextures();
    [[nodiscard]] size_t getTextureCount() const { return m_textures.size(); }

private:
    struct Waiter {
        SuccessCallback onSuccess;
        FailureCallback onFailure;
    };
    struct Request {
        std::string fullPath;
        bool premultiply;
    };
    struct Decoded {
        std::string fullPath;
        bool ok = false;
        std::string error;
        Image::Buffer buffer;
    };
    struct Answer { // a request answered at the next pump
        Waiter waiter;
        Texture2D* texture = nullptr; // retained; null answers with failure
    };

    TextureCache() = default;
    ~TextureCache();
    void startLoader();
    void stopLoader();
    void loaderMain();
    void finish(Decoded& decoded);
    Texture2D* insert(const std::string& key, Texture2D* texture);
    // Every change of m_textures' keys goes through these two, keeping m_keys alike.
    void eraseKey(std::unordered_map<std::string, Texture2D*>::iterator at);
    void clearKeys();
    [[nodiscard]] std::string resolve(const std::string& path) const;

    std::unordered_map<std::string, Texture2D*> m_textures;         // retained; main thread
    // Textures by the name addImage was asked for (not retained): a name asked again skips
    // the look-up of its full path. Valid for one file look-up generation and emptied
    // whenever a key is removed or given another texture. Main thread.
    std::unordered_map<std::string, Texture2D*> m_byName;
    uint64_t m_byNameGeneration = 0;
    mutable std::mutex m_keysLock;                                  // guards m_keys
    std::unordered_set<std::string> m_keys;                         // m_textures' keys
    std::unordered_map<std::string, std::vector<Waiter>> m_waiting; // by full path; main thread
    std::vector<Answer> m_answers;                                  // main thread

    std::thread m_loader;
    std::mutex m_loaderLock;        // guards m_requests, m_decoded, m_busy, m_stop
    std::condition_variable m_wake; // a request arrived, or stop
    std::condition_variable m_idle; // a request was decoded
    std::deque<Request> m_requests;
    std::vector<Decoded> m_decoded;
    bool m_busy = false; // the loader is decoding one
    bool m_stop = false;
};

} // namespace engine
