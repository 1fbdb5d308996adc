/*
 * Installs a hook in the process-wide log for its lifetime and stores the text it receives behind
 * a mutex, so other threads may log meanwhile. Destruction removes the hook, so captures must not
 * overlap.
 */
#pragma once

#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform_test {

// Collects the log lines written while it lives, and keeps them off standard error.
class LogCapture {
public:
    LogCapture()
    {
        engine::setLogToStandardError(false);
        engine::setLogHook([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_linesLock);
            m_lines.push_back(text);
        });
    }

    ~LogCapture()
    {
        engine::setLogHook({});
        engine::setLogToStandardError(true);
    }

    // The hook holds this object's address, so a copy would not receive lines.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        // Returns a copy, usable after the lock is released.
        std::lock_guard<std::mutex> lock(m_linesLock);
        return m_lines;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_linesLock);
        m_lines.clear();
    }

private:
    mutable std::mutex m_linesLock; // guards m_lines
    std::vector<std::string> m_lines;
};

} // namespace platform_test
