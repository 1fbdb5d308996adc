#pragma once

// The program's log on standard error, as the person running `play` reads it: every line of
// the engine's log ("D/KTUtils: ..."), except the routine ones written at every page change
// (the resources released), which show only with KT_LOG_VERBOSE=1. Lines that say something
// went wrong stand out that way. Tests keep the engine's own output.
class PlayLog {
public:
    // Puts the filter in place of the engine's standard-error output for the rest of the run.
    static void install();
    // Whether a line of this text is a routine one.
    [[nodiscard]] static bool isRoutine(const char* text);
};
