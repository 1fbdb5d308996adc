/*
 * Plays a round script and prints how it went, from reading the file to tiling the shots. The
 * overload that takes a path only loads the script and passes it on; the other reports bad lines,
 * adjusts the hooks, runs the player and then builds the sheet. An output folder that takes no
 * files does not stop the round, but its shots then fail.
 */
#include "desktop/RoundSession.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "desktop/ContactSheet.h"
#include "desktop/RoundScript.h"

bool RoundSession::canWriteInto(const std::string& folder, std::string& problem)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that already exists is not an error here. The call does create missing folders, so
    // asking the question can change the disk.
    fs::create_directories(folder, ec);
    // The order matters: is_directory overwrites ec, and the short circuit keeps the error of
    // create_directories for the message.
    if (ec || !fs::is_directory(folder, ec)) {
        problem = "the folder cannot be made (" + (ec ? ec.message() : std::string("not a folder")) + ")";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        problem = "the folder is read-only";
        return false;
    }
    return true;
}

bool RoundSession::play(const std::string& scriptPath, RoundPlayer::Hooks hooks, const std::string& outFolder)
{
    RoundScript script;
    if (!RoundScript::loadFile(scriptPath, script)) {
        std::printf("play: cannot read the round %s\n", scriptPath.c_str());
        return false;
    }
    std::printf("play: the round is %s\n", scriptPath.c_str());
    return play(script, std::filesystem::path(scriptPath).filename().string(), std::move(hooks), outFolder);
}

bool RoundSession::play(const RoundScript& script, const std::string& name, RoundPlayer::Hooks hooks,
                        const std::string& outFolder)
{
    for (const RoundScript::Problem& problem : script.getProblems()) {
        std::printf("play: %s:%d: %s; skipped\n", name.c_str(), problem.line, problem.message.c_str());
    }
    std::printf("play: playing the round %s (%zu commands)\n", name.c_str(), script.getCommands().size());

    // Filled in before the folder check, because the wrapper below captures this function and
    // calls it.
    if (!hooks.report) {
        hooks.report = [name](const std::string& line) { std::printf("play: %s: %s\n", name.c_str(), line.c_str()); };
    }
    std::string problem;
    if (!canWriteInto(outFolder, problem)) {
        // Checked once here rather than found out at every shot.
        std::printf("play: %s: %s; the round plays, but no picture can be written\n", outFolder.c_str(),
                    problem.c_str());
        hooks.saveFrame = [](const std::string&) { return false; };
        // The init capture copies the old function before hooks.report is replaced; a reference
        // would make the wrapper call itself without end. The filter goes by the text, so it drops
        // any line containing "could not write".
        hooks.report = [report = hooks.report](const std::string& line) {
            if (line.find("could not write") == std::string::npos) report(line);
        };
    }
    RoundPlayer player(std::move(hooks), outFolder);
    const bool finished = player.play(script);
    if (!finished) std::printf("play: the program ended before the round did\n");
    if (player.getFailedShotCount() > 0)
        std::printf("play: %d shots could not be written to %s\n", player.getFailedShotCount(), outFolder.c_str());

    const std::vector<std::string>& shots = player.getShotPaths();
    // With no shots there is nothing to tile, and a missing sheet does not count against the
    // result.
    if (shots.empty()) {
        if (player.getFailedShotCount() == 0) std::printf("play: the round took no shots; no contact sheet\n");
        return finished && player.haveAllShotsBeenWritten();
    }
    const std::string sheet = (std::filesystem::path(outFolder) / kContactSheetName).string();
    // The sheet is made from the shots that exist even when the round ended early or some shots
    // failed; the result is still false then.
    const bool sheetWritten = ContactSheet::writeFromFiles(shots, sheet);
    if (sheetWritten) {
        std::printf("play: wrote %s (%zu shots)\n", sheet.c_str(), shots.size());
    } else {
        std::printf("play: could not write %s\n", sheet.c_str());
    }
    return finished && player.haveAllShotsBeenWritten() && sheetWritten;
}
