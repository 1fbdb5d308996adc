#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class FiniteTimeAction;
}

// The reader of curve-path files, shared by the framework's and the game's readers.
//
// A curve-path file is a property list with "points", strings "{ax,ay}|{inx,iny}|{outx,outy}"
// (anchor, incoming and outgoing control point), and "curves", strings of point indices
// "0,1,2,3". Each curve becomes one movement list: a placing action at the anchor of its first
// index, then one absolute Bézier movement towards each further index i, from the outgoing
// control point of entry i - 1 to the incoming one of entry i. With the closing flag the last
// index is not used: the last movement returns to entry 0, from the outgoing control point of
// the last entry.
//
// Broken files never reach outside the points: a movement or placing whose entries are not in
// the file is left out (one log line per curve); a missing or unreadable position (no braces,
// no comma, no finite numbers) reads as (0, 0). Main thread only.
class KTCurvePath {
public:
    using MovementList = std::vector<engine::FiniteTimeAction*>;
    // Seconds of every Bézier movement of a curve of `indexCount` indices (all counted).
    using MovementSeconds = std::function<float(int indexCount)>;

    // One list per curve, in file order; empty when the file cannot be read. The actions are
    // autoreleased: run them this frame or retain them. `operation` names the caller in the
    // log lines.
    [[nodiscard]] static std::vector<MovementList> readActions(const std::string& file, bool closed,
                                                               const MovementSeconds& seconds,
                                                               const char* operation);
};
