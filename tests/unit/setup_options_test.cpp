// setup_options_test.cpp -- the options loading reads, the FileDateTime
// reading and packing, the font height, the floppy path and its conditions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "package/script.h"
#include "package/setup_options.h"
#include "package/text.h"

// Put text into the SetupScript as loading leaves it (the "MS" line behind).
static void LoadScript(const std::string &text)
{
    // The script buffer is shared by the tests, so the rest of a longer script from before must
    // not remain behind a shorter one.
    std::memset(SetupScript, 0, sizeof SetupScript);
    std::string withLog = text + "\r\nMS\r\n";
    // Strictly less, so that at least one zero byte from the memset stays behind the text and ends
    // it.
    ASSERT_LT(withLog.size(), sizeof SetupScript);
    std::memcpy(SetupScript, withLog.data(), withLog.size());
    // The title and the options are globals too. Clearing them here keeps one script's values out
    // of the next, also between the rounds of a loop.
    Title[0] = 0;
    ResetSetupOptions();
}

// Pack a date the way the MS-DOS fields are defined, for the expectations.
static uint16_t Date(int y, int m, int d) { return (uint16_t)(((y - 1980) << 9) | (m << 5) | d); }
// Seconds are stored in steps of two, so 58 and 59 both become 29 and an odd second is lost.
static uint16_t Time(int h, int mi, int s) { return (uint16_t)((h << 11) | (mi << 5) | (s / 2)); }

// `date` and `time` count just for FileDateGiven; the other rows fill them with 0, which is not
// compared.
struct DateCase { const char *name; const char *value; int want; uint16_t date; uint16_t time; };
// The ranges are checked field by field: years 1980 to 2100, months 1 to 12, days 1 to 31 whatever
// the month. Blanks may stand before a number but not before a slash, and text behind the seconds
// is ignored. A missing key counts as DEFAULT, while an empty value is invalid.
static const DateCase kDates[] = {
    { "plain",                    "2001/02/03 04:05:06",   FileDateGiven, Date(2001, 2, 3), Time(4, 5, 6) },
    { "59 seconds become 58",     "1999/12/31 23:59:59",   FileDateGiven, Date(1999, 12, 31), Time(23, 59, 58) },
    { "first year",               "1980/1/1 0:0:0",        FileDateGiven, Date(1980, 1, 1), Time(0, 0, 0) },
    { "last year",                "2100/12/31 23:59:58",   FileDateGiven, Date(2100, 12, 31), Time(23, 59, 58) },
    { "no blank before the hour", "2001/2/3 4:5:6",        FileDateGiven, Date(2001, 2, 3), Time(4, 5, 6) },
    { "blanks before numbers",    " 2001/ 2/ 3   4: 5: 6", FileDateGiven, Date(2001, 2, 3), Time(4, 5, 6) },
    { "text after the seconds",   "2001/2/3 4:5:6 local",  FileDateGiven, Date(2001, 2, 3), Time(4, 5, 6) },
    { "31 February passes here",  "2001/2/31 0:0:0",       FileDateGiven, Date(2001, 2, 31), Time(0, 0, 0) },
    { "year 1979",                "1979/12/31 23:59:59",   FileDateInvalid, 0, 0 },
    { "year 2101",                "2101/1/1 0:0:0",        FileDateInvalid, 0, 0 },
    { "month 13",                 "2001/13/1 0:0:0",       FileDateInvalid, 0, 0 },
    { "month 0",                  "2001/0/1 0:0:0",        FileDateInvalid, 0, 0 },
    { "day 0",                    "2001/1/0 0:0:0",        FileDateInvalid, 0, 0 },
    { "day 32",                   "2001/1/32 0:0:0",       FileDateInvalid, 0, 0 },
    { "hour 24",                  "2001/1/1 24:0:0",       FileDateInvalid, 0, 0 },
    { "minute 60",                "2001/1/1 0:60:0",       FileDateInvalid, 0, 0 },
    { "second 60",                "2001/1/1 0:0:60",       FileDateInvalid, 0, 0 },
    { "negative second",          "2001/1/1 0:0:-1",       FileDateInvalid, 0, 0 },
    { "seconds missing",          "2001/1/1 0:0",          FileDateInvalid, 0, 0 },
    { "dashes for slashes",       "2001-01-01 00:00:00",   FileDateInvalid, 0, 0 },
    { "blank before a slash",     "2001 /1/1 0:0:0",       FileDateInvalid, 0, 0 },
    { "garbage",                  "yesterday",             FileDateInvalid, 0, 0 },
    { "empty",                    "",                      FileDateInvalid, 0, 0 },
    { "huge year",                "99999999999/1/1 0:0:0", FileDateInvalid, 0, 0 },
    { "DEFAULT",                  "DEFAULT",               FileDateDefault, 0, 0 },
    { "Default",                  "Default",               FileDateDefault, 0, 0 },
    { "default",                  "default",               FileDateDefault, 0, 0 },
    { "missing key",              "<FileDateTime>",        FileDateDefault, 0, 0 },
    { "DEFAULT with more",        "DEFAULTS",              FileDateInvalid, 0, 0 },
};

TEST(ReadFileDateTime, ValidatesAndPacksAsMsDosDateAndTime) {
    for (const DateCase &c : kDates) {
        SCOPED_TRACE(c.name);
        // Two patterns that no row expects, so that a write made in spite of a refused date would
        // be noticed.
        uint16_t date = 0xAAAA, time = 0x5555;
        ASSERT_EQ(c.want, ReadFileDateTime(c.value, &date, &time));
        if (c.want == FileDateGiven) {
            EXPECT_EQ(c.date, date);
            EXPECT_EQ(c.time, time);
        } else {
            EXPECT_EQ(0xAAAA, date);   // nothing written when no date is given
            EXPECT_EQ(0x5555, time);
        }
    }
}

// The table above is built with Date and Time, so a mistake shared by them and the code would pass
// there. Fixed numbers rule that out: 0x2A00 + 0x40 + 3 for the date, 0x2000 + 0xA0 + 3 for the
// time.
TEST(ReadFileDateTime, PacksTheFieldsIntoTheirBits) {
    // 2001-02-03 04:05:06: date 21<<9 | 2<<5 | 3, time 4<<11 | 5<<5 | 3, by hand.
    uint16_t date, time;
    ASSERT_EQ(FileDateGiven, ReadFileDateTime("2001/2/3 4:5:6", &date, &time));
    EXPECT_EQ(0x2A43, date);
    EXPECT_EQ(0x20A3, time);
}

// 0 is a valid height, so `ok` has to tell a number from none; the height alone could not. Reading
// stops at the first character that is not a digit, and a number too large is held at the limit
// and not wrapped round.
struct HeightCase { const char *name; const char *text; int ok; int height; };
static const HeightCase kHeights[] = {
    { "positive",         "12",                1, 12 },
    { "negative",         "-11",               1, -11 },
    { "leading blanks",   "  14",              1, 14 },
    { "unit after it",    "16pt",              1, 16 },
    { "zero",             "0",                 1, 0 },
    { "held at 32767",    "123456789012",      1, 32767 },
    { "missing key",      "<DialogsFontSize>", 0, 0 },
    { "empty",            "",                  0, 0 },
    { "words",            "large",             0, 0 },
    { "sign alone",       "-",                 0, 0 },
};

TEST(ReadDialogsFontHeight, ReadsADecimalIntegerOrReportsNone) {
    for (const HeightCase &c : kHeights) {
        SCOPED_TRACE(c.name);
        int height = 999;
        ASSERT_EQ(c.ok, ReadDialogsFontHeight(c.text, &height));
        // When no number is found the caller's height must be left alone, so a default set
        // beforehand survives.
        EXPECT_EQ(c.ok ? c.height : 999, height);
    }
}

// A missing key is read as its own name in angle brackets, which is why that form counts as the
// default. The word must match whole, and an empty value is a value of its own.
TEST(IsDefaultValue, MissingOrDefaultInAnyCase) {
    EXPECT_TRUE(IsDefaultValue("<DialogsFontFace>"));
    EXPECT_TRUE(IsDefaultValue("DEFAULT"));
    EXPECT_TRUE(IsDefaultValue("dEfAuLt"));
    EXPECT_FALSE(IsDefaultValue("Arial"));
    EXPECT_FALSE(IsDefaultValue("DEFAUL"));
    EXPECT_FALSE(IsDefaultValue(""));
}

TEST(ReadPackageOptions, SwitchesTestTheirLetterInEitherCase) {
    LoadScript("TryOnFloppy = y\r\nUpgrade = Yes:acme.su\r\nInstallLumo = yes\r\nUninstaller = no\r\n");
    ReadPackageOptions();
    EXPECT_EQ(1, FloppyCheck);
    EXPECT_EQ(1, UpgradeOn);
    // The name is taken from a fixed place, not searched for. In "Yes:acme.su" the first two
    // characters are dropped and the "s" stays.
    EXPECT_STREQ("s:acme.su", UpgradeFileName);   // from the third character on
    EXPECT_EQ('Y', EditionLetter);
    EXPECT_EQ(0, UninstallerOn);
}

TEST(ReadPackageOptions, MissingKeysGiveTheDefaults) {
    LoadScript("Title = Acme\r\n");
    ReadPackageOptions();
    EXPECT_EQ(0, FloppyCheck);
    EXPECT_EQ(0, UpgradeOn);
    // The missing key's text "<Upgrade>" has a third character as well, so the name must depend on
    // the letter in front and not just on the length.
    EXPECT_STREQ("", UpgradeFileName);
    // This is the first character of "<InstallLumo>", kept as it is.
    EXPECT_EQ('<', EditionLetter);   // no edition check
    EXPECT_EQ(1, UninstallerOn);
}

// A value of one letter ends before the third character, so the name must come out empty and
// nothing behind the NUL may be read.
TEST(ReadPackageOptions, UpgradeOfOneLetterHasAnEmptyFileName) {
    LoadScript("Upgrade = Y\r\nUninstaller =\r\nInstallLumo = r\r\n");
    ReadPackageOptions();
    EXPECT_EQ(1, UpgradeOn);
    EXPECT_STREQ("", UpgradeFileName);
    EXPECT_EQ(1, UninstallerOn);   // empty: on
    EXPECT_EQ('R', EditionLetter);
}

// Y and A set one flag each, not both, and keep the name. Other letters set neither and drop the
// name, even when one is written behind them.
TEST(ReadPackageOptions, UpgradeFormsAndTheirName) {
    struct Case { const char *value; int on, ifInstalled; const char *name; };
    const Case cases[] = {
        { "Y bin\\app.exe", 1, 0, "bin\\app.exe" },
        { "A bin\\app.exe", 0, 1, "bin\\app.exe" },   // upgraded only once the welcome page finds the copy
        { "a app.exe",       0, 1, "app.exe" },
        { "A",               0, 1, "" },
        { "N app.exe",       0, 0, "" },
        { "B app.exe",       0, 0, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        LoadScript(std::string("Upgrade = ") + c.value + "\r\n");
        ReadPackageOptions();
        EXPECT_EQ(c.on, UpgradeOn);
        EXPECT_EQ(c.ifInstalled, UpgradeIfInstalled);
        EXPECT_STREQ(c.name, UpgradeFileName);
    }
}

// The name is shortened to leave room for its NUL, and the upgrade is not refused for it.
TEST(ReadPackageOptions, UpgradeNameIsCutToItsBuffer) {
    LoadScript("Upgrade = Y " + std::string(200, 'u') + "\r\n");
    ReadPackageOptions();
    EXPECT_EQ(UPGRADE_NAME_SIZE - 1, std::strlen(UpgradeFileName));
}

// The first argument picks the key, 1 for NeededRestartNT and 0 for NeededRestart95. The two hold
// opposite values, so a mix-up fails both checks, and the second call also shows that an earlier 1
// is cleared.
TEST(ReadInstallOptions, RestartKeyFollowsThePlatform) {
    LoadScript("NeededRestartNT = Y\r\nNeededRestart95 = N\r\n");
    ReadInstallOptions(1, "C:\\Program Files\\");
    EXPECT_EQ(1, RestartNeeded);
    ReadInstallOptions(0, "C:\\Program Files\\");
    EXPECT_EQ(0, RestartNeeded);
}

TEST(ReadInstallOptions, TargetRegistryAndColour) {
    LoadScript("BackColor = Blue sky\r\nDirTarget = Acme\\Tool\r\n"
               "Registry = Acme\\Tool\r\nRegistryX = .acm\r\nRegistryY = AcmeFile\r\n"
               "RegistryNTSys = acmefs\r\nRegistryFsd =\r\n");
    ReadInstallOptions(0, "C:\\Program Files\\");
    EXPECT_STREQ("Blue sk", BackColorText);   // 7 characters and the NUL
    // The folder and DirTarget are joined as they stand, so the folder passed in has to end in a
    // backslash.
    EXPECT_STREQ("C:\\Program Files\\Acme\\Tool", DefaultTargetFolder);
    EXPECT_STREQ("Acme\\Tool", RegistryText);
    EXPECT_STREQ(".acm", RegistryXText);
    EXPECT_STREQ("AcmeFile", RegistryYText);
    EXPECT_STREQ("acmefs", RegistryNTSysText);
    EXPECT_STREQ("", RegistryFsdText);
    // The script has no restart key, and a missing one means no restart.
    EXPECT_EQ(0, RestartNeeded);
}

// An empty DirTarget must not leave the bare program folder as the target, so the whole text
// becomes empty.
TEST(ReadInstallOptions, EmptyDirTargetLeavesNoDefaultFolder) {
    LoadScript("DirTarget =\r\n");
    ReadInstallOptions(1, "C:\\Program Files\\");
    EXPECT_STREQ("", DefaultTargetFolder);
}

// The bracketed names are stored like ordinary values, even joined to a folder or cut to 7
// characters. Whoever uses these texts has to test for the leading "<", as RegistryOptionOn does
// for "<Registry>".
TEST(ReadInstallOptions, MissingKeysKeepTheirNames) {
    LoadScript("Title = Acme\r\n");
    ReadInstallOptions(1, "C:\\Program Files\\");
    EXPECT_STREQ("C:\\Program Files\\<DirTarget>", DefaultTargetFolder);
    EXPECT_STREQ("<Registry>", RegistryText);
    EXPECT_STREQ("<RegistryFsd>", RegistryFsdText);
    EXPECT_STREQ("<BackCo", BackColorText);
}

// The limit applies to the joined text: the 17 characters of the folder count along with the 200
// of DirTarget.
TEST(ReadInstallOptions, LongTargetIsCutToItsBuffer) {
    LoadScript("DirTarget = " + std::string(200, 'd') + "\r\n");
    ReadInstallOptions(1, "C:\\Program Files\\");
    EXPECT_EQ(FOLDER_TEXT_SIZE - 1, std::strlen(DefaultTargetFolder));
}

// `check` is the script's switch and `shift` the state of the key. Drive A is recognised in either
// case, since a copy already started from there has nothing to hand over to; B counts as any other
// drive.
struct FloppyCase { const char *name; int check; const char *path; int shift; int want; };
static const FloppyCase kFloppy[] = {
    { "on, from C:",          1, "C:\\setup.exe", 0, 1 },
    { "off",                  0, "C:\\setup.exe", 0, 0 },
    { "Shift held",           1, "C:\\setup.exe", 1, 0 },
    { "started from A:",      1, "A:\\setup.exe", 0, 0 },
    { "started from a:",      1, "a:\\setup.exe", 0, 0 },
    { "B: hands over",        1, "B:\\setup.exe", 0, 1 },
};

TEST(FloppyHandOverWanted, OnlyWhenOnNotFromDriveANotShift) {
    for (const FloppyCase &c : kFloppy) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, FloppyHandOverWanted(c.check, c.path, c.shift));
    }
}

// What follows the last backslash is put behind "A:\", so a network path without a drive letter
// works too. A path with no backslash is refused.
TEST(BuildFloppyPath, SameNameInTheRootOfA) {
    char out[PATH_TEXT_SIZE + 2];
    ASSERT_EQ(1, BuildFloppyPath("C:\\Downloads\\Acme\\setup.exe", out, sizeof out));
    EXPECT_STREQ("A:\\setup.exe", out);
    ASSERT_EQ(1, BuildFloppyPath("\\\\server\\share\\my setup.exe", out, sizeof out));
    EXPECT_STREQ("A:\\my setup.exe", out);
    EXPECT_EQ(0, BuildFloppyPath("setup.exe", out, sizeof out));
    // `out` still held the path from the call before, so this shows that a refusal empties the
    // buffer.
    EXPECT_STREQ("", out);
    // "A:\setup.exe" needs 13 bytes with its NUL. In 8 it is refused outright, because a cut path
    // would name a different file.
    char tiny[8];
    EXPECT_EQ(0, BuildFloppyPath("C:\\setup.exe", tiny, sizeof tiny));
    EXPECT_STREQ("", tiny);
}
