// uninstaller_registration_test.cpp -- the log file's name search, the uninstall commands, the key path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "engine/uninstaller_registration.h"
#include "startup/command_line.h"

// The files that "exist" for a name search.
static int InSet(void *ctx, const char *path)
{
    // ctx must point at a std::set<std::string>, which the caller passes beside InSet. Names match
    // exactly, letter case included.
    return static_cast<std::set<std::string> *>(ctx)->count(path) != 0;
}

// folder + "Unsu.su" and the numbered names 01..last.
static std::set<std::string> LogNames(const std::string &folder, int last)
{
    // Unsu.su goes in before the loop, so last = 0 gives that one name and last = 98 gives 99
    // names.
    std::set<std::string> names = { folder + "Unsu.su" };
    for (int n = 1; n <= last; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "Unsu%02d.su", n);
        names.insert(folder + name);
    }
    return names;
}

static const std::string kProg = "C:\\Prog\\";
static const std::string kWin = "C:\\WINDOWS\\";

TEST(FindFreeLogName, TakesUnsuSuThenTheFirstFreeNumber) {
    struct Case { const char *name; std::set<std::string> existing; const char *want; };
    const Case cases[] = {
        { "nothing there", {}, "C:\\Prog\\Unsu.su" },
        { "Unsu.su there", LogNames(kProg, 0), "C:\\Prog\\Unsu01.su" },
        { "up to 09 there", LogNames(kProg, 9), "C:\\Prog\\Unsu10.su" },
        { "a gap is filled", { kProg + "Unsu.su", kProg + "Unsu02.su" }, "C:\\Prog\\Unsu01.su" },
        { "numbered only", { kProg + "Unsu01.su" }, "C:\\Prog\\Unsu.su" },
        { "all but the last", LogNames(kProg, 97), "C:\\Prog\\Unsu98.su" },
        { "other folders do not count", LogNames(kWin, 98), "C:\\Prog\\Unsu.su" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> existing = c.existing;
        char out[UNINSTALL_LOG_PATH_SIZE];
        ASSERT_EQ(LogNameFound, FindFreeLogName(kProg.c_str(), InSet, &existing, out));
        EXPECT_STREQ(c.want, out);
    }
}

// LogNames(kProg, 98) holds Unsu.su and Unsu01.su to Unsu98.su. With these 99 taken the search
// must say so and hand back an empty path, because a reused name would be that of an earlier
// installation's log.
TEST(FindFreeLogName, NeverChoosesAnEarlierLogWhenAll99Exist) {
    std::set<std::string> existing = LogNames(kProg, 98);
    char out[UNINSTALL_LOG_PATH_SIZE];
    EXPECT_EQ(LogNamesTaken, FindFreeLogName(kProg.c_str(), InSet, &existing, out));
    EXPECT_STREQ("", out);
}

// A folder of `length` characters, ending in a backslash.
static std::string FolderOf(size_t length)
{
    // The drive part takes three characters and the last backslash one, so a length of 120 leaves
    // 116 letters between them. length must be at least 4, or the unsigned subtraction wraps.
    return "C:\\" + std::string(length - 4, 'a') + "\\";
}

TEST(FindFreeLogName, RefusesAPathUninstallModeCannotTake) {
    std::set<std::string> none;
    char out[UNINSTALL_LOG_PATH_SIZE];
    // 120 + "Unsu.su" is 127 characters: the longest path "/U:" takes.
    ASSERT_EQ(LogNameFound, FindFreeLogName(FolderOf(120).c_str(), InSet, &none, out));
    EXPECT_EQ(127u, std::string(out).size());
    EXPECT_EQ(LogNameTooLong, FindFreeLogName(FolderOf(121).c_str(), InSet, &none, out));
    // out still held the path from the successful call, so this also shows that a refusal clears
    // it.
    EXPECT_STREQ("", out);
    // Unsu.su fits, but it exists and Unsu01.su is two characters longer.
    std::set<std::string> first = { FolderOf(120) + "Unsu.su" };
    EXPECT_EQ(LogNameTooLong, FindFreeLogName(FolderOf(120).c_str(), InSet, &first, out));
}

// The Windows folder stands in when the target is empty or too long: FolderOf(125) plus the seven
// characters of Unsu.su is 132, over the 127 allowed. A target whose names are all taken is
// reported as such, without a second search.
TEST(BuildUninstallLogPath, UsesTheTargetFolderElseTheWindowsFolder) {
    struct Case { const char *name; std::string target; std::set<std::string> existing; int result; std::string want; };
    const Case cases[] = {
        { "target folder", kProg, {}, LogNameFound, kProg + "Unsu.su" },
        { "second installation there", kProg, LogNames(kProg, 0), LogNameFound, kProg + "Unsu01.su" },
        { "empty target folder", "", {}, LogNameFound, kWin + "Unsu.su" },
        { "empty target, Windows log there", "", LogNames(kWin, 0), LogNameFound, kWin + "Unsu01.su" },
        { "a target folder too long for the command", FolderOf(125), {}, LogNameFound, kWin + "Unsu.su" },
        { "all taken in the target: no fallback", kProg, LogNames(kProg, 98), LogNamesTaken, "" },
        { "all taken in the Windows folder", "", LogNames(kWin, 98), LogNamesTaken, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> existing = c.existing;
        char out[UNINSTALL_LOG_PATH_SIZE];
        EXPECT_EQ(c.result, BuildUninstallLogPath(c.target.c_str(), kWin.c_str(), InSet, &existing, out));
        EXPECT_EQ(c.want, out);
    }
}

TEST(BuildUninstallCommand, QuotesOnlyAnUninstallerPathWithBlanks) {
    struct Case { const char *program; const char *log; const char *want; };
    const Case cases[] = {
        { "C:\\WINDOWS\\Unsu.exe", "C:\\Prog\\Unsu.su", "C:\\WINDOWS\\Unsu.exe /U:C:\\Prog\\Unsu.su" },
        { "C:\\WINDOWS\\Unsu.exe", "C:\\Program Files\\Acme Disc\\Unsu01.su",
          "C:\\WINDOWS\\Unsu.exe /U:C:\\Program Files\\Acme Disc\\Unsu01.su" },
        { "C:\\My Windows\\Unsu.exe", "C:\\P Q\\Unsu.su", "\"C:\\My Windows\\Unsu.exe\" /U:C:\\P Q\\Unsu.su" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        char out[UNINSTALL_COMMAND_SIZE];
        ASSERT_EQ(1, BuildUninstallCommand(c.program, c.log, out, sizeof out));
        EXPECT_STREQ(c.want, out);
    }
    // The program path has 19 characters, so it fits here with its NUL, but the switch and the log
    // path do not. The call must fail and leave an empty string, not a command cut off after the
    // program.
    char small[20];
    EXPECT_EQ(0, BuildUninstallCommand("C:\\WINDOWS\\Unsu.exe", "C:\\P\\Unsu.su", small, sizeof small));
    EXPECT_STREQ("", small);
}

// The quiet command, started, scans as a silent uninstall of the same log,
// whatever blanks the paths hold; one character short of room, nothing.
TEST(BuildQuietUninstallCommand, ScansAsASilentUninstallOfTheSameLog) {
    struct Case { const char *program; const char *log; const char *want; };
    const Case cases[] = {
        { "C:\\WINDOWS\\Unsu.exe", "C:\\Prog\\Unsu.su", "C:\\WINDOWS\\Unsu.exe /S /U:C:\\Prog\\Unsu.su" },
        { "C:\\My Windows\\Unsu.exe", "C:\\P Q\\Unsu01.su",
          "\"C:\\My Windows\\Unsu.exe\" /S /U:C:\\P Q\\Unsu01.su" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        char out[UNINSTALL_COMMAND_SIZE];
        ASSERT_EQ(1, BuildQuietUninstallCommand(c.program, c.log, out, sizeof out));
        EXPECT_STREQ(c.want, out);
        // Step over the program to reach the switches: 19 characters in the first case, 22 plus
        // the two quotes in the second. The scan gets the rest, starting with the blank before /S.
        const char *arguments = out + strlen(c.program) + (out[0] == '"' ? 2 : 0);
        CommandLine found;
        ASSERT_EQ(RunUninstall, ScanCommandLineSwitches(arguments, &found));
        EXPECT_EQ(1, found.silentMode);
        // The second log path holds a blank, so this fails if the scan ends the path at the first
        // blank.
        EXPECT_STREQ(c.log, found.logPath);
        char exact[64];
        size_t need = strlen(c.want) + 1;
        // need is passed on as the buffer size, so a longer case must stop here before the builder
        // is told of room that exact does not have. The second command has 47 characters and needs
        // 48 bytes.
        ASSERT_LE(need, sizeof exact);
        EXPECT_EQ(1, BuildQuietUninstallCommand(c.program, c.log, exact, need));
        EXPECT_EQ(0, BuildQuietUninstallCommand(c.program, c.log, exact, need - 1));
        EXPECT_STREQ("", exact);
    }
}

// Blanks are dropped wherever they stand, the double one included, and the letters keep their
// case.
TEST(BuildUninstallKeyPath, NamesTheTitleWithoutBlanks) {
    char out[UNINSTALL_KEY_SIZE];
    ASSERT_EQ(1, BuildUninstallKeyPath("Acme PacketDisc  Companion", out, sizeof out));
    EXPECT_STREQ("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AcmePacketDiscCompanion", out);
    // Only blanks: the name would be empty and the path the Uninstall key itself.
    EXPECT_EQ(0, BuildUninstallKeyPath("   ", out, sizeof out));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, BuildUninstallKeyPath("", out, sizeof out));
    // The longest Title (63 characters) fits.
    std::string longest(TITLE_TEXT_SIZE - 1, 'T');
    ASSERT_EQ(1, BuildUninstallKeyPath(longest.c_str(), out, sizeof out));
    EXPECT_EQ(longest, std::string(out).substr(std::string(out).rfind('\\') + 1));
    // The fixed part of the path, up to the backslash after Uninstall, is already 52 characters,
    // so 40 bytes cannot hold even that.
    char small[40];
    EXPECT_EQ(0, BuildUninstallKeyPath("Acme", small, sizeof small));
    EXPECT_STREQ("", small);
}
