// command_line_test.cpp -- the "/A" and "/U:" switches and what is ordinary text.
#include <gtest/gtest.h>

#include "startup/command_line.h"

struct ScanCase { const char *name; const char *cmd; int mode; int autoMode; const char *log; };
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
    EXPECT_EQ(RunInstall, ScanCommandLine(text, &autoMode, &log));
    EXPECT_EQ(1, autoMode);
}
