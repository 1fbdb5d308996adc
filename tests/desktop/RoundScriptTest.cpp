// Reading round scripts: which lines become which commands, and which are refused.
#include <gtest/gtest.h>

#include <string>

#include "desktop/RoundScript.h"

namespace {

using Kind = RoundScript::Kind;

// One script runs through the parser with a line for each of the commands checked here, and the
// results are compared by position. The text also mixes in what a hand-written file may hold: a
// comment line, a blank line, leading spaces, a trailing comment and a Windows line end. None of
// these may yield a command or a problem.
TEST(RoundScript, ReadsEveryCommandWithItsArguments)
{
    const RoundScript script = RoundScript::parse(
        "# a comment line\n"
        "\n"
        "wait 1.5\n"
        "   tap 100 200   # a comment after a command\n"
        "drag 1 2 3.5 -4 0.25\n"
        "down 10 20\n"
        "move 11 21\n"
        "up 12 22\n"
        "back\n"
        "menu\n"
        "answer N\n"
        "answer y\n"
        "shot 01-start_page.v2\n"
        "waitscene 3\n"
        "wait 1e-1\r\n");
    EXPECT_TRUE(script.getProblems().empty());
    const auto& c = script.getCommands();
    // Fifteen lines give 13 commands, because the comment and the blank line add none. The
    // assertion stops the test here on a mismatch, before the indexing below could run past the
    // end.
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_FLOAT_EQ(c[0].seconds, 1.5f);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::Tap);
    EXPECT_EQ(c[1].from, engine::Vec2(100.0f, 200.0f));
    EXPECT_EQ(c[1].line, 4);
    EXPECT_EQ(c[2].kind, Kind::Drag);
    EXPECT_EQ(c[2].from, engine::Vec2(1.0f, 2.0f));
    EXPECT_EQ(c[2].to, engine::Vec2(3.5f, -4.0f));
    EXPECT_FLOAT_EQ(c[2].seconds, 0.25f);
    EXPECT_EQ(c[3].kind, Kind::Down);
    EXPECT_EQ(c[4].kind, Kind::Move);
    EXPECT_EQ(c[5].kind, Kind::Up);
    // A command with a single point keeps it in `from`; only a drag also fills `to`.
    EXPECT_EQ(c[5].from, engine::Vec2(12.0f, 22.0f));
    EXPECT_EQ(c[6].kind, Kind::Back);
    EXPECT_EQ(c[7].kind, Kind::Menu);
    EXPECT_EQ(c[8].kind, Kind::Answer);
    EXPECT_FALSE(c[8].yes);
    // The answer's letter is accepted in either case, unlike command words: `Tap` is refused in
    // the next test.
    EXPECT_TRUE(c[9].yes);
    EXPECT_EQ(c[10].kind, Kind::Shot);
    EXPECT_EQ(c[10].name, "01-start_page.v2");
    EXPECT_EQ(c[11].kind, Kind::WaitScene);
    EXPECT_FLOAT_EQ(c[12].seconds, 0.1f);   // a Windows line end does not spoil the number
}

// Each bad line is reported with its own line number and skipped; the good lines around it
// are still read.
TEST(RoundScript, ReportsBadLinesByNumberAndSkipsThem)
{
    struct Case {
        const char* line;
        // Only a part of the message, searched for as a substring, so the rest of the wording may
        // change freely.
        const char* problemMentions;
    };
    // Numbers must use up the whole word, be finite and fit a float: 1e40 is beyond a float's
    // largest value of about 3.4e38. Negative values are refused for times only, since coordinates
    // such as the -4 read above are valid.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command 'Tap'"},
        {"tap 1", "takes 2 arguments, got 1"},
        {"tap 1 2 3", "takes 2 arguments, got 3"},
        {"back now", "takes 0 arguments"},
        {"wait", "takes 1 argument, got 0"},
        {"tap 1x 2", "'1x' is not a usable number"},
        {"tap 1 ,2", "',2' is not a usable number"},
        {"wait nan", "'nan' is not a usable number"},
        {"wait inf", "'inf' is not a usable number"},
        {"wait 1e40", "'1e40' is not a usable number"},
        {"wait -1", "cannot be negative"},
        {"drag 1 2 3 4 -0.5", "cannot be negative"},
        {"answer maybe", "Y or N"},
        {"shot ../escape", "not a plain file name"},
        {"shot sub/name", "not a plain file name"},
        {"shot .hidden", "not a plain file name"},
        {"shot caf\xc3\xa9", "not a plain file name"},
        {"page 0", "page number from 1 to 99"},
        {"page 100", "page number from 1 to 99"},
        {"page 2.5", "page number from 1 to 99"},
        {"page spa", "page number from 1 to 99"},
        {"page", "takes 1 argument, got 0"},
        {"tap T60 100", "'T60' is not a usable number"}, // x counts from the left or right
        {"tap 100 L60", "'L60' is not a usable number"}, // y from the bottom or top
        {"tap L 100", "'L' is not a usable number"},
        {"drag 1 2 3 4 B1", "'B1' is not a usable number"}, // a time has no edge
        {"within face menu", "takes 1 argument, got 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const RoundScript script = RoundScript::parse(std::string("wait 1\n\n") + c.line + "\nwait 2\n");
        ASSERT_EQ(script.getProblems().size(), 1u);
        EXPECT_EQ(script.getProblems()[0].line, 3);
        EXPECT_NE(script.getProblems()[0].message.find(c.problemMentions), std::string::npos)
            << script.getProblems()[0].message;
        ASSERT_EQ(script.getCommands().size(), 2u);
        EXPECT_EQ(script.getCommands()[1].line, 4);
    }
}

// What the recorder writes through format() reads back as the same command.
TEST(RoundScript, FormattedCommandsReadBackUnchanged)
{
    // Includes fractions, negative coordinates, edge distances and both forms of `within`, with
    // and without a name.
    const RoundScript script = RoundScript::parse(
        "wait 0.117\nwaitscene 4\ntap 383.7 12.5\ndrag 0.1 1363 767.9 0 1.25\ndown 1 2\nmove -3.5 4\n"
        "up 5 6\nback\nmenu\nanswer N\nanswer Y\nshot end\npage 11\ntap L60 T60.5\n"
        "drag R10 B0 384 T1 0.5\nwithin face\nwithin\n");
    ASSERT_TRUE(script.getProblems().empty());
    std::string text;
    for (const auto& command : script.getCommands()) text += RoundScript::format(command) + "\n";
    const RoundScript again = RoundScript::parse(text);
    // Refused lines are skipped, so a formatted command that doesn't parse shows up here as a
    // smaller count.
    ASSERT_EQ(again.getCommands().size(), script.getCommands().size()) << text;
    for (size_t i = 0; i < script.getCommands().size(); ++i) {
        const auto& a = script.getCommands()[i];
        const auto& b = again.getCommands()[i];
        SCOPED_TRACE(RoundScript::format(a));
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.from, b.from);
        EXPECT_EQ(a.to, b.to);
        EXPECT_EQ(a.fromX, b.fromX);
        EXPECT_EQ(a.fromY, b.fromY);
        EXPECT_EQ(a.toX, b.toX);
        EXPECT_EQ(a.toY, b.toY);
        // Compared exactly, not within a tolerance: format() has to write enough digits for the
        // same float to come back.
        EXPECT_EQ(a.seconds, b.seconds);
        EXPECT_EQ(a.yes, b.yes);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.page, b.page);
    }
}

// An edge distance becomes a design point against that edge of the visible area; a plain
// number stays the design coordinate.
TEST(RoundScript, EdgeDistancesCountFromTheVisibleArea)
{
    const RoundScript script = RoundScript::parse("tap L60 T60\ntap R10 B150\ntap 384 B-5\n");
    ASSERT_TRUE(script.getProblems().empty());
    const auto& c = script.getCommands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].fromX, RoundScript::Edge::Left);
    EXPECT_EQ(c[0].fromY, RoundScript::Edge::Top);
    // Both areas are centred in a 768 by 1363 design: the tall one loses 77.3 units at each side,
    // the tablet one 169.5 at the top and bottom. Each therefore has one non-zero origin for the
    // edges to take into account.
    const engine::Rect tall(77.3f, 0.0f, 613.4f, 1363.0f); // 20:9
    const engine::Rect tablet(0.0f, 169.5f, 768.0f, 1024.0f);
    auto at = [&c](size_t i, const engine::Rect& visible) {
        return RoundScript::resolve(c[i].from, c[i].fromX, c[i].fromY, visible);
    };
    // Left is 77.3 + 60 = 137.3; y grows upwards, so top is 1363 - 60 = 1303.
    EXPECT_EQ(at(0, tall), engine::Vec2(137.3f, 1303.0f));
    // The same command on the other area: 0 + 60, and 169.5 + 1024 - 60 = 1133.5.
    EXPECT_EQ(at(0, tablet), engine::Vec2(60.0f, 1133.5f));
    // Right is 77.3 + 613.4 - 10 = 680.7.
    EXPECT_EQ(at(1, tall), engine::Vec2(680.7f, 150.0f));
    // A negative distance lies outside the edge, 169.5 - 5 = 164.5, and is not clamped to the
    // visible area; the plain 384 passes through unchanged.
    EXPECT_EQ(at(2, tablet), engine::Vec2(384.0f, 164.5f));
}

TEST(RoundScript, AMissingFileIsNotAnEmptyRound)
{
    // Filled beforehand, so that a load which cleared the script before failing would be noticed.
    RoundScript script = RoundScript::parse("wait 1\n");
    EXPECT_FALSE(RoundScript::loadFile("/nonexistent/round.txt", script));
    EXPECT_EQ(script.getCommands().size(), 1u) << "a failed load must leave the script alone";
}

} // namespace

namespace {

// The round `make play` plays is read without a bad line.
TEST(RoundScript, TheCommittedRoundReadsCleanly)
{
    RoundScript script;
    ASSERT_TRUE(RoundScript::loadFile(std::string(KT_SOURCE_DIR) + "/desktop/rounds/round.txt", script));
    // These failures don't end the test, so a single run lists every bad line of the round.
    for (const RoundScript::Problem& problem : script.getProblems())
        ADD_FAILURE() << "line " << problem.line << ": " << problem.message;
    bool shoots = false;
    for (const auto& command : script.getCommands()) shoots = shoots || command.kind == RoundScript::Kind::Shot;
    EXPECT_TRUE(shoots) << "a round without shots leaves no contact sheet";
}

} // namespace
