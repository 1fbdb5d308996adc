/*
 * Keeps one map from key to texture and fills it by three routes: a synchronous load, a picture
 * decoded elsewhere, and a loader thread. The asynchronous route runs from addImageAsync through
 * m_requests to loaderMain, back through m_decoded to pumpMainThread, and ends in finish, which
 * makes the texture and calls the waiters. Requests that need no decoding skip the thread and wait
 * in m_answers for the next pump. Changes to the key set go through insert, eraseKey and
 * clearKeys, so that m_keys and the unretained m_byName stay in step with m_textures.
 */
#include "engine/render/TextureCache.h"

#include <chrono>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

TextureCache* s_instance = nullptr;

} // namespace

TextureCache* TextureCache::getInstance()
{
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

// The pointer is cleared only after the destructor has run its callbacks, so a callback that calls
// getInstance meanwhile gets this same object. A later getInstance starts a new, empty cache.
void TextureCache::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

TextureCache::~TextureCache()
{
    // The loader is joined first, so from here on m_decoded can be walked without its lock.
    stopLoader();
    // Nothing may wait for ever: what was decoded finishes, the rest fails.
    for (Decoded& decoded : m_decoded)
        finish(decoded);
    m_decoded.clear();
    pumpMainThread();
    // Walked as a local map, because a failure callback may call the cache and change m_waiting.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& entry : waiting) {
        for (Waiter& waiter : entry.second) {
            if (waiter.onFailure) waiter.onFailure();
        }
    }
    pumpMainThread();
    removeAllTextures();
}

// ---------------------------------------------------------------------------------------------
std::string TextureCache::resolve(const std::string& path) const
{
    if (path.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(path);
}

Texture2D* TextureCache::insert(const std::string& key, Texture2D* texture)
{
    Texture2D*& slot = m_textures[key];
    // m_byName holds plain pointers, so names that lead to the replaced texture must go before the
    // slot gives up its reference to it.
    if (slot && slot != texture) m_byName.clear();
    assignRetained(slot, texture);
    std::lock_guard<std::mutex> lock(m_keysLock);
    m_keys.insert(key);
    return texture;
}

// Drops the entry but not its reference: the caller releases the texture first. Other iterators
// into m_textures stay valid, which the removal loops rely on.
void TextureCache::eraseKey(std::unordered_map<std::string, Texture2D*>::iterator at)
{
    m_byName.clear();
    {
        std::lock_guard<std::mutex> lock(m_keysLock);
        // Must come before the erase from m_textures, since at->first lives inside that entry.
        m_keys.erase(at->first);
    }
    m_textures.erase(at);
}

void TextureCache::clearKeys()
{
    m_byName.clear();
    std::lock_guard<std::mutex> lock(m_keysLock);
    m_keys.clear();
}

bool TextureCache::isCachedFromAnyThread(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_keysLock);
    return m_keys.count(key) != 0;
}

// An asynchronous request already waiting for the same path is not answered here. When its own
// decode arrives, finish finds this texture under the key and hands it out.
Texture2D* TextureCache::addDecodedImage(const std::string& fullPath, Image::Buffer&& buffer)
{
    if (const auto cached = m_textures.find(fullPath); cached != m_textures.end())
        return cached->second;
    Image* image = Image::create();
    if (!image || !image->initWithBuffer(std::move(buffer))) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    return insert(fullPath, texture);
}

// Tries the cheapest answer first: the name, then the name as a key, then the resolved path, then
// a load. The first addImage("a.png") may resolve to "/res/a.png" and store the texture under that
// key; the second returns from m_byName without resolving. A failure is not remembered, so a
// missing file is looked up again on each call.
Texture2D* TextureCache::addImage(const std::string& path)
{
    // A name asked for before, or a picture asked for by its key (the full path), is
    // answered without looking its file up.
    const uint64_t generation = FileUtils::getInstance()->getLookupGeneration();
    // In a new look-up generation the same name may resolve to another file, so all remembered
    // names are dropped and this one is resolved afresh.
    if (generation != m_byNameGeneration) {
        m_byName.clear();
        m_byNameGeneration = generation;
    } else if (const auto named = m_byName.find(path); named != m_byName.end()) {
        return named->second;
    }
    if (const auto keyed = m_textures.find(path); keyed != m_textures.end()) return keyed->second;
    const std::string fullPath = resolve(path);
    if (fullPath.empty()) {
        logDebug("TextureCache::addImage", "missing file " + path);
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (const auto found = m_textures.find(fullPath); found != m_textures.end()) {
        texture = found->second;
    } else {
        Image* image = Image::createWithFile(fullPath);
        if (!image) return nullptr; // the image said why
        texture = Texture2D::createWithImage(image);
        if (!texture) return nullptr;
        insert(fullPath, texture);
    }
    m_byName[path] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    if (!image || key.empty()) {
        logDebug("TextureCache::addImage", "no image or no key " + key);
        return nullptr;
    }
    // A new texture is made even when the key is taken. If that fails, the old entry stays as it
    // was.
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    return insert(key, texture);
}

void TextureCache::addImageAsync(const std::string& path, SuccessCallback onSuccess,
                                 FailureCallback onFailure)
{
    Waiter waiter{std::move(onSuccess), std::move(onFailure)};
    auto cached = m_textures.find(path);
    const std::string fullPath = cached != m_textures.end() ? path : resolve(path);
    if (fullPath.empty()) {
        logDebug("TextureCache::addImageAsync", "missing file " + path);
        m_answers.push_back({std::move(waiter), nullptr});
        return;
    }
    if (cached == m_textures.end()) cached = m_textures.find(fullPath);
    if (cached != m_textures.end()) {
        // This reference keeps the texture alive if it is removed from the cache before the next
        // pump, which releases it.
        cached->second->retain();
        m_answers.push_back({std::move(waiter), cached->second});
        return;
    }
    auto inFlight = m_waiting.find(fullPath);
    if (inFlight != m_waiting.end()) {
        // A joining request adds only its callbacks. The file is decoded once, with the
        // premultiply setting read when the first request was queued.
        inFlight->second.push_back(std::move(waiter));
        return;
    }
    m_waiting[fullPath].push_back(std::move(waiter));
    startLoader();
    {
        std::lock_guard<std::mutex> lock(m_loaderLock);
        m_requests.push_back({fullPath, Image::isPremultiplyOnLoad()});
    }
    m_wake.notify_one();
}

// ---------------------------------------------------------------------------------------------
void TextureCache::pumpMainThread()
{
    std::vector<Decoded> decoded;
    {
        std::lock_guard<std::mutex> lock(m_loaderLock);
        // The lock is held only for the swap, so callbacks run without it and may queue new
        // requests. Whatever the loader finishes meanwhile waits for the next pump.
        decoded.swap(m_decoded);
    }
    // Answers due from earlier calls first; callbacks that ask again are answered next time.
    std::vector<Answer> answers;
    answers.swap(m_answers);
    for (Answer& answer : answers) {
        if (answer.texture) {
            if (answer.waiter.onSuccess) answer.waiter.onSuccess(answer.texture);
            answer.texture->release();
        } else if (answer.waiter.onFailure) {
            answer.waiter.onFailure();
        }
    }
    for (Decoded& result : decoded)
        finish(result);
}

void TextureCache::finish(Decoded& decoded)
{
    const auto found = m_waiting.find(decoded.fullPath);
    if (found == m_waiting.end()) return;
    // The entry is taken out before any callback runs, so a callback that asks for the same path
    // again does not join the list being walked.
    std::vector<Waiter> waiters = std::move(found->second);
    m_waiting.erase(found);

    Texture2D* texture = nullptr;
    const auto cached = m_textures.find(decoded.fullPath);
    if (cached != m_textures.end()) {
        texture = cached->second; // loaded synchronously meanwhile
    } else if (decoded.ok) {
        Image* image = Image::create();
        if (image && image->initWithBuffer(std::move(decoded.buffer))) {
            texture = Texture2D::createWithImage(image);
            if (texture) insert(decoded.fullPath, texture);
        }
    } else {
        logDebug("TextureCache::addImageAsync", decoded.error + " " + decoded.fullPath);
    }
    // A callback may remove the texture from the cache; it stays alive for the others.
    if (texture) texture->retain();
    for (Waiter& waiter : waiters) {
        if (texture) {
            if (waiter.onSuccess) waiter.onSuccess(texture);
        } else if (waiter.onFailure) {
            waiter.onFailure();
        }
    }
    if (texture) texture->release();
}

// Only decoding is waited for. The callbacks still need a pumpMainThread afterwards.
bool TextureCache::waitForLoader(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_loaderLock);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_requests.empty() && !m_busy; });
}

// ---------------------------------------------------------------------------------------------
void TextureCache::startLoader()
{
    if (m_loader.joinable()) return;
    // Needs no lock, as no loader thread exists at this point.
    m_stop = false;
    m_loader = std::thread([this] { loaderMain(); });
}

// A decode in progress is completed and still lands in m_decoded. Requests not yet begun are
// dropped, but their waiters stay in m_waiting.
void TextureCache::stopLoader()
{
    if (!m_loader.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_loaderLock);
        m_stop = true;
        m_requests.clear();
    }
    m_wake.notify_one();
    m_loader.join();
}

void TextureCache::loaderMain()
{
    std::unique_lock<std::mutex> lock(m_loaderLock);
    while (true) {
        // The condition is checked before sleeping, so a request queued before the thread got here
        // is not missed.
        m_wake.wait(lock, [this] { return m_stop || !m_requests.empty(); });
        if (m_stop) return;
        Request request = std::move(m_requests.front());
        m_requests.pop_front();
        // Set under the same lock as the pop, so waitForLoader cannot see an empty queue and an
        // idle loader while this request is still being decoded.
        m_busy = true;
        lock.unlock();

        // Decoding touches no engine state but FileUtils' thread-safe reads.
        Decoded decoded;
        decoded.fullPath = request.fullPath;
        decoded.ok =
            Image::decodeFile(request.fullPath, request.premultiply, decoded.buffer, decoded.error);

        lock.lock();
        m_decoded.push_back(std::move(decoded));
        m_busy = false;
        m_idle.notify_all();
    }
}

// ---------------------------------------------------------------------------------------------
Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    const auto found = m_textures.find(key);
    if (found != m_textures.end()) return found->second;
    const std::string fullPath = resolve(key);
    if (fullPath.empty() || fullPath == key) return nullptr;
    const auto resolved = m_textures.find(fullPath);
    return resolved == m_textures.end() ? nullptr : resolved->second;
}

// A linear search. For a texture held under several keys, which one is returned depends on the
// map's order.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    for (const auto& entry : m_textures) {
        if (entry.second == texture) return entry.first;
    }
    return "";
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (!texture) return;
    // The loop goes on after a match, because one texture may be held under several keys, each
    // with its own reference.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            auto at = it++;
            eraseKey(at);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = m_textures.find(key);
    if (found == m_textures.end()) {
        const std::string fullPath = resolve(key);
        if (fullPath.empty()) return;
        found = m_textures.find(fullPath);
        if (found == m_textures.end()) return;
    }
    found->second->release();
    eraseKey(found);
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the cache's own reference. A texture waiting in m_answers has a further
        // one and stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            auto at = it++;
            eraseKey(at);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    // The maps are emptied before the first release, so no look-up can find a texture that is
    // already gone.
    auto textures = std::move(m_textures);
    m_textures.clear();
    clearKeys();
    for (auto& entry : textures)
        entry.second->release();
}

} // namespace engine
