// script_checks_test.cpp -- item lines as the tool reads them, source paths,
// the "MS" line and the worst-case log size.
#include <gtest/gtest.h>

#include <string>

#include "supack/script_checks.h"

static const char kTwoItems[] =
    "Title = Acme\r\n"
    "Item01 = T|Bin\\app.exe\r\n"
    "Item03 = t|docs\\read.txt, src=extra/readme.txt\r\n"
    "Item02 = P|Acme\\App.lnk, T|Bin\\app.exe\r\n";

TEST(ReadScriptItems, TakesItemLinesInKeyOrderWithTheirLines) {
    std::vector<ScriptItem> items = ReadScriptItems(kTwoItems);
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ("Item01", items[0].key);
    EXPECT_EQ(2, items[0].line);
    EXPECT_EQ("T/Bin/app.exe", items[0].source);
    EXPECT_EQ("Item02", items[1].key);
    EXPECT_EQ(4, items[1].line);
    EXPECT_TRUE(items[1].shortcut);
    EXPECT_EQ("", items[1].source);
    EXPECT_EQ("extra/readme.txt", items[2].source);
}

TEST(ReadScriptItems, ReportsLinesSetupLoadingRejectsAndSkipsAngleBrackets) {
    std::vector<ScriptItem> items = ReadScriptItems(
        "Item01 = T:app.exe\r\nItem02 = <skipped\r\nItem03 = P|x.lnk\r\n");
    ASSERT_EQ(2u, items.size());
    EXPECT_FALSE(items[0].accepted);
    EXPECT_EQ(3, items[1].number);
    EXPECT_FALSE(items[1].accepted);   // shortcut without a target
}

struct FolderCase { char kind; const char *folder; };
static const FolderCase kFolders[] = {
    { 'T', "T" }, { 't', "t_" }, { 'C', "C" }, { 'c', "c_" }, { '7', "7" }, { '.', "x2E" }, { '#', "x23" },
};

TEST(KindFolder, NamesEveryLetterApartEvenWithoutCase) {
    for (const FolderCase &c : kFolders) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.folder, KindFolder(c.kind));
    }
}

struct SourceCase { const char *line; const char *source; bool problem; };
static const SourceCase kSources[] = {
    { "Item01 = W|\\System\\x.vxd", "W/System/x.vxd", false },
    { "Item01 = T|a/b.txt", "T/a/b.txt", false },
    { "Item01 = T|..\\evil.txt", "", true },
    { "Item01 = T|a\\\\b.txt", "", true },
    { "Item01 = F|C:\\Tools\\x.dll, src=tools/x.dll", "tools/x.dll", false },
    { "Item01 = T|a.txt, src=../outside.txt", "", true },
    { "Item01 = T|a.txt, src=/etc/passwd", "", true },
    { "Item01 = T|a.txt, src=C:\\x.txt", "", true },
};

TEST(SourcePathOf, MirrorsOrOverridesButNeverLeavesTheSourceFolder) {
    for (const SourceCase &c : kSources) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptItem> items = ReadScriptItems(c.line);
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ(c.source, items[0].source);
        EXPECT_EQ(c.problem, !items[0].sourceProblem.empty());
    }
}

struct MsCase { const char *text; int line; };
static const MsCase kMs[] = {
    { "Title = A\r\nMS\r\nx\r\n", 2 },
    { "MS\r\n", 1 },
    { "Title = A\r\nMS", 2 },         // the appended CR LF would make it a line of its own
    { "Title = A\nMS\n", 2 },
    { "MS \r\nms\r\nMSX\r\n", 0 },
    { "Title = MS\r\n", 0 },
};

TEST(FindLogMarkerLine, FindsOnlyALineThatIsExactlyMS) {
    for (const MsCase &c : kMs) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.line, FindLogMarkerLine(c.text));
    }
}

// Records are letter, "=", value, CR LF: 4 bytes around each value.
TEST(WorstCaseLogBytes, CountsEachRecordWithFoldersAtTheirLongest) {
    const std::string base = "Uninstaller = N\r\nRegistry =\r\nRegistryX =\r\nRegistryY =\r\n";
    EXPECT_EQ(0u, WorstCaseLogBytes(base, ReadScriptItems(base)));

    // W|a\d.txt: D for <Windows>\a (127 + 1), F for <Windows>\a\d.txt (127 + 7).
    std::string w = base + "Item01 = W|a\\d.txt\r\n";
    EXPECT_EQ(4u + 128 + 4 + 134, WorstCaseLogBytes(w, ReadScriptItems(w)));

    // A second item in the same folder adds no D record.
    std::string w2 = w + "Item02 = W|a\\c.txt\r\n";
    EXPECT_EQ(4u + 128 + 4 + 134 + 4 + 134, WorstCaseLogBytes(w2, ReadScriptItems(w2)));

    // Another letter uses its path as written: C:\x\y.dll logs C:\x and the file.
    std::string f = base + "Item01 = F|C:\\x\\y.dll\r\n";
    EXPECT_EQ(4u + 4 + 4 + 10, WorstCaseLogBytes(f, ReadScriptItems(f)));

    // The target folder's own levels: 62 levels of 4, 6, ... 126 characters.
    std::string t = base + "Item01 = T|a.txt\r\n";
    size_t levels = 0;
    for (size_t n = 4; n <= 126; n += 2)
        levels += 4 + n;
    EXPECT_EQ(4u + 127 + 5 + levels, WorstCaseLogBytes(t, ReadScriptItems(t)));
}

TEST(WorstCaseLogBytes, CountsOptionsTheDriverOnceAndTheUninstaller) {
    std::string text = "Registry = Acme\\Packet\r\nRegistryX =\r\nRegistryY = .acd\r\n"
                       "RegistryNTSys = acmepkt\r\nRegistryFsd = ACMEFSD\r\n";
    // R (11), Y (4), the longer of N (7) and V (7), U (2 * 127 + 21).
    EXPECT_EQ((4u + 11) + (4 + 4) + (4 + 7) + (4 + 2 * 127 + 21), WorstCaseLogBytes(text, {}));
    // A missing "Registry" reads "<Registry>", which is not empty.
    EXPECT_EQ((4u + 10) + (4 + 11) + (4 + 11), WorstCaseLogBytes("Uninstaller = no\r\n", {}));
    EXPECT_EQ(0u, WorstCaseLogBytes("Uninstaller = N\r\nRegistry =\r\nRegistryX =\r\nRegistryY =\r\n"
                                    "RegistryNTSys = n\r\nRegistryFsd = N\r\n", {}));
}

TEST(WorstCaseBufferBytes, AddsTheMsLineAndTheNul) {
    std::string text = "Uninstaller = N\r\nRegistry =\r\nRegistryX =\r\nRegistryY =\r\n";
    EXPECT_EQ(text.size() + 6 + 1, WorstCaseBufferBytes(text, {}));
}

struct NameCase { const char *name; const char *problem; };   // "" when Windows takes the name
static const NameCase kNames[] = {
    { "readme.txt", "" }, { "..", "" }, { ".", "" }, { "a b.txt", "" }, { "CONSOLE", "" }, { "COM10", "" },
    { "nul.txt.bak", "device name NUL" }, { "Lpt9", "device name LPT9" }, { "aux .txt", "device name AUX" },
    { "CON", "device name CON" }, { "prn.", "ends in a dot" }, { "a.txt ", "ends in a dot or a blank" },
    { "a?b", "holds \"?\"" }, { "a<b", "holds \"<\"" }, { "a\"b", "holds \"\"\"" }, { "a*", "holds \"*\"" },
    { "a|b", "holds \"|\"" }, { "a.txt:s", "holds \":\"" }, { "a\tb", "control character 0x09" },
    { "a\nb", "line break" }, { "\x1b[0m", "control character 0x1B" },
};

TEST(WindowsNameProblem, RefusesWhatWindowsRefusesAndNothingElse) {
    for (const NameCase &c : kNames) {
        SCOPED_TRACE(c.name);
        std::string problem = WindowsNameProblem(c.name);
        if (!*c.problem)
            EXPECT_EQ("", problem);
        else
            EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
    }
}

TEST(WindowsFoldedPath, FoldsCaseTrailingDotsBlanksAndSeparators) {
    EXPECT_EQ("SETUP.SCRIPT", WindowsFoldedPath("setup.script."));
    EXPECT_EQ("SETUP.SCRIPT", WindowsFoldedPath("Setup.Script . "));
    EXPECT_EQ("LIB/X.DLL", WindowsFoldedPath("lib\\\\x.dll"));
    EXPECT_EQ("LIB/X.DLL", WindowsFoldedPath("Lib./X.dll"));
    EXPECT_EQ("\xC9T\xC9", WindowsFoldedPath("\xE9t\xE9"));    // é and É are one letter in the ANSI code page
    EXPECT_EQ("../A", WindowsFoldedPath("../a"));
    EXPECT_NE(WindowsFoldedPath("a.txt"), WindowsFoldedPath("a.txt2"));
}

struct PathCase { const char *script; size_t index; const char *fault; };   // fault "" for none
static const PathCase kPaths[] = {
    { "Item01 = T|Bin\\app.exe\r\nItem02 = P|Acme\\App.lnk, T|Bin\\app.exe\r\n", 0, "" },
    { "Item01 = F|C:\\Tools\\x.dll\r\n", 0, "" },                  // a drive begins a path as written
    { "Item01 = T|C:\\x.dll\r\n", 0, "holds \":\"" },              // but not one below the target folder
    { "Item01 = P|\r\n", 0, "" },                                   // a shortcut without target: rejected earlier
    { "Item01 = P|x.lnk, T|a\r\nItem02 = p|x.lnk\\y\r\n", 0, "is also a folder of Item02" },
    { "Item01 = C|a\r\nItem02 = s|A\\c\r\n", 0, "is also a folder of Item02" },   // both in the System folder
    { "Item01 = W|a\r\nItem02 = T|a\\c\r\n", 0, "" },              // other base folders
    { "Item01 = T|a.\\c\r\n", 0, "\"a.\" ends in a dot" },
};

TEST(CheckItemPaths, FindsDestinationsWindowsCannotCreate) {
    for (const PathCase &c : kPaths) {
        SCOPED_TRACE(c.script);
        std::vector<ItemPathFault> faults = CheckItemPaths(c.script, ReadScriptItems(c.script));
        if (!*c.fault) {
            EXPECT_TRUE(faults.empty()) << faults[0].text;
            continue;
        }
        ASSERT_EQ(1u, faults.size());
        EXPECT_EQ(c.index, faults[0].index);
        EXPECT_NE(std::string::npos, faults[0].text.find(c.fault)) << faults[0].text;
    }
}

struct CrCase { const char *text; int line; };
static const CrCase kCr[] = {
    { "Title = A\rItem01 = T|a\r", 1 },       // CR line ends: everything behind the first line is lost
    { "Title = A\r\nBanner = B\r\rx\r\n", 2 },
    { "Title = A\r\r\nBanner = B\r \t\n", 0 },   // nothing but CRs and blanks behind them
    { "Title = A\r", 0 },
    { "Title = A\r\n", 0 },
};

TEST(FindLoneCarriageReturnLine, FindsTheLineWhoseRestIsNeverRead) {
    for (const CrCase &c : kCr) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.line, FindLoneCarriageReturnLine(c.text));
    }
}
