#include "desktop/RoundRecorder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/base/Log.h"

using Kind = RoundScript::Kind;

namespace {

constexpr const char* kHeader = "# A round recorded in the window (design units, seconds).\n";

// To a tenth of a design unit: finer than any screen pixel of a phone.
float roundPosition(float value)
{
    return std::round(value * 10.0f) / 10.0f;
}

} // namespace

void RoundRecorder::frameRan(float seconds)
{
    if (seconds > 0.0f) m_timeSec += seconds;
}

void RoundRecorder::touchDown(const engine::Vec2& at)
{
    // A second down without an up (the window lost the release): the old press ends here.
    if (!m_press.empty()) flushPress();
    m_press.push_back({touch(Kind::Down, at), m_timeSec});
}

void RoundRecorder::touchMove(const engine::Vec2& at)
{
    if (m_press.empty()) return;   // the engine ignores moves of a finger that is not down
    m_press.push_back({touch(Kind::Move, at), m_timeSec});
}

void RoundRecorder::touchUp(const engine::Vec2& at)
{
    if (m_press.empty()) return;
    m_press.push_back({touch(Kind::Up, at), m_timeSec});
    flushPress();
}

void RoundRecorder::keyPressed(Kind key)
{
    if (key != Kind::Back && key != Kind::Menu) return;
    RoundScript::Command command;
    command.kind = key;
    emit(command, m_timeSec, kFrameSec, true);
}

void RoundRecorder::answered(bool yes)
{
    RoundScript::Command command;
    command.kind = Kind::Answer;
    command.yes = yes;
    if (!m_press.empty()) {
        // Asked during the press: before the event of the press that caused it.
        const auto before = m_press.end() - 1;
        m_press.insert(before, {command, before->atSec});
        return;
    }
    if (m_lastInputLine < 0) {
        // Nothing was touched yet: before the wait that will cover the time until now.
        m_lines.push_back(RoundScript::format(command));
        return;
    }
    m_lines.insert(m_lines.begin() + m_lastInputLine, RoundScript::format(command));
    ++m_lastInputLine;
}

// ---------------------------------------------------------------------------------------
std::string RoundRecorder::getText() const
{
    RoundRecorder finished = *this;
    finished.flushPress();
    std::string text = kHeader;
    for (const std::string& line : finished.m_lines) text += line + "\n";
    return text;
}

bool RoundRecorder::canWriteTo(const std::string& path, std::string& problem)
{
    namespace fs = std::filesystem;
    if (path.empty()) {
        problem = "no file named";
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        problem = "it is a folder";
        return false;
    }
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
        problem = "the folder " + folder.string() + " does not exist";
        return false;
    }
    // An existing file must take writing; a new one needs a folder that takes new files.
    const bool exists = fs::exists(path, ec);
    if (::access(exists ? path.c_str() : folder.c_str(), W_OK) != 0) {
        problem = (exists ? "the file " + path : "the folder " + folder.string()) + " is read-only";
        return false;
    }
    return true;
}

bool RoundRecorder::save(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        engine::logDebug("RoundRecorder::save", "cannot write " + path);
        return false;
    }
    file << getText();
    file.close();
    if (!file) {
        engine::logDebug("RoundRecorder::save", "writing failed: " + path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The wait up to `atSec` (whole frames of the replay's time), then the command, which
// itself takes `replaySec` to replay.
void RoundRecorder::emit(const RoundScript::Command& command, double atSec, double replaySec, bool isInput)
{
    const long frames = std::lround((atSec - m_replaySec) / kFrameSec);
    if (frames > 0) {
        RoundScript::Command wait;
        wait.kind = Kind::Wait;
        wait.seconds = std::round(static_cast<float>(frames) * kFrameSec * 1000.0f) / 1000.0f;
        m_lines.push_back(RoundScript::format(wait));
        m_replaySec += static_cast<double>(frames) * kFrameSec;
    }
    if (isInput) m_lastInputLine = static_cast<int>(m_lines.size());
    m_lines.push_back(RoundScript::format(command));
    m_replaySec += replaySec;
}

void RoundRecorder::flushPress()
{
    if (m_press.empty()) return;
    if (pressIsTap()) {
        RoundScript::Command tap = m_press.front().command;
        double downSec = 0.0;
        for (const Held& held : m_press) {
            if (held.command.kind == Kind::Down) {
                tap.from = held.command.from;
                downSec = held.atSec;
            }
        }
        tap.kind = Kind::Tap;
        for (const Held& held : m_press) {
            if (held.command.kind == Kind::Answer) emit(held.command, downSec, 0.0, false);
        }
        emit(tap, downSec, 2.0 * kFrameSec, true);   // a tap replays as two frames
    } else {
        for (const Held& held : m_press) {
            emit(held.command, held.atSec, 0.0, held.command.kind != Kind::Answer);
        }
    }
    m_press.clear();
}

bool RoundRecorder::pressIsTap() const
{
    const Held* down = nullptr;
    const Held* up = nullptr;
    for (const Held& held : m_press) {
        if (held.command.kind == Kind::Down) down = &held;
        if (held.command.kind == Kind::Up) up = &held;
    }
    if (!down || !up || up->atSec - down->atSec > kTapMaxSec + 1e-6) return false;
    for (const Held& held : m_press) {
        if (held.command.kind == Kind::Answer) continue;
        if (held.command.from.distance(down->command.from) > kTapSlop) return false;
    }
    return true;
}

RoundScript::Command RoundRecorder::touch(Kind kind, const engine::Vec2& at)
{
    RoundScript::Command command;
    command.kind = kind;
    command.from = engine::Vec2(roundPosition(at.x), roundPosition(at.y));
    return command;
}
