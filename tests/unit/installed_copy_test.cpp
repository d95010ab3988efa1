// installed_copy_test.cpp -- the registration's two forms, the F records of
// an installed log that locate the upgrade file, and the paths detection
// builds from them.
#include <gtest/gtest.h>

#include <string>

#include "uninstall/installed_copy.h"
#include "uninstall/installed_copy_w32.h"

// The script part of an installed log, then its "MS" line.
static const std::string kScript = "Title = Acme\r\nFiles = F=C:\\Script\\x.exe\r\n";
// The script text already ends its last line, so the extra CR LF makes an empty line before "MS".
// The script holds an "F=" of its own in mid-line, which a search that ignored the marker or the
// line starts could pick up. A constant further down calls this during static initialization, so
// kScript must stay defined above it.
static std::string Log(const std::string &records) { return kScript + "\r\nMS\r\n" + records; }

// The path is the text expected in the buffer: the log for the current form, the whole value for
// the older form, and empty when the value is unusable.
struct FormCase { const char *name; const char *value; int form; const char *path; };
// A slash anywhere rules out the older form. "Unsu.exe /" is therefore unusable and is not read as
// a file name. After "/U:", in either letter case, the rest is taken as it stands, so "C:\a/b"
// keeps its second slash.
static const FormCase kFormCases[] = {
    { "current form", "C:\\WINDOWS\\Unsu.exe /U:C:\\Prog\\Unsu.su", UninstallStringCurrent, "C:\\Prog\\Unsu.su" },
    { "blanks in the log path stay", "C:\\WINDOWS\\Unsu.exe /U:C:\\Program Files\\Acme\\Unsu01.su",
      UninstallStringCurrent, "C:\\Program Files\\Acme\\Unsu01.su" },
    { "the first slash counts", "Unsu.exe /u:C:\\a/b", UninstallStringCurrent, "C:\\a/b" },
    { "older form: the whole value", "C:\\Old Acme\\Setup.exe", UninstallStringOlder, "C:\\Old Acme\\Setup.exe" },
    { "empty value", "", UninstallStringUnusable, "" },
    { "nothing after /U:", "Unsu.exe /U:", UninstallStringUnusable, "" },
    { "value ends inside /U:", "Unsu.exe /U", UninstallStringUnusable, "" },
    { "value ends at the slash", "Unsu.exe /", UninstallStringUnusable, "" },
};

TEST(ParseUninstallString, TellsTheFormAndTheFileToRead) {
    for (const FormCase &c : kFormCases) {
        SCOPED_TRACE(c.name);
        // The buffer starts with other text because an unusable value must also leave an empty
        // string, not the previous contents.
        char path[UNINSTALL_STRING_SIZE] = "junk";
        EXPECT_EQ(c.form, ParseUninstallString(c.value, path, sizeof path));
        EXPECT_STREQ(c.path, path);
    }
}

TEST(ParseUninstallString, APathThatDoesNotFitIsRefusedNotCut) {
    char path[8] = "junk";
    EXPECT_EQ(UninstallStringCurrent, ParseUninstallString("u /U:C:\\a.su", path, sizeof path));
    EXPECT_STREQ("C:\\a.su", path);   // 7 characters and the NUL: exactly fits
    // One character more makes 8, which leaves no room for the NUL. The result is unusable, since
    // a shortened path would name a different file.
    EXPECT_EQ(UninstallStringUnusable, ParseUninstallString("u /U:C:\\ab.su", path, sizeof path));
    EXPECT_STREQ("", path);
    // The older form is held to the same limit, although its text is the whole value.
    EXPECT_EQ(UninstallStringUnusable, ParseUninstallString("C:\\Setup.exe", path, sizeof path));
    EXPECT_STREQ("", path);
}

// The found flag is kept apart from the value because "F=" is a complete record whose value is
// empty; the text alone could not tell it from no record.
struct RecordCase { const char *name; std::string text; int found; const char *value; };

TEST(FirstFileRecord, TakesTheFirstCompleteFRecordBehindTheMsLine) {
    // A record needs the capital letter, the equals sign and a line closed by CR LF, and it must
    // stand behind a line that is exactly "MS". A malformed line is passed over and the search
    // goes on: after "F=C:\Bare\a.exe" with its bare LF, the next line still gives "C:\P\b.exe".
    const RecordCase cases[] = {
        { "C, S, Q and D records are passed over",
          Log("D=C:\\P\r\nC=C:\\W\\S\\c.dll\r\nS=C:\\W\\S\\s.vxd\r\nQ=C:\\W\\S\\q.sys\r\n"
              "F=C:\\P\\a.exe\r\nF=C:\\Q\\b.exe\r\n"), 1, "C:\\P\\a.exe" },
        { "a script line beginning with F is not a record",
          kScript + "F=C:\\Before\\x.exe\r\n\r\nMS\r\nF=C:\\P\\a.exe\r\n", 1, "C:\\P\\a.exe" },
        { "an empty value is a value", Log("F=\r\n"), 1, "" },
        { "no MS line", kScript + "F=C:\\P\\a.exe\r\n", 0, "" },
        { "ms is not the marker", kScript + "ms\r\nF=C:\\P\\a.exe\r\n", 0, "" },
        { "MS with a trailing blank is not the marker", kScript + "MS \r\nF=C:\\P\\a.exe\r\n", 0, "" },
        { "a log with no records", Log(""), 0, "" },
        { "no F record", Log("P=C:\\M\\a.lnk\r\nU=C:\\W\\Unsu.exe /U:C:\\P\\Unsu.su\r\n"), 0, "" },
        { "lower-case f is another letter", Log("f=C:\\P\\a.exe\r\n"), 0, "" },
        { "the text ends inside the record", Log("F=C:\\P\\a.exe"), 0, "" },
        { "the text ends after its CR", Log("F=C:\\P\\a.exe\r"), 0, "" },
        { "a line ending in a bare LF is no record",
          Log("F=C:\\Bare\\a.exe\nF=C:\\P\\b.exe\r\n"), 1, "C:\\P\\b.exe" },
        { "a CR inside the line is no record",
          Log("F=C:\\Cr\\a\rb.exe\r\nF=C:\\P\\b.exe\r\n"), 1, "C:\\P\\b.exe" },
        { "a line of the letter alone is no record", Log("F\r\nF=C:\\P\\b.exe\r\n"), 1, "C:\\P\\b.exe" },
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The old text must be gone even when nothing is found, so the cases with 0 expect an
        // empty value.
        char value[512] = "junk";
        EXPECT_EQ(c.found, FirstFileRecord(c.text.c_str(), value, sizeof value));
        EXPECT_STREQ(c.value, value);
    }
}

TEST(FirstFileRecord, AValueThatDoesNotFitIsRefused) {
    // 511 characters and the NUL fill the 512-byte buffer exactly. The second call adds one
    // character and must come back empty, not cut.
    std::string longest(511, 'v');
    char value[512];
    ASSERT_EQ(1, FirstFileRecord(Log("F=" + longest + "\r\n").c_str(), value, sizeof value));
    EXPECT_EQ(longest, value);
    EXPECT_EQ(0, FirstFileRecord(Log("F=" + longest + "v\r\n").c_str(), value, sizeof value));
    EXPECT_STREQ("", value);
}

// The log of an installation whose first item lies in a subfolder.
static const std::string kSubfolderLog =
    Log("D=C:\\Prog\r\nD=C:\\Prog\\bin\r\nF=C:\\Prog\\bin\\app.exe\r\nS=C:\\W\\S\\x.vxd\r\n"
        "F=C:\\Prog\\myapp.exe\r\nF=C:\\Prog\\readme.txt\r\nF=C:\\Prog\\Docs\\ReadMe.txt\r\n");

TEST(FileRecordNaming, FindsTheFirstFRecordEndingInABackslashAndTheName) {
    // The match is made at the end of the record and needs a backslash before the name. "p.exe"
    // ends both "app.exe" and "myapp.exe", but a letter stands before it in each, so neither
    // counts. "readme.txt" fits two records when case is ignored, and the earlier one wins.
    const struct { const char *upgrade; int found; const char *value; } cases[] = {
        { "app.exe", 1, "C:\\Prog\\bin\\app.exe" },
        { "bin\\app.exe", 1, "C:\\Prog\\bin\\app.exe" },          // the name's own folders match too
        { "Prog\\BIN\\App.Exe", 1, "C:\\Prog\\bin\\app.exe" },   // letters in any case
        { "readme.txt", 1, "C:\\Prog\\readme.txt" },               // the first of two that end alike
        { "p.exe", 0, "" },                                        // "myapp.exe" is another name
        { "x.vxd", 0, "" },                                        // only F records
        { "docs\\app.exe", 0, "" },
        { "", 0, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.upgrade);
        char value[512] = "junk";
        EXPECT_EQ(c.found, FileRecordNaming(kSubfolderLog.c_str(), c.upgrade, value, sizeof value));
        EXPECT_STREQ(c.value, value);
    }
    // The matching value "C:\Prog\bin\app.exe" has 19 characters and cannot fit in 8 bytes, so a
    // match without room is reported as not found.
    char small[8] = "junk";
    EXPECT_EQ(0, FileRecordNaming(kSubfolderLog.c_str(), "app.exe", small, sizeof small));   // refused, not cut
    EXPECT_STREQ("", small);
    EXPECT_EQ(0, FileRecordNaming((kScript + "F=C:\\P\\app.exe\r\n").c_str(), "app.exe", small, sizeof small));
}

// The record is the value of an F record and the upgrade is the name to place in its folder. The
// last field is the folder of the resulting path, which can lie deeper than the record's own.
struct PathCase { const char *name; const char *record; const char *upgrade; int ok; const char *path; const char *folder; };
static const PathCase kPathCases[] = {
    { "the record's own file", "C:\\P\\a.exe", "a.exe", 1, "C:\\P\\a.exe", "C:\\P\\" },
    { "another file in the record's folder", "C:\\P\\Sub\\b.dll", "a.exe", 1, "C:\\P\\Sub\\a.exe", "C:\\P\\Sub\\" },
    { "a name reaching into a subfolder", "C:\\P\\a.exe", "Bin\\x.exe", 1, "C:\\P\\Bin\\x.exe", "C:\\P\\Bin\\" },
    { "blanks stay", "C:\\Program Files\\Acme\\a.exe", "Acme Run.exe", 1,
      "C:\\Program Files\\Acme\\Acme Run.exe", "C:\\Program Files\\Acme\\" },
    { "a record without a backslash", "a.exe", "a.exe", 0, "", "" },
    { "an empty upgrade name", "C:\\P\\a.exe", "", 0, "", "" },
};

TEST(BuildUpgradeFilePath, CutsAtTheLastBackslashAndAppendsTheName) {
    for (const PathCase &c : kPathCases) {
        SCOPED_TRACE(c.name);
        char path[UPGRADE_PATH_SIZE] = "junk";
        char folder[INSTALLED_FOLDER_SIZE] = "junk";
        // This stops the test on a wrong result, because the steps below build on the path it
        // gives.
        ASSERT_EQ(c.ok, BuildUpgradeFilePath(c.record, c.upgrade, path, sizeof path));
        EXPECT_STREQ(c.path, path);
        if (!c.ok)
            continue;
        // The folder keeps its final backslash, so a name can be joined to it directly.
        ASSERT_EQ(1, UpgradeFileFolder(path, folder, sizeof folder));
        EXPECT_STREQ(c.folder, folder);
        // The file opened for writing is the one that was found.
        char lockPath[UPGRADE_PATH_SIZE];
        // The folder already includes any subfolder from the upgrade name, so only the name's last
        // part may be added. For "Bin\x.exe" the folder is "C:\P\Bin\" and the result must be
        // "C:\P\Bin\x.exe"; adding the whole name would repeat "Bin".
        ASSERT_EQ(1, BuildLockCheckPath(folder, c.upgrade, lockPath, sizeof lockPath));
        EXPECT_STREQ(c.path, lockPath);
    }
}

TEST(BuildUpgradeFilePath, LongTextsAreRefusedNotCut) {
    // The longest record value and the longest UpgradeFileName fit together.
    std::string record = "C:\\" + std::string(508, 'd');   // 511 characters, folder "C:\"
    // The last backslash is the final character, so nothing is cut off. 511 and 127 characters
    // with the NUL need 639 bytes, the largest path these two texts can make.
    std::string folderRecord = std::string(510, 'd') + "\\";  // the whole value is the folder
    std::string name(127, 'n');
    char path[UPGRADE_PATH_SIZE];
    ASSERT_EQ(1, BuildUpgradeFilePath((folderRecord).c_str(), name.c_str(), path, sizeof path));
    EXPECT_EQ(folderRecord + name, path);
    // A record just as long gives a short path here: its only backslash is the third character, so
    // 3 + 127 = 130 characters remain.
    ASSERT_EQ(1, BuildUpgradeFilePath(record.c_str(), name.c_str(), path, sizeof path));
    EXPECT_EQ("C:\\" + name, path);
    char small[12];
    // "C:\P\" is 5 characters, and 6 more with the NUL fill the 12 bytes exactly. The seventh
    // letter in the next call is refused and the buffer emptied.
    EXPECT_EQ(1, BuildUpgradeFilePath("C:\\P\\a.exe", "abcdef", small, sizeof small));
    EXPECT_EQ(0, BuildUpgradeFilePath("C:\\P\\a.exe", "abcdefg", small, sizeof small));
    EXPECT_STREQ("", small);

    // The installed folder holds 255 characters; one more is refused.
    char folder[INSTALLED_FOLDER_SIZE];
    // The limit applies to the folder with its backslash, 254 + 1 = 255 characters. The file name
    // behind it does not count.
    std::string fits = std::string(254, 'f') + "\\";
    ASSERT_EQ(1, UpgradeFileFolder((fits + "a.exe").c_str(), folder, sizeof folder));
    EXPECT_EQ(fits, folder);
    EXPECT_EQ(0, UpgradeFileFolder(("f" + fits + "a.exe").c_str(), folder, sizeof folder));
    EXPECT_STREQ("", folder);
    // Without a backslash there is no folder to take, so this fails for its form and not for its
    // length.
    EXPECT_EQ(0, UpgradeFileFolder("a.exe", folder, sizeof folder));
    EXPECT_EQ(0, BuildLockCheckPath(fits.c_str(), "abc", small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST(FolderFitsTarget, TakesAtMost127Characters) {
    // 3 + 123 + 1 characters make 127, the final backslash included. The letter put in front below
    // makes 128.
    std::string folder = "C:\\" + std::string(123, 'd') + "\\";
    ASSERT_EQ(127u, folder.size());
    EXPECT_EQ(1, FolderFitsTarget(folder.c_str()));
    EXPECT_EQ(0, FolderFitsTarget(("d" + folder).c_str()));
}

TEST(DecideUpgrade, BothFormsOfUpgrade) {
    struct Case { int ifInstalled, found; const char *refusal; int upgradeOn; };
    // The refusal is the name of a message, or NULL to go on. With ifInstalled at 0 a missing copy
    // is an error. With 1 it turns upgrading off and lets the installation proceed. A locked copy
    // is refused in both.
    const Case cases[] = {
        { 0, NoInstalledCopy,     "MsgNotInstalled", 1 },
        { 0, InstalledCopyLocked, "UnistalErr5",     1 },
        { 0, InstalledCopyFound,  NULL,              1 },
        { 1, NoInstalledCopy,     NULL,              0 },   // the A form installs fresh
        { 1, InstalledCopyLocked, "UnistalErr5",     0 },   // a copy is there: refused as Y refuses it
        { 1, InstalledCopyFound,  NULL,              1 },   // and upgraded as Y upgrades it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ifInstalled << " " << c.found);
        // The start value is neither 0 nor 1, so a path that forgot to set the flag would fail,
        // the refusing ones included.
        int upgradeOn = -1;
        const char *refusal = DecideUpgrade(c.ifInstalled, c.found, &upgradeOn);
        if (c.refusal == NULL)
            EXPECT_EQ(nullptr, refusal);
        else
            EXPECT_STREQ(c.refusal, refusal);
        EXPECT_EQ(c.upgradeOn, upgradeOn);
    }
}
