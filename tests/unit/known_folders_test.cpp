// known_folders_test.cpp -- folder texts from what the system gave: the
// backslash rule of each folder and the edge at 127 characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "startup/known_folders.h"

// "C:\" followed by names up to n characters in all.
static std::string FolderOf(size_t n, char last = 'x')
{
    // This start is 47 characters long. The loop pads it to n - 1 and last makes it n, so n must
    // be at least 48; a smaller n would still give 48 characters.
    std::string s = "C:\\Documents and Settings\\All Users\\Start Menu\\";
    while (s.size() < n - 1)
        s += 'p';
    s += last;
    return s;
}

// result is needed beside want because a lone backslash has two meanings: with 1 the system gave
// no folder, with 0 it gave one that does not fit. shortForm may be null or empty, and both mean
// there is none.
struct FolderCase { const char *name; std::string value; const char *shortForm; int rule; std::string want; int result; };

TEST(MakeFolderText, EveryFolderEndsInItsBackslashWithin127Characters) {
    const std::string v126 = FolderOf(126), v127 = FolderOf(127), s127 = FolderOf(127, '\\');
    const std::string s126 = FolderOf(126, '\\');
    // The text may hold 127 characters, its backslash included. A value of 126 therefore takes
    // one, while 127 without one would need 128 and falls back to the short form, which must
    // itself fit. The rules differ for a value that already ends in a backslash: BackslashAlways
    // adds a second one while there is room, as for s126, and keeps s127 as it is;
    // BackslashIfAbsent adds none.
    const FolderCase cases[] = {
        { "always: appended",                    "C:\\Menu", nullptr, BackslashAlways, "C:\\Menu\\", 1 },
        { "always: unreadable is the root",      "",         nullptr, BackslashAlways, "\\", 1 },
        { "always: 126 characters take it",      v126,       nullptr, BackslashAlways, v126 + "\\", 1 },
        { "always: 127 use the short form",      v127, "C:\\DOCUME~1\\ALLUSE~1\\STARTM~1\\PPPPPP~1", BackslashAlways,
          "C:\\DOCUME~1\\ALLUSE~1\\STARTM~1\\PPPPPP~1\\", 1 },
        { "always: 127 without a short form",    v127,       nullptr, BackslashAlways, "\\", 0 },
        { "always: 127 with a short form of 127", v127,      v127.c_str(), BackslashAlways, "\\", 0 },
        { "always: 127 ending in one kept",      s127,       nullptr, BackslashAlways, s127, 1 },
        { "always: a second one when it fits",   s126,       nullptr, BackslashAlways, s126 + "\\", 1 },
        { "if absent: a drive's root",           "C:\\",     nullptr, BackslashIfAbsent, "C:\\", 1 },
        { "if absent: appended",                 "C:\\WINDOWS", nullptr, BackslashIfAbsent, "C:\\WINDOWS\\", 1 },
        { "if absent: 126 characters take it",   v126,       nullptr, BackslashIfAbsent, v126 + "\\", 1 },
        { "if absent: 127 ending in one",        s127,       nullptr, BackslashIfAbsent, s127, 1 },
        { "if absent: 127 use the short form",   v127,       "C:\\WINNT", BackslashIfAbsent, "C:\\WINNT\\", 1 },
        { "if absent: 127 without a short form", v127,       "",      BackslashIfAbsent, "\\", 0 },
        { "if absent: unreadable",               "",         nullptr, BackslashIfAbsent, "\\", 1 },
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        char folder[FOLDER_TEXT_SIZE];
        // Filled with a letter so that neither zeroed memory nor the text of the row before can
        // pass for a result.
        std::memset(folder, 'z', sizeof folder);
        EXPECT_EQ(c.result, MakeFolderText(c.value.c_str(), c.shortForm, c.rule, folder));
        EXPECT_EQ(c.want, folder);
        size_t n = std::strlen(folder);
        EXPECT_LE(n, (size_t)FOLDER_TEXT_SIZE - 1);
        // Needs a text of at least one character, which holds because even the fallback is a
        // backslash.
        EXPECT_EQ('\\', folder[n - 1]);
    }
}

// Asks about the long form alone, with no short form to help. Under BackslashAlways 127 characters
// fit only if the last is already a backslash, since then none has to be added. 128 characters
// fail even when they end in one.
TEST(FolderTextFits, TheLimitIs127WithTheBackslash) {
    EXPECT_EQ(1, FolderTextFits(FolderOf(126).c_str(), BackslashAlways));
    EXPECT_EQ(0, FolderTextFits(FolderOf(127).c_str(), BackslashAlways));
    EXPECT_EQ(1, FolderTextFits(FolderOf(127, '\\').c_str(), BackslashAlways));
    EXPECT_EQ(0, FolderTextFits(FolderOf(128, '\\').c_str(), BackslashIfAbsent));
    EXPECT_EQ(0, FolderTextFits(FolderOf(127).c_str(), BackslashIfAbsent));
}
