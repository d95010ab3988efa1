// removal_plan_test.cpp -- companion chain, key names, registry keys of records, paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "uninstall/log.h"
#include "uninstall/removal_plan.h"

// Every path the chain visits after the logged one.
static std::vector<std::string> Companions(const char *logged)
{
    char path[ENGINE_PATH_SIZE];
    // NextCompanionPath rewrites its argument in place, so the logged text is copied to a writable
    // buffer of full path size first.
    std::strcpy(path, logged);
    std::vector<std::string> out;
    // The loop relies on the chain having an end: help.hlp becomes help.FTS, then help.GID, for
    // which there is no successor. A rule leading back to an earlier extension would never finish.
    while (NextCompanionPath(path))
        out.push_back(path);
    return out;
}

struct ChainCase { const char *path; std::vector<std::string> companions; };
// The extension is matched whole and without regard to case, but the replacement is always written
// in capitals. An empty list means the path has no companion.
static const std::vector<ChainCase> kChainCases = {
    { "C:\\P\\a.EXE", { "C:\\P\\a.DBG" } },
    { "C:\\P\\a.exe", { "C:\\P\\a.DBG" } },
    { "C:\\P\\a.ExE", { "C:\\P\\a.DBG" } },
    { "C:\\P\\help.hlp", { "C:\\P\\help.FTS", "C:\\P\\help.GID" } },
    { "C:\\P\\help.fts", { "C:\\P\\help.GID" } },
    { "C:\\P\\a.dbg", {} },
    { "C:\\P\\a.gid", {} },
    { "C:\\P\\a.txt", {} },
    { "C:\\P\\a.exe.bak", {} },                   // the last period decides
    { "C:\\P\\setup.exe\\readme", {} },           // the period is in a folder name
    { "C:\\P.HLP\\noext", {} },
    { "C:\\P\\noext", {} },
    { "C:\\P\\.exe", { "C:\\P\\.DBG" } },         // a name that is all extension
    { "C:\\P\\a.ex", {} },
    { "C:\\P\\a.exex", {} },
    { "", {} },
};

TEST(NextCompanionPath, FollowsTheChainFromTheLastPeriod) {
    for (const ChainCase &c : kChainCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.companions, Companions(c.path));
    }
}

TEST(BuildUninstallKeyName, RemovesSpacesOnly) {
    char out[TITLE_TEXT_SIZE];
    ASSERT_EQ(1, BuildUninstallKeyName(" Lumo  CD Writer 2 ", out, sizeof out));
    EXPECT_STREQ("LumoCDWriter2", out);
    ASSERT_EQ(1, BuildUninstallKeyName("Tab\there", out, sizeof out));
    EXPECT_STREQ("Tab\there", out);
    // A title of spaces alone succeeds with an empty name, so the return value does not tell a
    // caller that there is no usable key name.
    ASSERT_EQ(1, BuildUninstallKeyName("   ", out, sizeof out));
    EXPECT_STREQ("", out);
    char small[4];
    // The result "abcde" needs 6 bytes. Failure leaves the cut text "abc" in the buffer, so the
    // return value must be checked before the name is used.
    EXPECT_EQ(0, BuildUninstallKeyName("a b c d e", small, sizeof small));
    EXPECT_STREQ("abc", small);
}

struct KeysCase {
    char letter;
    const char *value;
    std::vector<std::pair<int, std::string>> keys;
};
// For Y the subkeys stand before their parents, because on NT-based Windows RegDeleteKey refuses a
// key that still has subkeys. Letters are case-sensitive, and records that name no registry key
// yield an empty list.
static const std::vector<KeysCase> kKeysCases = {
    { 'R', "Vendor\\Product", { { KeyRootCurrentUser, "Software\\Vendor\\Product" } } },
    { 'V', "lumofsd", { { KeyRootLocalMachine, "System\\CurrentControlSet\\Services\\Vxd\\lumofsd" } } },
    { 'X', ".lmo", { { KeyRootClassesRoot, ".lmo" } } },
    { 'Y', "Lumo.Disc", {
        { KeyRootClassesRoot, "Lumo.Disc\\shell\\open\\command" },
        { KeyRootClassesRoot, "Lumo.Disc\\shell\\open" },
        { KeyRootClassesRoot, "Lumo.Disc\\shell" },
        { KeyRootClassesRoot, "Lumo.Disc\\DefaultIcon" },
        { KeyRootClassesRoot, "Lumo.Disc" } } },
    { 'R', "", {} },    // empty values are passed over: never "Software" itself
    { 'V', "", {} },
    { 'X', "", {} },
    { 'Y', "", {} },
    { 'F', "C:\\x", {} },
    { 'N', "lumodrv", {} },
    { 'U', "C:\\W\\Unsu.exe /U:C:\\P\\Unsu.su", {} },
    { 'r', "lower", {} },
    { 'R', "\\Microsoft", {} },         // an empty first part could name a key no one logged
    { 'R', "Vendor\\\\Product", {} },
    { 'X', "\\", {} },
    { 'Y', "\\Lumo.Disc", {} },
};

TEST(RecordKeys, NamesTheKeysOfEachRecordInDeletionOrder) {
    for (const KeysCase &c : kKeysCases) {
        SCOPED_TRACE(std::string(1, c.letter) + "=" + c.value);
        RecordKey keys[MAX_RECORD_KEYS];
        int n = RecordKeys(c.letter, c.value, keys);
        // Only the first n entries are filled; the rest of the array is uninitialised and must not
        // be read. Comparing the vectors checks count, roots, names and order together.
        std::vector<std::pair<int, std::string>> got;
        for (int i = 0; i < n; i++)
            got.push_back({ keys[i].root, keys[i].name });
        EXPECT_EQ(c.keys, got);
    }
}

TEST(RecordKeys, TheLongestValueStillFitsEveryKey) {
    // The longest value has LOG_VALUE_SIZE - 1 characters. V puts 38 characters before it and Y
    // adds up to 19 after it, so a key name buffer needs at least LOG_VALUE_SIZE + 38 bytes with
    // the terminator.
    const std::string value(LOG_VALUE_SIZE - 1, 'k');
    RecordKey keys[MAX_RECORD_KEYS];
    EXPECT_EQ(5, RecordKeys('Y', value.c_str(), keys));
    EXPECT_EQ(value + "\\shell\\open\\command", keys[0].name);
    EXPECT_EQ(1, RecordKeys('V', value.c_str(), keys));
}

TEST(RecordValueFits, ALongerValueIsNotCutIntoAnotherName) {
    // The size includes the terminator, so LOG_VALUE_SIZE - 1 characters just fit. The letter, the
    // equals sign and the CR LF are not counted.
    std::string record = "F=" + std::string(LOG_VALUE_SIZE - 1, 'a') + "\r\n";
    EXPECT_EQ(1, RecordValueFits(record.c_str(), LOG_VALUE_SIZE));
    record = "F=" + std::string(LOG_VALUE_SIZE, 'a') + "\r\nF=x\r\n";
    EXPECT_EQ(0, RecordValueFits(record.c_str(), LOG_VALUE_SIZE));
    EXPECT_EQ(1, RecordValueFits("F=\r\n", LOG_VALUE_SIZE));
    // A record that ends before its equals sign counts as an empty value, and the check must not
    // step past the terminator to look for one.
    EXPECT_EQ(1, RecordValueFits("F", LOG_VALUE_SIZE));
    EXPECT_EQ(1, RecordValueFits("F=abc", 4));   // the last record may lack its CR LF
    // Size 4 holds three characters and the terminator: "abc" fits, "abcd" does not.
    EXPECT_EQ(0, RecordValueFits("F=abcd", 4));
}

TEST(SameTextIgnoringCase, ComparesWholeTexts) {
    EXPECT_EQ(1, SameTextIgnoringCase("C:\\WINDOWS\\SYSTEM32\\LUMO.EXE", "c:\\windows\\system32\\Lumo.exe"));
    // A text that is only the beginning of the other must differ, so both orders are tried: either
    // argument may end first.
    EXPECT_EQ(0, SameTextIgnoringCase("C:\\W\\Lumo.exe", "C:\\W\\Lumo.ex"));
    EXPECT_EQ(0, SameTextIgnoringCase("C:\\W\\Lumo.ex", "C:\\W\\Lumo.exe"));
    EXPECT_EQ(0, SameTextIgnoringCase("C:\\W\\LumoVD.exe", "C:\\W\\Lumo.exe"));
    EXPECT_EQ(1, SameTextIgnoringCase("", ""));
    // These two signs differ only in bit 0x20, as a capital and its small letter do, so folding by
    // that bit alone would wrongly match them.
    EXPECT_EQ(0, SameTextIgnoringCase("[", "{"));   // only letters fold
}

TEST(BuildProductProgramPath, AppendsToTheSystemFolder) {
    char out[ENGINE_PATH_SIZE];
    // The folder must already end in a backslash; the two parts are joined as they stand.
    ASSERT_EQ(1, BuildProductProgramPath("C:\\windows\\system32\\", "LumoVD.exe", out, sizeof out));
    EXPECT_STREQ("C:\\windows\\system32\\LumoVD.exe", out);
    char small[8];
    EXPECT_EQ(0, BuildProductProgramPath("C:\\windows\\", "Lumo.exe", small, sizeof small));
    EXPECT_STREQ("", small);   // a cut path must match no record
}

struct FolderCase { const char *path; int ok; const char *folder; };
// A file in the root gives "C:" without its backslash, which Windows reads as the drive's current
// folder, so a caller must not treat it as the root. A path without a backslash has no folder and
// is refused.
static const FolderCase kFolderCases[] = {
    { "C:\\P\\Sub\\a.exe", 1, "C:\\P\\Sub" },
    { "C:\\a.exe", 1, "C:" },
    { "C:\\P\\", 1, "C:\\P" },
    { "a.exe", 0, "" },
};

TEST(FolderOfPath, CutsBeforeTheLastBackslash) {
    for (const FolderCase &c : kFolderCases) {
        SCOPED_TRACE(c.path);
        char out[ENGINE_PATH_SIZE] = "";
        EXPECT_EQ(c.ok, FolderOfPath(c.path, out, sizeof out));
        // On refusal only the return value is checked; the table's empty folder says nothing about
        // the buffer.
        if (c.ok) {
            EXPECT_STREQ(c.folder, out);
        }
    }
    char small[4];
    EXPECT_EQ(0, FolderOfPath("C:\\Long\\a", small, sizeof small));
}

TEST(BuildLogEventsPath, TakesTheLogFilesFolder) {
    char out[ENGINE_PATH_SIZE];
    ASSERT_EQ(1, BuildLogEventsPath("C:\\Program Files\\Lumo\\Unsu.su", out, sizeof out));
    EXPECT_STREQ("C:\\Program Files\\Lumo\\LogEvnts.dat", out);
    ASSERT_EQ(1, BuildLogEventsPath("C:\\Unsu03.su", out, sizeof out));
    EXPECT_STREQ("C:\\LogEvnts.dat", out);
    // Without a folder the bare file name is the answer and the call succeeds, although
    // FolderOfPath refuses such a path.
    ASSERT_EQ(1, BuildLogEventsPath("Unsu.su", out, sizeof out));
    EXPECT_STREQ("LogEvnts.dat", out);
    char small[16];
    EXPECT_EQ(0, BuildLogEventsPath("C:\\Folder\\Unsu.su", small, sizeof small));
}

TEST(LogHasRecord, FindsALetterAmongTheRecords) {
    // The U record also holds "/U:" inside its value, and each record ends in CR LF, after which
    // the next letter is looked for.
    const char *log = "D=C:\\P\r\nF=C:\\P\\a.exe\r\nU=C:\\W\\Unsu.exe /U:C:\\P\\Unsu.su\r\n";
    EXPECT_EQ(1, LogHasRecord(log, 'U'));
    EXPECT_EQ(1, LogHasRecord(log, 'D'));
    EXPECT_EQ(0, LogHasRecord(log, 'R'));
    EXPECT_EQ(0, LogHasRecord(log, 'u'));
    EXPECT_EQ(0, LogHasRecord("", 'U'));
    EXPECT_EQ(0, LogHasRecord("F=C:\\U=x\r\n", 'U'));   // only a record's first byte is its letter
}
