// name_rules_test.cpp -- the destination and key-name rules, one table run
// through setup loading's steps (options, key names, the ItemTable) and
// through the packaging tool's checks (build, lint, verify), which must
// refuse exactly the same scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence.h"
#include "package/container.h"
#include "package/items.h"
#include "package/name_rules.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "supack/lint.h"
#include "supack/script_checks.h"
#include "tests/support/memory_file.h"

// A package body with one file segment for each file item a script may
// have: setup loading then fails on the rule alone, never for a missing
// segment.
static std::vector<uint8_t> PackageWithSegments(size_t count, long *second)
{
    AssembleSegmentMarker();
    std::string body = "EXE" + std::string(SegmentMarker) + "script" + SegmentMarker;
    *second = (long)(body.size() - SEGMENT_MARKER_LENGTH);
    for (size_t i = 0; i < count; i++)
        body += std::string("data") + SegmentMarker;
    return std::vector<uint8_t>(body.begin(), body.end());
}

// What setup loading does with the script: the options, the key names,
// the ItemTable.  Returns 1 when it would go on to the wizard; wrong gets
// the line the invalid-package message names.
static int LoadingTakes(const std::string &script, std::string *wrong)
{
    long second;
    MemoryFile file(PackageWithSegments(4, &second));
    std::memset(SetupScript, 0, sizeof SetupScript);
    std::memcpy(SetupScript, script.data(), script.size());
    ResetSetupOptions();
    LookupScriptKey("Title", Title, sizeof Title);
    ReadPackageOptions();
    ReadInstallOptions(0, "C:\\Program Files\\");
    char line[ITEM_VALUE_SIZE] = "";
    int taken = CheckOptionKeyNames(line, sizeof line) &&
                BuildItemTable(&file, second, "C:\\pkg\\setup.exe", ItemDestinationRule(), line, sizeof line);
    *wrong = line;
    return taken;
}

// Every refusal of the packaging tool's script checks, as "key: text".
static std::vector<std::string> ToolRefusals(const std::string &script)
{
    std::vector<std::string> out;
    std::vector<ScriptItem> items = ReadScriptItems(script);
    for (const ScriptItem &item : items)
        if (!item.accepted)
            out.push_back(item.key + ": not accepted");
    for (const ItemPathFault &f : CheckItemPaths(script, items))
        out.push_back(items[f.index].key + ": " + f.text);
    for (const KeyNameFault &f : CheckScriptKeyNames(script))
        out.push_back(f.key + ": " + f.text);
    return out;
}

// Rows: extra script lines (a Title and "DirTarget = Acme" come first
// unless the row gives its own), the key the refusal concerns ("" for a
// sound script) and a part of the tool's message.
struct RuleCase { const char *lines; const char *key; const char *says; };
static const RuleCase kRules[] = {
    // Sound destinations and names.
    { "Item01 = T|Bin\\app.exe\r\n", "", "" },
    { "Item01 = W|\\System\\ZrUDF.vxd\r\n", "", "" },
    { "Item01 = F|C:\\Tools\\x.dll\r\n", "", "" },
    { "Item01 = f|d:\\x.dll\r\n", "", "" },
    { "Item01 = F|\\\\server\\share\\f.txt\r\n", "", "" },
    { "Item01 = T|a\\..\\c.txt\r\nItem02 = T|nul_x.txt\r\nItem03 = T|com10.txt\r\n", "", "" },
    { "Item01 = P|Acme\\Run.lnk, X|anything\r\n", "", "" },              // a target is no destination
    { "Title = Up\r\nUpgrade = Y app.exe\r\nItem01 = T|app.exe\r\n", "", "" },   // the upgrade sets the folder
    { "Title = Empty\r\nDirTarget =\r\nItem01 = W|x.txt\r\n", "", "" },
    { "Registry = Acme\\Product\r\nRegistryX = .acme\r\nRegistryY = AcmeFile\r\n"
      "RegistryNTSys = AcmeDrv\r\nRegistryFsd = ACMEFSD\r\n", "", "" },
    { "Registry =\r\nRegistryNTSys = N\r\nRegistryFsd = n\r\n", "", "" },   // all off
    // Relative destinations, unknown kinds, incomplete UNC paths.
    { "Item01 = F|rel.txt\r\n", "Item01", "is no full path" },
    { "Item01 = F|\\rel\r\n", "Item01", "is no full path" },
    { "Item01 = F|C:rel\r\n", "Item01", "without a backslash after the colon" },
    { "Item01 = X|Docs\\Manual.txt\r\n", "Item01", "kind letter \"X\"" },
    { "Item01 = X|C:\\Docs\\Manual.txt\r\n", "Item01", "kind letter \"X\"" },
    { "Item01 = 7|C:\\x.txt\r\n", "Item01", "kind letter \"7\"" },
    { "Item01 = F|\\\\server\r\n", "Item01", "no full UNC path" },
    { "Item01 = F|\\\\server\\share\r\n", "Item01", "no full UNC path" },
    { "Item01 = F|\\\\\\share\\f\r\n", "Item01", "no full UNC path" },
    { "Item01 = F|\\\\.\\PhysicalDrive0\\f\r\n", "Item01", "no full UNC path" },   // the device namespace
    { "Title = Bare\r\nDirTarget =\r\nItem01 = T|x.txt\r\n", "Item01", "no target folder" },
    { "Title = Bare\r\nDirTarget =\r\nItem01 = t|x.txt\r\n", "Item01", "no target folder" },
    { "Item01 = T|Docs\\\r\n", "Item01", "ends in a backslash" },
    { "Item01 = T|\\\r\n", "Item01", "is empty" },
    // Names Windows refuses, in any level.
    { "Item01 = T|NUL\r\n", "Item01", "device name NUL" },
    { "Item01 = T|COM1\r\n", "Item01", "device name COM1" },
    { "Item01 = T|Docs\\NUL.txt\\x.txt\r\n", "Item01", "device name NUL" },
    { "Item01 = F|C:\\Lpt9 .log\r\n", "Item01", "device name LPT9" },
    { "Item01 = F|\\\\server\\con\\f\r\n", "Item01", "device name CON" },
    { "Item01 = T|a/b.txt\r\n", "Item01", "holds \"/\"" },
    { "Item01 = T|a.txt:stream\r\n", "Item01", "holds \":\"" },
    { "Item01 = T|C:\\x.dll\r\n", "Item01", "holds \":\"" },       // a drive only where no base folder is
    { "Item01 = T|a.\\x\r\n", "Item01", "ends in a dot" },
    // Key names that name their parent key.
    { "Title = \\\r\n", "Title", "is nothing but backslashes" },
    { "Title = \\ \\\r\n", "Title", "is nothing but backslashes" },
    { "Title =   \r\n", "Title", "is empty" },
    { "Title = Acme\\\r\n", "Title", "begins or ends with a backslash" },
    { "Registry = \\\r\n", "Registry", "is nothing but backslashes" },
    { "Registry = Acme\\\\Product\r\n", "Registry", "empty part" },
    { "Registry = \\Acme\r\n", "Registry", "begins or ends" },
    { "Registry = Acme\r\nRegistryX = \\\r\n", "RegistryX", "nothing but backslashes" },
    { "Registry = Acme\r\nRegistryY = Acme\\\r\n", "RegistryY", "begins or ends" },
    { "Registry = Acme\r\nRegistryNTSys = \\\\\r\n", "RegistryNTSys", "nothing but backslashes" },
    { "Registry = Acme\r\nRegistryFsd = a\\\\b\r\n", "RegistryFsd", "empty part" },
};

TEST(NameRules, LoadingAndThePackagingToolRefuseTheSameScripts) {
    for (const RuleCase &c : kRules) {
        std::string script = c.lines;
        if (script.compare(0, 5, "Title") != 0)
            script = "Title = Acme\r\nDirTarget = Acme\r\n" + script;
        SCOPED_TRACE(script);
        std::string wrong;
        int taken = LoadingTakes(script, &wrong);
        std::vector<std::string> refusals = ToolRefusals(script);
        if (!*c.key) {
            EXPECT_EQ(1, taken) << wrong;
            EXPECT_TRUE(refusals.empty()) << refusals[0];
            continue;
        }
        EXPECT_EQ(0, taken);
        ASSERT_EQ(1u, refusals.size());
        EXPECT_EQ(0u, refusals[0].find(std::string(c.key) + ": ")) << refusals[0];
        EXPECT_NE(std::string::npos, refusals[0].find(c.says)) << refusals[0];
        // lint reports the same fault on the same key
        int linted = 0;
        for (const LintFinding &f : LintScript(script))
            linted += f.key == c.key && f.text.find(c.says) != std::string::npos;
        EXPECT_EQ(1, linted);
        // the invalid-package message names the refused line
        if (std::strncmp(c.key, "Item", 4) != 0)
            EXPECT_EQ(0u, wrong.find(std::string(c.key) + " = ")) << wrong;
        else
            EXPECT_NE(std::string::npos, script.find(wrong)) << wrong;
    }
}

// A UNC destination keeps both backslashes from the item line to the full
// path, and its directory levels start below the share.
TEST(NameRules, UncDestinationKeepsBothBackslashes) {
    InstallItem entry{};
    ASSERT_EQ(1, ReadItemLine("F|\\\\server\\share\\Docs\\f.txt", &entry));
    EXPECT_STREQ("F|\\\\server\\share\\Docs\\f.txt", entry.pathSpec);
    InstallFolders folders = { "C:\\Windows\\System\\", "C:\\Menu\\", "C:\\Acme\\", "C:\\Windows\\" };
    char path[INSTALL_PATH_SIZE];
    ASSERT_EQ(1, ExpandItemPath(path, sizeof path, entry.pathSpec, &folders));
    EXPECT_STREQ("\\\\server\\share\\Docs\\f.txt", path);
    std::vector<std::string> levels;
    for (size_t end = NextDirectoryLevel(path, 3); end != 0; end = NextDirectoryLevel(path, end + 1))
        levels.push_back(std::string(path, end));
    EXPECT_EQ(std::vector<std::string>{ "\\\\server\\share\\Docs" }, levels);
    // a base folder's letter still loses its one backslash, and a second is a part of the path
    ASSERT_EQ(1, ReadItemLine("W|\\\\x.ini", &entry));
    EXPECT_STREQ("W|\\x.ini", entry.pathSpec);
    ASSERT_EQ(1, ExpandItemPath(path, sizeof path, entry.pathSpec, &folders));
    EXPECT_STREQ("C:\\Windows\\x.ini", path);
}

struct NameCase { const char *part; int code; };
static const NameCase kNames[] = {
    { "readme.txt", NameSound }, { ".", NameSound }, { "..", NameSound }, { "", NameSound },
    { "nul", NameDevice }, { "Nul.txt", NameDevice }, { "COM1.a.b", NameDevice }, { "aux .x", NameDevice },
    { "COM0", NameSound }, { "LPT10", NameSound }, { "CONSOLE", NameSound }, { "xnul", NameSound },
    { "a\nb", NameLineBreak }, { "a\tb", NameControl }, { "a?b", NameReserved }, { "a|b", NameReserved },
    { "a.", NameTrailing }, { "a ", NameTrailing }, { "...", NameTrailing },
};

TEST(CheckNamePart, RefusesWhatWindowsRefuses) {
    for (const NameCase &c : kNames) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(c.code, CheckNamePart(c.part, std::strlen(c.part)));
    }
}

struct ClimbCase { const char *path; int climbs; };
static const ClimbCase kClimbs[] = {
    { "a.txt", 0 }, { "a\\..\\b.txt", 0 }, { ".\\a.txt", 0 }, { "a\\b\\..\\..\\c", 0 },
    { "..\\x", 1 }, { "..\\..\\x", 1 }, { "a\\..\\..\\x", 1 }, { "a/../../x", 1 }, { ".\\..\\x", 1 },
};

TEST(ClimbsAboveStart, FindsAPathThatLeavesItsFolder) {
    for (const ClimbCase &c : kClimbs) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.climbs, ClimbsAboveStart(c.path));
    }
}

struct DirTargetCase { const char *value; int code; };
static const DirTargetCase kDirTargets[] = {
    { "", DirTargetSound }, { "Acme", DirTargetSound }, { "Acme\\Tools", DirTargetSound },
    { "C:\\Acme", DirTargetDrive }, { "C:Acme", DirTargetDrive }, { "\\Acme", DirTargetRooted },
    { "/Acme", DirTargetRooted }, { "..\\Acme", DirTargetClimbs }, { "Acme\\..\\..\\Windows", DirTargetClimbs },
};

TEST(CheckDirTarget, TakesOnlyAFolderBelowProgramFiles) {
    for (const DirTargetCase &c : kDirTargets) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.code, CheckDirTarget(c.value));
    }
}

struct TabCase { const char *value; long at; };
static const TabCase kTabs[] = {
    { "T|a.txt", -1 }, { "T|a.txt\t", -1 }, { "T|a.txt\t \t", -1 }, { "P|a.lnk\t, T|b", -1 },
    { "T|a.txt, src=b\tc", -1 }, { "T|Read\tMe.txt", 6 }, { "T|a\t\tb", 3 },
};

TEST(TabInsideFirstField, FindsATabThatCutsThePath) {
    for (const TabCase &c : kTabs) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.at, TabInsideFirstField(c.value));
    }
}
