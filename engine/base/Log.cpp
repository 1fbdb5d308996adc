/*
 * Builds each line as one string and sends it through emit, which holds one mutex while it writes
 * to standard error and calls the hook, so lines from several threads do not mix.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {

std::mutex s_logLock;          // guards s_hook and s_toStandardError
LogHook s_hook;
bool s_toStandardError = true;

void emit(const std::string& text)
{
    // The hook runs with this lock held, so it must not log or call either setter: std::mutex is
    // not recursive.
    std::lock_guard<std::mutex> lock(s_logLock);
    if (s_toStandardError) std::fprintf(stderr, "D/%s: %s\n", kLogTag, text.c_str());
    if (s_hook) s_hook(text);
}

} // namespace

void logDebug(const std::string& operation, const std::string& message)
{
    emit(operation + ": " + message);
}

void logDebug(const std::string& operation, const std::string& message, int number)
{
    emit(operation + ": " + message + " " + std::to_string(number));
}

void setLogHook(LogHook hook)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    s_hook = std::move(hook);
}

void setLogToStandardError(bool enabled)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    s_toStandardError = enabled;
}

} // namespace engine
