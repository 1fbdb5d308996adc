/*
 * Keeps the map from page number to loader through which page changes find their pages. Loaders
 * enter it in their constructor and leave it in their destructor; it holds bare pointers, so a
 * loader must outlive its entry. Overrides of one number must end in reverse order of creation,
 * since each puts back the pointer it found.
 */
#include "app/PLoader.h"

#include <utility>

#include "engine/base/Log.h"

// Zero-initialised before any constructor runs, so the first PLoader can test it.
std::map<GameNumber, PLoader*>* PLoader::s_loaderMap = nullptr;

// ---------------------------------------------------------------------------------------------
std::map<GameNumber, PLoader*>& PLoader::loaderMap()
{
    if (!s_loaderMap) s_loaderMap = new std::map<GameNumber, PLoader*>();
    return *s_loaderMap;
}

PLoader::PLoader(GameNumber number, CreateSceneFunction create, AsyncLoadFunction asyncLoad)
    : PLoader(Unregistered{}, number, std::move(create), std::move(asyncLoad))
{
    const bool inserted = loaderMap().emplace(number, this).second;
    if (!inserted) engine::logDebug("PLoader::PLoader", "page already registered", toInt(number));
}

PLoader::PLoader(Unregistered, GameNumber number, CreateSceneFunction create,
                 AsyncLoadFunction asyncLoad)
    : m_gameNumber(number), m_create(std::move(create)), m_asyncLoad(std::move(asyncLoad))
{}

PLoader::~PLoader()
{
    if (!s_loaderMap) return;
    const auto found = s_loaderMap->find(m_gameNumber);
    // A duplicate refused at registration finds another loader's pointer here and must not erase
    // that entry.
    if (found != s_loaderMap->end() && found->second == this) s_loaderMap->erase(found);
}

PLoader* PLoader::getLoader(GameNumber number)
{
    if (!s_loaderMap) return nullptr;
    const auto found = s_loaderMap->find(number);
    return found == s_loaderMap->end() ? nullptr : found->second;
}

PLoader* PLoader::getLoader(int number)
{
    // An integer that matches no page is simply not found and gives null.
    return getLoader(static_cast<GameNumber>(number));
}

// ---------------------------------------------------------------------------------------------
PLoader::ScopedOverride::ScopedOverride(GameNumber number, CreateSceneFunction create,
                                        AsyncLoadFunction asyncLoad)
    : m_loader(Unregistered{}, number, std::move(create), std::move(asyncLoad)),
      m_previous(PLoader::getLoader(number))
{
    // Assignment replaces an existing entry, where emplace would keep it; m_previous has already
    // been read by then.
    loaderMap()[number] = &m_loader;
}

// Runs before m_loader is destroyed, so ~PLoader no longer finds itself in the map.
PLoader::ScopedOverride::~ScopedOverride()
{
    std::map<GameNumber, PLoader*>& loaders = loaderMap();
    if (m_previous) {
        loaders[m_loader.getGameNumber()] = m_previous;
    } else {
        loaders.erase(m_loader.getGameNumber());
    }
}
