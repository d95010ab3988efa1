// progress_test.cpp -- when supack build shows progress, and what a step says.
#include <gtest/gtest.h>

#include "supack/progress.h"

// Checks two decisions behind build progress: which mode the flags and the byte count lead to, and
// how one step's text reads. The first test runs a table of cases; the second moves one
// BuildProgress from start to end.
struct ModeCase { const char *name; int quiet, asked, terminal; size_t bytes; ProgressMode want; };
// The first two rows fix the limit: exactly PROGRESS_FROM_BYTES stays off, one byte more shows
// progress.
static const ModeCase kModeCases[] = {
    { "small build on a terminal",          0, 0, 1, PROGRESS_FROM_BYTES,     ProgressOff },
    { "large build on a terminal",          0, 0, 1, PROGRESS_FROM_BYTES + 1, ProgressInPlace },
    { "large build into a pipe or log",     0, 0, 0, PROGRESS_FROM_BYTES + 1, ProgressOff },
    { "asked, into a pipe or log",          0, 1, 0, 10,                      ProgressLines },
    { "asked, on a terminal",               0, 1, 1, 10,                      ProgressInPlace },
    { "quiet wins over asked and terminal", 1, 1, 1, PROGRESS_FROM_BYTES + 1, ProgressOff },
};

TEST(ChooseProgressMode, ShowsProgressOnlyOnATerminalOrWhenAsked) {
    for (const ModeCase &c : kModeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, ChooseProgressMode(c.quiet, c.asked, c.terminal, c.bytes));
    }
}

TEST(ProgressText, NamesTheStepAndThePartDoneBeforeIt) {
    BuildProgress p;
    p.files = 12;
    p.bytesTotal = 1000;
    EXPECT_EQ("[script]   0%  the script (100 bytes)", ProgressText(p, 0, "the script", 100));
    // 415 of 1000 is 41.5 percent and must read 41, cut rather than rounded; the step's own 250
    // bytes are not counted.
    p.bytesDone = 415;
    EXPECT_EQ("[3/12]  41%  Item03 T|Bin\\app.exe (250 bytes)", ProgressText(p, 3, "Item03 T|Bin\\app.exe", 250));
    p.bytesDone = 1000;
    EXPECT_EQ("[check] 100%  reading the package back", ProgressText(p, 13, "reading the package back", 0));
}
