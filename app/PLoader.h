#pragma once

#include <functional>
#include <map>

#include "app/GameNumber.h"

namespace engine {
class Scene;
}

// The page registry. Each page class defines one static PLoader beside it, which registers
// the page's number with its two statics:
//
//   static PLoader s_loader(GameNumber::Spa, P003::createScene, P003::asyncLoadSceneResource);
//
//   createScene(void* data)   builds the page in a new scene (autoreleased; null when it
//                             fails); `data` is the caller's page data, handed through
//   asyncLoadSceneResource()  queues the page's layout files on the preloader; may be absent
//
// Loading::gotoScene looks the number up here. Main thread only (and static construction).
class PLoader {
public:
    using CreateSceneFunction = std::function<engine::Scene*(void* data)>;
    using AsyncLoadFunction = std::function<void()>;

    // Registers this object for `number`, unless the number already has a loader: the earlier
    // one stays and this one is not registered (one log line).
    PLoader(GameNumber number, CreateSceneFunction create, AsyncLoadFunction asyncLoad);
    // Unregisters itself if it is the registered loader of its number.
    ~PLoader();
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    // The registered loader of the number; null when there is none.
    [[nodiscard]] static PLoader* getLoader(GameNumber number);
    [[nodiscard]] static PLoader* getLoader(int number);

    [[nodiscard]] GameNumber getGameNumber() const { return m_gameNumber; }
    [[nodiscard]] const CreateSceneFunction& getCreateSceneSelector() const { return m_create; }
    // Empty when the page has nothing to preload.
    [[nodiscard]] const AsyncLoadFunction& getAsyncLoadSceneSelector() const { return m_asyncLoad; }

    // Puts a loader of its own in place of the number's registered one for its lifetime.
    class ScopedOverride;

    // Number -> registered loader (not owned). Made by the first constructor that runs, since
    // static objects are constructed in no fixed order; never freed.
    static std::map<GameNumber, PLoader*>* s_loaderMap;

private:
    struct Unregistered {};
    PLoader(Unregistered, GameNumber number, CreateSceneFunction create,
            AsyncLoadFunction asyncLoad);
    static std::map<GameNumber, PLoader*>& loaderMap();

    GameNumber m_gameNumber;
    CreateSceneFunction m_create;
    AsyncLoadFunction m_asyncLoad;
};

// Puts a loader of its own in place of the number's registered one (or of none) for its
// lifetime, then puts the previous one back. Tests and tools stand in pages with it.
class PLoader::ScopedOverride {
public:
    ScopedOverride(GameNumber number, CreateSceneFunction create, AsyncLoadFunction asyncLoad);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

    [[nodiscard]] PLoader& getLoader() { return m_loader; }

private:
    PLoader m_loader;              // registered while this object lives
    PLoader* m_previous = nullptr; // put back at the end; null when there was none
};
