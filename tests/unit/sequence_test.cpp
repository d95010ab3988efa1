// sequence_test.cpp -- item paths, directory levels, versions, progress, free space, option tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence.h"
#include "package/script.h"
#include "uninstall/log.h"

static const InstallFolders kFolders = {
    "C:\\WINDOWS\\SYSTEM\\", "C:\\WINDOWS\\Start Menu\\Programs\\", "C:\\Program Files\\Acme\\",
    "C:\\WINDOWS\\",
};

struct ExpandCase { const char *spec; const char *path; };
static const ExpandCase kExpandCases[] = {
    { "T|Lumo\\Lumo.exe", "C:\\Program Files\\Acme\\Lumo\\Lumo.exe" },
    { "W|\\System\\ZrUDF.vxd", "C:\\WINDOWS\\System\\ZrUDF.vxd" },   // a backslash after "|" is skipped
    { "W|System\\ZrUDF.vxd", "C:\\WINDOWS\\System\\ZrUDF.vxd" },
    { "C|a.dll", "C:\\WINDOWS\\SYSTEM\\a.dll" },
    { "c|a.dll", "C:\\WINDOWS\\SYSTEM\\a.dll" },                     // the base ignores case
    { "Q|DRIVERS\\x.sys", "C:\\WINDOWS\\SYSTEM\\DRIVERS\\x.sys" },
    { "s|x.dat", "C:\\WINDOWS\\SYSTEM\\x.dat" },
    { "P|Acme\\Go.lnk", "C:\\WINDOWS\\Start Menu\\Programs\\Acme\\Go.lnk" },
    { "t|Samples\\a.apd", "C:\\Program Files\\Acme\\Samples\\a.apd" },
    { "F|C:\\Tools\\X.dll", "C:\\Tools\\X.dll" },                    // any other letter: no base
    { "T:x.txt", "C:\\Program Files\\Acme\\x.txt" },                 // the separator is not tested
    { "T|\\\\x.txt", "C:\\Program Files\\Acme\\\\x.txt" },           // only one backslash is skipped
    { "T|", "C:\\Program Files\\Acme\\" },
    { "T", "C:\\Program Files\\Acme\\" },                            // shorter than the two characters
    { "", "" },
};

TEST(ExpandItemPath, PrefixLetterPicksTheBaseFolder) {
    for (const ExpandCase &c : kExpandCases) {
        SCOPED_TRACE(c.spec);
        char out[INSTALL_PATH_SIZE];
        ASSERT_EQ(1, ExpandItemPath(out, sizeof out, c.spec, &kFolders));
        EXPECT_STREQ(c.path, out);
    }
}

TEST(ExpandItemPath, EmptyTargetFolderAndAPathTooLong) {
    InstallFolders folders = kFolders;
    folders.targetFolder = "";
    char out[INSTALL_PATH_SIZE];
    ASSERT_EQ(1, ExpandItemPath(out, sizeof out, "T|x.txt", &folders));
    EXPECT_STREQ("x.txt", out);
    // The longest folder and destination fit the path buffer.
    std::string folder = "C:\\" + std::string(123, 'f') + "\\";
    std::string spec = "T|" + std::string(125, 'n');
    folders.targetFolder = folder.c_str();
    ASSERT_EQ(1, ExpandItemPath(out, sizeof out, spec.c_str(), &folders));
    EXPECT_EQ(folder.size() + 125, std::strlen(out));
    // One that does not fit gives nothing rather than a cut name.
    char small[16];
    EXPECT_EQ(0, ExpandItemPath(small, sizeof small, "T|x.txt", &kFolders));
    EXPECT_STREQ("", small);
}

TEST(SplitItemPath, NameAfterTheLastBackslashFolderUpToIt) {
    char name[INSTALL_PATH_SIZE], folder[INSTALL_PATH_SIZE];
    ASSERT_EQ(1, SplitItemPath("C:\\A\\B\\file.txt", name, sizeof name, folder, sizeof folder));
    EXPECT_STREQ("file.txt", name);
    EXPECT_STREQ("C:\\A\\B\\", folder);
    ASSERT_EQ(1, SplitItemPath("file.txt", name, sizeof name, folder, sizeof folder));
    EXPECT_STREQ("file.txt", name);
    EXPECT_STREQ("", folder);
    ASSERT_EQ(1, SplitItemPath("C:\\A\\", name, sizeof name, folder, sizeof folder));
    EXPECT_STREQ("", name);
    EXPECT_STREQ("C:\\A\\", folder);
    char small[4];
    EXPECT_EQ(0, SplitItemPath("C:\\A\\B\\file.txt", name, sizeof name, small, sizeof small));
    EXPECT_STREQ("C:\\", small);
}

// Every level NextDirectoryLevel walks for a path.
static std::vector<std::string> Levels(const char *path)
{
    std::vector<std::string> out;
    for (size_t end = NextDirectoryLevel(path, 3); end != 0; end = NextDirectoryLevel(path, end + 1))
        out.push_back(std::string(path, end));
    return out;
}

struct LevelCase { const char *path; std::vector<std::string> levels; };
static const std::vector<LevelCase> kLevelCases = {
    { "C:\\A\\B\\file.txt", { "C:\\A", "C:\\A\\B" } },
    { "C:\\file.txt", {} },                             // the drive root is never a level
    { "C:\\Program Files\\Acme\\", { "C:\\Program Files", "C:\\Program Files\\Acme" } },
    { "C:\\A", {} },
    { "C:\\", {} },
    { "C:", {} },
    { "", {} },
    { "file.txt", {} },
    { "ab\\c\\d", { "ab\\c" } },                        // the first three characters are skipped whatever they are
};

TEST(NextDirectoryLevel, PrefixesBeforeEachBackslashOutermostFirst) {
    for (const LevelCase &c : kLevelCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.levels, Levels(c.path));
    }
    EXPECT_EQ(0u, NextDirectoryLevel("C:", 10));   // a start past the end reads nothing beyond the NUL
}

struct VersionCase { FileVersion installed, fresh; int keep; };
static const VersionCase kVersionCases[] = {
    { {{1, 2, 3, 4}}, {{1, 2, 3, 4}}, 1 },         // equal: kept
    { {{1, 2, 10, 0}}, {{1, 3, 0, 0}}, 0 },        // minor decides before build
    { {{2, 0, 0, 0}}, {{1, 9, 9, 9}}, 1 },
    { {{1, 2, 3, 4}}, {{1, 2, 3, 5}}, 0 },         // revision last
    { {{1, 2, 4, 0}}, {{1, 2, 3, 65535}}, 1 },
    { {{0, 0, 0, 0}}, {{0, 0, 0, 1}}, 0 },
    { {{65535, 65535, 65535, 65535}}, {{65535, 65535, 65535, 65534}}, 1 },
};

TEST(KeepInstalledVersion, SameOrNewerStaysPartByPart) {
    for (const VersionCase &c : kVersionCases) {
        SCOPED_TRACE(testing::Message() << c.installed.part[0] << "." << c.installed.part[1] << "."
                                        << c.installed.part[2] << "." << c.installed.part[3]);
        EXPECT_EQ(c.keep, KeepInstalledVersion(&c.installed, &c.fresh));
        EXPECT_EQ(-CompareFileVersions(&c.installed, &c.fresh), CompareFileVersions(&c.fresh, &c.installed));
    }
}

TEST(ProgressPercent, WholePercentWithAWideProduct) {
    EXPECT_EQ(0, ProgressPercent(0, 1000));
    EXPECT_EQ(0, ProgressPercent(9, 1000));
    EXPECT_EQ(1, ProgressPercent(10, 1000));
    EXPECT_EQ(99, ProgressPercent(999, 1000));
    EXPECT_EQ(100, ProgressPercent(1000, 1000));
    // done * 100 passes 32 bits: a 32-bit product would wrap round to 0.
    EXPECT_EQ(50, ProgressPercent(2147483648u, 4294967295u));
    EXPECT_EQ(100, ProgressPercent(4294967295u, 4294967295u));
    EXPECT_EQ(100, ProgressPercent(5, 0));       // no total: nothing to wait for
    EXPECT_EQ(100, ProgressPercent(2000, 1000)); // never past the end of the bar
}

struct SpaceText { const char *text; uint64_t bytes; };
static const SpaceText kSpaceTexts[] = {
    { "400000", 400000 },
    { "  400000 ; bytes", 400000 },
    { "+12", 12 },
    { "12abc", 12 },
    { "", 0 },
    { "<NeededSpace>", 0 },
    { "abc", 0 },
    { "-5", 0 },
    { "0", 0 },
    { "5000000000", 5000000000ull },                          // above 32 bits
    { "99999999999999999999999", UINT64_MAX },                 // held at the largest
};

TEST(ReadNeededSpace, DecimalBytesOrZero) {
    for (const SpaceText &c : kSpaceTexts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.bytes, ReadNeededSpace(c.text));
    }
}

TEST(EnoughFreeSpace, WholeSectorsAreCompared) {
    // 8 sectors of 512 bytes per cluster, 100 clusters: 800 sectors free.
    EXPECT_EQ(1, EnoughFreeSpace(800 * 512, 8, 512, 100));
    EXPECT_EQ(0, EnoughFreeSpace(801 * 512, 8, 512, 100));
    EXPECT_EQ(1, EnoughFreeSpace(801 * 512 - 1, 8, 512, 100));   // short by less than a sector: passes
    EXPECT_EQ(1, EnoughFreeSpace(0, 8, 512, 0));
    EXPECT_EQ(0, EnoughFreeSpace(512, 8, 512, 0));
    // 128 x 40,000,000 sectors wraps round in 32 bits; the drive holds 2.6 TB.
    EXPECT_EQ(1, EnoughFreeSpace(1000000000000ull, 128, 512, 40000000));
    EXPECT_EQ(1, EnoughFreeSpace(1000, 8, 0, 0));                 // no valid figures: not refused
}

TEST(FreeSpaceCheckWanted, NeedsAValueAndATargetFolder) {
    EXPECT_EQ(1, FreeSpaceCheckWanted(1, "C:\\A\\"));
    EXPECT_EQ(0, FreeSpaceCheckWanted(0, "C:\\A\\"));
    EXPECT_EQ(0, FreeSpaceCheckWanted(1, ""));
}

struct OptionCase { const char *text; int registry, driver; };
static const OptionCase kOptionCases[] = {
    { "Maker\\Product", 1, 1 },
    { "", 0, 0 },
    { "<Registry>", 0, 0 },
    { "<", 0, 0 },
    { "N", 1, 0 },
    { "n", 1, 0 },
    { "No", 1, 1 },          // only the one letter switches a driver off
    { "AcmePkt", 1, 1 },
};

TEST(OptionsOn, EmptyAndMissingAreAbsentDriversAlsoN) {
    for (const OptionCase &c : kOptionCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.registry, RegistryOptionOn(c.text));
        EXPECT_EQ(c.driver, DriverOptionOn(c.text));
    }
}

TEST(BuildDriverImagePath, TheLongestFolderAndNameAreNeverCut) {
    char out[DRIVER_IMAGE_PATH_SIZE];
    ASSERT_EQ(1, BuildDriverImagePath("C:\\WINNT\\system32\\", "AcmePkt", out, sizeof out));
    EXPECT_STREQ("C:\\WINNT\\system32\\drivers\\AcmePkt.sys", out);
    // A System folder and a "RegistryNTSys" text of 127 characters each.
    std::string folder = "C:\\" + std::string(FOLDER_TEXT_SIZE - 5, 's') + "\\";
    std::string name(REGISTRY_TEXT_SIZE - 1, 'n');
    ASSERT_EQ(1, BuildDriverImagePath(folder.c_str(), name.c_str(), out, sizeof out));
    EXPECT_EQ(folder + "drivers\\" + name + ".sys", out);
    // Short of room, no cut path names another file as the driver.
    char small[INSTALL_PATH_SIZE];
    EXPECT_EQ(0, BuildDriverImagePath(folder.c_str(), name.c_str(), small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST(FileRecordLetter, UpperCaseQSCKeepTheirLetterAllElseIsF) {
    const char *kinds = "QSCTWqsctwpFX";
    const char *letters = "QSCFFFFFFFFFF";
    for (size_t i = 0; kinds[i]; i++)
        EXPECT_EQ(letters[i], FileRecordLetter(kinds[i])) << kinds[i];
}

TEST(ItemPassedOver, SOnlyOn98QOnlyOnNT) {
    EXPECT_EQ(1, ItemPassedOver('S', 1));
    EXPECT_EQ(0, ItemPassedOver('S', 0));
    EXPECT_EQ(1, ItemPassedOver('Q', 0));
    EXPECT_EQ(0, ItemPassedOver('Q', 1));
    for (char kind : { 's', 'q', 'C', 'T', 'P' }) {
        EXPECT_EQ(0, ItemPassedOver(kind, 0)) << kind;
        EXPECT_EQ(0, ItemPassedOver(kind, 1)) << kind;
    }
}

TEST(TemporaryPathOf, LastCharacterBecomesDollar) {
    char out[INSTALL_PATH_SIZE];
    ASSERT_EQ(1, TemporaryPathOf("C:\\WINDOWS\\SYSTEM\\A.DLL", out, sizeof out));
    EXPECT_STREQ("C:\\WINDOWS\\SYSTEM\\A.DL$", out);
    ASSERT_EQ(1, TemporaryPathOf("x", out, sizeof out));
    EXPECT_STREQ("$", out);
    EXPECT_EQ(0, TemporaryPathOf("", out, sizeof out));
    char small[4];
    EXPECT_EQ(0, TemporaryPathOf("abcd", small, sizeof small));   // a cut name would be another file
    EXPECT_STREQ("", small);
}

TEST(LogRecordFits, TheRecordAndItsNulMustFit) {
    std::memset(SetupScript, 0, sizeof SetupScript);
    std::memset(SetupScript, 'x', SCRIPT_BUFFER_SIZE - 1 - 14);
    ASSERT_EQ(14u, LogRoomLeft());
    // "F=" + 10 characters + CR LF is 14 bytes: fits exactly; one more does not.
    EXPECT_EQ(1, LogRecordFits("0123456789"));
    EXPECT_EQ(0, LogRecordFits("0123456789a"));
    ASSERT_EQ(1, AppendLogRecord('F', "0123456789"));
    EXPECT_EQ(0u, LogRoomLeft());
    EXPECT_EQ(0, LogRecordFits(""));
    // A value no reader could hold whole never fits, however much room is left.
    std::memset(SetupScript, 0, sizeof SetupScript);
    EXPECT_EQ(1, LogRecordOfLengthFits(LOG_VALUE_SIZE - 1));
    EXPECT_EQ(0, LogRecordOfLengthFits(LOG_VALUE_SIZE));
}
