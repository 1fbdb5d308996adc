#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

std::mutex s_logLock;          // guards s_hook and s_toStandardError
LogHook s_hook;
bool s_toStandardError = true;

void emit(const std::string& text, bool toStandardError = true)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    if (s_toStandardError && toStandardError) std::fprintf(stderr, "D/%s: %s\n", kLogTag, text.c_str());
    if (s_hook) s_hook(text);
}

bool verboseWanted()
{
    static const bool wanted = [] {
        const char* value = std::getenv("KT_LOG_VERBOSE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return wanted;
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

void logVerbose(const std::string& operation, const std::string& message)
{
    emit(operation + ": " + message, verboseWanted());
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
