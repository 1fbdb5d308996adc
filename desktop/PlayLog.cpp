#include "desktop/PlayLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"

namespace {

// What the loading page and every page write when they drop unused resources.
constexpr const char* kRoutineMarks[] = {"release unused resource"};

bool verboseWanted()
{
    const char* value = std::getenv("KT_LOG_VERBOSE");
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

bool PlayLog::isRoutine(const char* text)
{
    if (!text) return false;
    for (const char* mark : kRoutineMarks) {
        if (std::strstr(text, mark)) return true;
    }
    return false;
}

void PlayLog::install()
{
    if (verboseWanted()) return; // the engine's own output shows everything
    engine::setLogToStandardError(false);
    engine::setLogHook([](const std::string& text) {
        if (!isRoutine(text.c_str())) std::fprintf(stderr, "D/%s: %s\n", engine::kLogTag, text.c_str());
    });
}
