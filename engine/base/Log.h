#pragma once

#include <functional>
#include <string>

namespace engine {

// The platform log: debug priority, tag "KTUtils". Two text forms:
//   "%s: %s"      operation, message
//   "%s: %s %d"   operation, message, number
// On Linux a line goes to standard error as "D/KTUtils: <text>" and to the hook, if set.
void logDebug(const std::string& operation, const std::string& message);
void logDebug(const std::string& operation, const std::string& message, int number);

// Receives the text of every line (without the "D/KTUtils: " prefix). Tests install one to
// read the log; an empty function removes it. Main thread and workers may both log.
using LogHook = std::function<void(const std::string& text)>;
void setLogHook(LogHook hook);

// Silences standard error (the hook still receives every line); tests use it to keep output short.
void setLogToStandardError(bool enabled);

constexpr const char* kLogTag = "KTUtils";

} // namespace engine
