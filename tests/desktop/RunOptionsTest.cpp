/*
 * Checks that parseFrameSize reads a width and a height joined by x or X, takes sides from 1 to
 * 4096, and refuses anything else.
 */
#include <gtest/gtest.h>

#include "desktop/RunOptions.h"

namespace {

TEST(RunOptions, FrameSizeReadsOnlyWholeSidesInRange)
{
    struct Case {
        const char* text;
        bool ok;
        // Compared only when ok is true; the zeros in the refused cases are fillers.
        int width, height;
    };
    const Case cases[] = {
        {"540x960", true, 540, 960},  {"1536X2048", true, 1536, 2048}, {"1x1", true, 1, 1},
        {"4096x4096", true, 4096, 4096}, {"4097x10", false, 0, 0},    {"0x960", false, 0, 0},
        {"-540x960", false, 0, 0},    {"540x", false, 0, 0},         {"x960", false, 0, 0},
        {"540*960", false, 0, 0},     {"540x960x3", false, 0, 0},    {"540.5x960", false, 0, 0},
        {" 540x960", false, 0, 0},    {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case has a side of 7, so a refused text that still wrote to either output would show.
        int width = 7;
        int height = 7;
        EXPECT_EQ(RunOptions::parseFrameSize(c.text, width, height), c.ok);
        EXPECT_EQ(width, c.ok ? c.width : 7);
        EXPECT_EQ(height, c.ok ? c.height : 7);
    }
}

} // namespace
