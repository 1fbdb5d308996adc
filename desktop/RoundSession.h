#pragma once

#include <string>

#include "desktop/RoundPlayer.h"
#include "desktop/RoundScript.h"

// One scripted round from its file to the contact sheet: reads the script (each bad line
// reported with its number), plays it through the runner's hooks with the shots going to
// `outFolder`, then tiles the shots into <outFolder>/contact-sheet.png. Every line for the
// person running it is printed, prefixed "play: ".
class RoundSession {
public:
    static constexpr const char* kContactSheetName = "contact-sheet.png";

    // False when the script cannot be read, a shot or the sheet cannot be written, or the
    // program ended before the round did. `hooks.report` is filled in when empty.
    [[nodiscard]] static bool play(const std::string& scriptPath, RoundPlayer::Hooks hooks,
                                   const std::string& outFolder);
    // Whether pictures can be written into `folder` (made when missing); else `problem`.
    [[nodiscard]] static bool canWriteInto(const std::string& folder, std::string& problem);
    // The same for a script already read; `name` stands for it in the lines printed.
    [[nodiscard]] static bool play(const RoundScript& script, const std::string& name, RoundPlayer::Hooks hooks,
                                   const std::string& outFolder);
};
