/*
 * Fills the runner's options from environment variables. Numbers go through small readers that
 * accept a value only when the whole of it parses, and parseFrameSize and readSeconds change their
 * outputs only on success, so the defaults survive a bad value. The display is looked up first
 * because it decides whether a default round is searched for.
 */
#include "desktop/RunOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// from_chars may already have set out when trailing characters, as in "540px", make this false, so
// parseFrameSize reads into locals first.
bool readWhole(const char* begin, const char* end, int& out)
{
    const auto [stop, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && stop == end && begin != end;
}

bool readSeconds(const std::string& text, double& out)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end || !std::isfinite(value) || value < 0.0) return false;
    out = value;
    return true;
}

bool isFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

RunOptions RunOptions::fromEnvironment()
{
    RunOptions options;
    options.hasDisplay = !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty();

    options.roundPath = environment("KT_ROUND");
    options.roundWasGiven = !options.roundPath.empty();
    // roundWasGiven stays false here, which keeps a default round apart from one named in
    // KT_ROUND.
    if (!options.roundWasGiven && !options.hasDisplay) options.roundPath = findDefaultRound();

    options.recordPath = environment("KT_RECORD");

    const std::string size = environment("KT_PLAY_SIZE");
    if (!size.empty() && !parseFrameSize(size, options.headlessWidth, options.headlessHeight)) {
        std::printf("play: KT_PLAY_SIZE=%s is not WxH (1 to %d); playing at %dx%d\n", size.c_str(), kLargestSide,
                    options.headlessWidth, options.headlessHeight);
    }

    options.demoScene = environment("KT_DEMO") == "1";

    const std::string seconds = environment("KT_PLAY_SECONDS");
    if (!seconds.empty() && !readSeconds(seconds, options.closeAfterSec)) {
        std::printf("play: KT_PLAY_SECONDS=%s is not a number of seconds; the window stays open\n", seconds.c_str());
    }
    return options;
}

bool RunOptions::parseFrameSize(const std::string& text, int& width, int& height)
{
    // "540x960" splits at index 3 into 540 and 960. In "540x960x2" the second side is "960x2" and
    // is refused, as is an empty side.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    if (!readWhole(text.data(), text.data() + x, w) || !readWhole(text.data() + x + 1, text.data() + text.size(), h))
        return false;
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) return false;
    width = w;
    height = h;
    return true;
}

std::string RunOptions::findDefaultRound()
{
    if (isFile(kDefaultRound)) return kDefaultRound;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    // Three steps up, the first only dropping the program's name: /repo/build/debug/play gives
    // /repo.
    const fs::path beside = program.parent_path().parent_path().parent_path() / kDefaultRound;
    return isFile(beside) ? beside.string() : "";
}
