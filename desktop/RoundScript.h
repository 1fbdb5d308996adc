#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// A scripted round: a plain text of commands, one a line. '#' starts a comment (anywhere on
// a line); blank lines are skipped. Positions are design units (768 x 1363, y up); times are
// seconds. A coordinate may instead be counted from an edge of the visible area, for the
// controls that stand against the screen's edges whatever its shape: x as L<n> (n units right
// of the visible left edge) or R<n> (n left of the visible right edge), y as B<n> (above the
// visible bottom) or T<n> (below the visible top). "tap L60 T153" is the popup menu's button
// on every screen.
//
//   wait <s>                     frames of 1/60 s until s seconds have passed
//   waitscene <s>                frames until the running scene changes, at most s seconds
//   tap <x> <y>                  down, a frame, up at the same point, a frame
//   drag <x1> <y1> <x2> <y2> <s> down, a frame, moves along the line for s seconds, up, a frame
//   down|move|up <x> <y>         one touch event, delivered with the next frame that runs
//   back | menu                  the hardware key pressed and released, a frame
//   answer <Y|N>                 the answer to the next yes/no question (y and n too)
//   shot <name>                  out/<name>.png of the current frame; name of [A-Za-z0-9._-]
//   page <n>                     a page change to page n (1..99) through the loading page, as
//                                the debug page menu does: for pages no touch reaches yet
//   within <name>                the plain numbers of the touch lines that follow are points in
//                                the space of the node of that name on the screen (its content
//                                box from (0, 0)), wherever the page has put it; edge distances
//                                stay as they are. "within" alone goes back to design units
//
// Parsing never stops at a bad line: the line is reported with its number and skipped.
class RoundScript {
public:
    enum class Kind { Wait, WaitScene, Tap, Drag, Down, Move, Up, Back, Menu, Answer, Shot, Page, Within };

    // Where a coordinate is counted from.
    enum class Edge : char { Design, Left, Right, Bottom, Top };

    struct Command {
        Kind kind = Kind::Wait;
        int line = 0;              // 1-based, in the text it was read from
        engine::Vec2 from;         // tap, drag, down, move, up (as written; see the edges)
        engine::Vec2 to;           // drag
        Edge fromX = Edge::Design, fromY = Edge::Design;
        Edge toX = Edge::Design, toY = Edge::Design;
        float seconds = 0.0f;      // wait, waitscene, drag
        bool yes = true;           // answer
        std::string name;          // shot; within (empty: design units again)
        int page = 0;              // page
    };

    struct Problem {
        int line = 0;
        std::string message;       // what is wrong, naming the offending word
    };

    // Reads every line of `text`.
    [[nodiscard]] static RoundScript parse(const std::string& text);
    // Reads a file; false (and nothing read) when it cannot be opened.
    [[nodiscard]] static bool loadFile(const std::string& path, RoundScript& out);

    [[nodiscard]] const std::vector<Command>& getCommands() const { return m_commands; }
    [[nodiscard]] const std::vector<Problem>& getProblems() const { return m_problems; }

    // The command as one script line (numbers in their shortest form), as parse reads it.
    [[nodiscard]] static std::string format(const Command& command);
    // A point as written, in design units on a screen whose visible area is `visible`.
    [[nodiscard]] static engine::Vec2 resolve(const engine::Vec2& value, Edge x, Edge y,
                                              const engine::Rect& visible);
    // The word that starts a command of this kind.
    [[nodiscard]] static const char* keyword(Kind kind);

    // Whether a shot name is safe as a file name in the output folder.
    [[nodiscard]] static bool isValidShotName(const std::string& name);

private:
    void parseLine(const std::string& line, int number);

    std::vector<Command> m_commands;
    std::vector<Problem> m_problems;
};
