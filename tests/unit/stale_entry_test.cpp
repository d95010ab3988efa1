// stale_entry_test.cpp -- which registered uninstall commands name this one.
#include <gtest/gtest.h>

#include <string>

#include "uninstall/stale_entry.h"

// Runs CommandNamesLog over registered command lines and checks its return value together with the
// program part it writes to the caller's buffer. The result is 1 when program and log both match,
// 2 when only the log does, and 0 otherwise, with an empty program.
static const char kProgram[] = "C:\\WINDOWS\\Unsu.exe";
// The blanks here stand unquoted after /U:, so the log is the whole rest of the value; one
// trailing blank already makes it another log.
static const char kLog[] = "C:\\Program Files\\My Product\\Unsu.su";

// `program` is spelled as in `value`, without quotes: a match ignores case but the output keeps
// the registered letters.
struct CommandCase { const char *name; const char *value; int want; const char *program; };
static const CommandCase kCases[] = {
    { "as registered", "C:\\WINDOWS\\Unsu.exe /U:C:\\Program Files\\My Product\\Unsu.su", 1, kProgram },
    { "other letters", "c:\\windows\\UNSU.EXE /u:c:\\program files\\my product\\unsu.SU", 1,
      "c:\\windows\\UNSU.EXE" },
    { "program quoted", "\"C:\\WINDOWS\\Unsu.exe\" /U:C:\\Program Files\\My Product\\Unsu.su", 1, kProgram },
    { "another program", "C:\\Old\\Unsu.exe /U:C:\\Program Files\\My Product\\Unsu.su", 2, "C:\\Old\\Unsu.exe" },
    { "a blank in the program", "C:\\My Windows\\Unsu.exe /U:C:\\Program Files\\My Product\\Unsu.su", 2,
      "C:\\My Windows\\Unsu.exe" },
    { "another log", "C:\\WINDOWS\\Unsu.exe /U:C:\\Program Files\\My Product\\Unsu01.su", 0, "" },
    { "the log with more behind", "C:\\WINDOWS\\Unsu.exe /U:C:\\Program Files\\My Product\\Unsu.su ", 0, "" },
    { "older form, no switch", "C:\\Setup\\Setup.exe", 0, "" },
    { "a switch without blank", "C:\\WINDOWS\\Unsu.exe/U:C:\\Program Files\\My Product\\Unsu.su", 0, "" },
    { "quote not closed", "\"C:\\WINDOWS\\Unsu.exe /U:C:\\Program Files\\My Product\\Unsu.su", 0, "" },
    { "text between quote and switch", "\"C:\\WINDOWS\\Unsu.exe\"x /U:C:\\Program Files\\My Product\\Unsu.su", 0, "" },
    { "no program", " /U:C:\\Program Files\\My Product\\Unsu.su", 0, "" },
    { "empty quotes", "\"\" /U:C:\\Program Files\\My Product\\Unsu.su", 0, "" },
    { "empty", "", 0, "" },
    { "switch only", "C:\\WINDOWS\\Unsu.exe /U:", 0, "" },
};

TEST(CommandNamesLog, MatchesThisCommandOnly) {
    for (const CommandCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Left unset, so the rows wanting "" show that a refusal writes the terminator too.
        char program[256];
        EXPECT_EQ(c.want, CommandNamesLog(c.value, kProgram, kLog, program, sizeof program));
        EXPECT_EQ(std::string(c.program), program);
    }
}

TEST(CommandNamesLog, AProgramPartLongerThanItsBufferIsNoMatch) {
    // The program part is 3 + 300 + 9 = 312 characters against a 256-byte buffer; the log matches,
    // so a shorter path would give 2.
    std::string value = "C:\\" + std::string(300, 'p') + "\\Unsu.exe /U:" + kLog;
    char program[256];
    EXPECT_EQ(0, CommandNamesLog(value.c_str(), kProgram, kLog, program, sizeof program));
    EXPECT_EQ(std::string(), program);
}
