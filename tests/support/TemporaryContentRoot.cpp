/*
 * Points the engine's file lookups at a temporary folder and back again, dropping cached lookups
 * at each switch and each write.
 */
#include "tests/support/TemporaryContentRoot.h"

#include "engine/platform/FileUtils.h"

namespace test {

TemporaryContentRoot::~TemporaryContentRoot()
{
    restoreRoot(); // the folder itself goes with the base
}

bool TemporaryContentRoot::install(const std::string& prefix)
{
    // Undoing an earlier install first keeps m_previousRoot the real root, not the previous
    // temporary folder.
    remove();
    if (!make(prefix)) return false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    m_previousRoot = files->getContentRoot();
    files->setContentRoot(path().string());
    files->purgeCachedEntries();
    m_installed = true;
    return true;
}

void TemporaryContentRoot::remove()
{
    restoreRoot();
    TemporaryFolder::remove();
}

void TemporaryContentRoot::restoreRoot()
{
    if (!m_installed) return;
    // Cleared at once, so remove() followed by the destructor restores only once.
    m_installed = false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setContentRoot(m_previousRoot);
    files->purgeCachedEntries();
}

void TemporaryContentRoot::fileWritten() const
{
    if (m_installed) engine::FileUtils::getInstance()->purgeCachedEntries();
}

} // namespace test
