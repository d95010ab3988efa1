// command_line_test.cpp -- the "/A", "/U:", "/S", "/LOG=" and "/D=" switches
// and what is ordinary text; random command lines scanned within their text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "startup/command_line.h"

// Checks ScanCommandLine and ScanCommandLineSwitches against two tables of fixed command lines and
// then against random ones. The first table serves both scanners, which must agree on its mode and
// autoMode; the second covers the switches that fill a CommandLine. The random test has no
// expected results: it checks where the found pointers lie, which results may occur together, and
// that both scanners return the same mode and uninstall path.
struct ScanCase { const char *name; const char *cmd; int mode; int autoMode; const char *log; };
// A path after /U: runs to the end of the text, so its trailing blanks and quotes are part of the
// expected value. A switch need not start a word: both abc/U:p and /A/U:p yield the path p.
static const ScanCase kScanCases[] = {
    { "empty",                     "",                        RunInstall,   0, nullptr },
    { "unattended",                "/A",                      RunInstall,   1, nullptr },
    { "unattended lower case",     "/a",                      RunInstall,   1, nullptr },
    { "uninstall",                 "/U:C:\\x\\Unsu.su",       RunUninstall, 0, "C:\\x\\Unsu.su" },
    { "uninstall lower case",      "/u:log",                  RunUninstall, 0, "log" },
    { "path taken unchanged",      "/U:C:\\Program Files\\A B\\Unsu.su  ", RunUninstall, 0,
                                   "C:\\Program Files\\A B\\Unsu.su  " },
    { "quotes become the path",    "/U:\"C:\\a b\"",          RunUninstall, 0, "\"C:\\a b\"" },
    { "/A, blanks, then /U:",      "/A   /U:C:\\Program Files\\x.su", RunUninstall, 1,
                                   "C:\\Program Files\\x.su" },
    { "blank before the colon",    "/U :log",                 RunInstall,   0, nullptr },
    { "no colon",                  "/U log",                  RunInstall,   0, nullptr },
    { "other switch",              "/X /Q",                   RunInstall,   0, nullptr },
    { "/U: inside other text",     "abc/U:p",                 RunUninstall, 0, "p" },
    { "/A then a tab is no skip",  "/A\t/U:p",                RunUninstall, 1, "p" },
    { "/A followed directly by /U:","/A/U:p",                 RunUninstall, 1, "p" },
};

TEST(ScanCommandLine, RecognisesOnlyTheExactSwitches) {
    for (const ScanCase &c : kScanCases) {
        SCOPED_TRACE(c.name);
        // Both outputs start at the values that the rows without a switch expect, so those rows
        // pass whether the scanner writes them or leaves them alone.
        int autoMode = 0;
        const char *log = nullptr;
        EXPECT_EQ(c.mode, ScanCommandLine(c.cmd, &autoMode, &log));
        EXPECT_EQ(c.autoMode, autoMode);
        if (c.log)
            EXPECT_STREQ(c.log, log);
        else
            EXPECT_EQ(nullptr, log);
    }
}

TEST(ScanCommandLine, SwitchAtTheEndDoesNotStepPastTheText) {
    // "/A" with trailing blanks ends the text; the scan must stop at the NUL.
    char text[8] = { '/', 'A', ' ', ' ', 0, '/', 'U', ':' };
    int autoMode = 0;
    const char *log = nullptr;
    // The bytes behind the NUL spell /U:, so a scan that skipped blanks past the terminator would
    // return RunUninstall here.
    EXPECT_EQ(RunInstall, ScanCommandLine(text, &autoMode, &log));
    EXPECT_EQ(1, autoMode);
}

// The deployment switches: what each case must yield.  folder and log are
// the expected texts, nullptr for none.
struct SwitchCase {
    const char *name; const char *cmd; int mode; int autoMode; int silent;
    // folder and log can end before the command line does, so the scanner reports them as a
    // pointer and a length; uninstallLog is read up to the NUL.
    const char *uninstallLog; const char *folder; const char *log;
};
// /S turns on autoMode as well as silentMode. An unquoted /D= and /U: both take the rest of the
// line, so a switch behind them is part of their text, while /LOG= ends at a blank or its closing
// quote and the scan goes on. Order therefore matters: "/S /U:p" is silent, but "/U:p /S" is not
// and has the path "p /S".
static const SwitchCase kSwitchCases[] = {
    { "silent",                        "/S",                     RunInstall, 1, 1, nullptr, nullptr, nullptr },
    { "silent lower case",             "/s",                     RunInstall, 1, 1, nullptr, nullptr, nullptr },
    { "silent with a folder",          "/S /D=C:\\Other Place\\Charts", RunInstall, 1, 1, nullptr,
                                       "C:\\Other Place\\Charts", nullptr },
    { "folder alone, /A not set",      "/D=C:\\x",               RunInstall, 0, 0, nullptr, "C:\\x", nullptr },
    { "folder in lower case",          "/d=C:\\x",               RunInstall, 0, 0, nullptr, "C:\\x", nullptr },
    { "folder's trailing blanks go",   "/D=C:\\A B  \t ",        RunInstall, 0, 0, nullptr, "C:\\A B", nullptr },
    { "folder keeps its quotes",       "/D=\"C:\\A B\"",         RunInstall, 0, 0, nullptr, "\"C:\\A B\"", nullptr },
    { "the whole switch quoted",       "/S \"/D=C:\\A B\" ",      RunInstall, 1, 1, nullptr, "C:\\A B", nullptr },
    { "quoted, blanks inside the quote", "\"/D=C:\\A B \"",      RunInstall, 0, 0, nullptr, "C:\\A B", nullptr },
    { "quoted switch, no closing one", "\"/D=C:\\A B",           RunInstall, 0, 0, nullptr, "C:\\A B", nullptr },
    { "empty folder",                  "/S /D=",                 RunInstall, 1, 1, nullptr, "", nullptr },
    { "switches inside the folder",    "/D=C:\\a /S /U:x",       RunInstall, 0, 0, nullptr, "C:\\a /S /U:x", nullptr },
    { "/D without '=' is text",        "/D C:\\x",               RunInstall, 0, 0, nullptr, nullptr, nullptr },
    { "log to the next blank",         "/S /LOG=C:\\s.log /D=C:\\x", RunInstall, 1, 1, nullptr, "C:\\x", "C:\\s.log" },
    { "quoted log with blanks",        "/LOG=\"C:\\my logs\\s.log\" /S", RunInstall, 1, 1, nullptr, nullptr,
                                       "C:\\my logs\\s.log" },
    { "quoted log never closed",       "/S /LOG=\"C:\\a b",      RunInstall, 1, 1, nullptr, nullptr, "C:\\a b" },
    { "log in lower case, at the end", "/log=x.txt",             RunInstall, 0, 0, nullptr, nullptr, "x.txt" },
    { "empty log name",                "/LOG= /S",               RunInstall, 1, 1, nullptr, nullptr, "" },
    { "the later log wins",            "/LOG=a /LOG=b",          RunInstall, 0, 0, nullptr, nullptr, "b" },
    { "silent uninstall",              "/S /U:C:\\Program Files\\P\\Unsu.su", RunUninstall, 1, 1,
                                       "C:\\Program Files\\P\\Unsu.su", nullptr, nullptr },
    { "silent uninstall with a log",   "/S /LOG=C:\\u.log /U:C:\\P\\Unsu.su", RunUninstall, 1, 1,
                                       "C:\\P\\Unsu.su", nullptr, "C:\\u.log" },
    { "/S after /U: is the path's",    "/U:C:\\P\\Unsu.su /S",   RunUninstall, 0, 0, "C:\\P\\Unsu.su /S",
                                       nullptr, nullptr },
    { "/S directly before /U:",        "/S/U:p",                 RunUninstall, 1, 1, "p", nullptr, nullptr },
    { "/A and /S together",            "/A /S",                  RunInstall, 1, 1, nullptr, nullptr, nullptr },
    { "no '=' after /LOG",             "/LOG x /S",              RunInstall, 1, 1, nullptr, nullptr, nullptr },
};

// Null becomes the text (none), so a switch found with length 0 still differs from one that was
// not found.
static std::string Text(const char *p, size_t n) { return p ? std::string(p, n) : std::string("(none)"); }

TEST(ScanCommandLineSwitches, FindsTheDeploymentSwitches) {
    for (const SwitchCase &c : kSwitchCases) {
        SCOPED_TRACE(c.name);
        CommandLine found;
        EXPECT_EQ(c.mode, ScanCommandLineSwitches(c.cmd, &found));
        EXPECT_EQ(c.autoMode, found.autoMode);
        EXPECT_EQ(c.silent, found.silentMode);
        EXPECT_EQ(c.uninstallLog ? std::string(c.uninstallLog) : "(none)",
                  found.logPath ? std::string(found.logPath) : "(none)");
        EXPECT_EQ(c.folder ? std::string(c.folder) : "(none)", Text(found.folder, found.folderLength));
        EXPECT_EQ(c.log ? std::string(c.log) : "(none)", Text(found.messageLog, found.messageLogLength));
    }
}

TEST(ScanCommandLineSwitches, TheOriginalSwitchesScanAsBefore) {
    for (const ScanCase &c : kScanCases) {
        SCOPED_TRACE(c.name);
        CommandLine found;
        EXPECT_EQ(c.mode, ScanCommandLineSwitches(c.cmd, &found));
        EXPECT_EQ(c.autoMode, found.autoMode);
        // No row of this table holds /S, /D= or /LOG=, so a value here would mean ordinary text
        // was taken for a switch.
        EXPECT_EQ(0, found.silentMode);
        EXPECT_EQ(nullptr, found.folder);
        EXPECT_EQ(nullptr, found.messageLog);
    }
}

// Random command lines built from pieces of switches, blanks, quotes and
// path text, scanned from a buffer of exactly their size (so AddressSanitizer
// catches a read past the NUL).  Whatever is found lies inside the text.
TEST(ScanCommandLineSwitches, MutatedCommandLinesAreScannedWithinTheirText) {
    // Some pieces are halves that join by chance: "/d" and "=" make a folder switch, "/u" and ":"
    // an uninstall switch, and "/lo" and "G=" spell /loG= in mixed case.
    static const char *const kPieces[] = {
        "/", "/S", "/s", "/A", "/D=", "/d", "=", "/U:", "/u", ":", "/LOG=", "/LOG=\"", "/lo", "\"",
        " ", "  ", "\t", "C:\\", "Other Place", "\\", "x", "G=", "\r\n",
    };
    // The fixed seed makes every run build the same lines, so a failure can be repeated.
    std::mt19937 random(20261219);
    for (int run = 0; run < 50000; run++) {
        std::string text;
        // From 0 to 11 pieces, so the empty command line is among those scanned.
        int pieces = (int)(random() % 12);
        for (int i = 0; i < pieces; i++)
            text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back(0);
        // end is the NUL itself, not one past it, so a pointer equal to end is valid: it is what a
        // switch with nothing behind it gives.
        const char *begin = buffer.data(), *end = begin + text.size();
        CommandLine found;
        int mode = ScanCommandLineSwitches(begin, &found);
        // ASSERT ends the test at the first bad line, and the text printed with it is the input
        // that failed.
        ASSERT_TRUE(mode == RunInstall || mode == RunUninstall) << text;
        // Uninstall mode and a path come together or not at all; a caller can rely on logPath when
        // the mode is RunUninstall.
        ASSERT_EQ(mode == RunUninstall, found.logPath != nullptr) << text;
        if (found.logPath) {
            // "/U:" is three characters, so the earliest path starts at offset 3.
            ASSERT_TRUE(found.logPath >= begin + 3 && found.logPath <= end) << text;
        }
        if (found.folder) {
            ASSERT_TRUE(found.folder >= begin + 3 && found.folder + found.folderLength <= end) << text;
            // The two exclude each other because each takes the rest of the line: whichever of /D=
            // and /U: comes first swallows the other.
            ASSERT_EQ(nullptr, found.logPath) << text;
            // An empty folder has no last character, and index folderLength - 1 would then fall
            // outside it.
            if (found.folderLength > 0) {
                ASSERT_TRUE(found.folder[found.folderLength - 1] != ' ' &&
                            found.folder[found.folderLength - 1] != '\t') << text;
            }
        }
        if (found.messageLog) {
            // "/LOG=" is five characters, which also guarantees that the character before the
            // name, read below, is inside the buffer.
            ASSERT_TRUE(found.messageLog >= begin + 5 && found.messageLog + found.messageLogLength <= end) << text;
            // The character before the name tells its form. After a quote the name may hold
            // blanks; otherwise it must have ended at the first one, as in "/LOG=a /S", where the
            // name is just a.
            if (found.messageLog[-1] != '"') {
                ASSERT_EQ(nullptr, memchr(found.messageLog, ' ', found.messageLogLength)) << text;
            }
        }
        // Silent implies automatic, though not the reverse: /A alone sets only autoMode.
        ASSERT_TRUE(!found.silentMode || found.autoMode) << text;
        int autoMode = 0;
        const char *log = nullptr;
        // ScanCommandLine must step over the same text although it reports less. In "/D=a /U:b"
        // the folder takes in /U:b, so both scanners have to return RunInstall with no path.
        ASSERT_EQ(mode, ScanCommandLine(begin, &autoMode, &log)) << text;
        // Compares addresses, not characters: both scanners must point at the same place in the
        // buffer.
        ASSERT_EQ(found.logPath, log) << text;
    }
}
