// items_test.cpp -- item lines and the ItemTable with its file segments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/container.h"
#include "package/items.h"
#include "package/script.h"
#include "tests/support/memory_file.h"

// Checks how one item line is read, then how BuildItemTable turns the lines of SetupScript and the
// segments of a package into ItemTable. ReadItemLine is tested alone on literal values. The table
// tests build a package in memory, put a script into the global SetupScript, call BuildItemTable
// and then read the globals ItemCount, ItemTable and TotalItemBytes. Since those globals are
// shared, a test sets its script before each build that depends on it. When a build returns 0, the
// text left in the wrong buffer tells which value stopped it.
struct ItemLineCase { const char *name; const char *value; int ok; const char *spec; const char *source; };
// In the ok rows spec is the first field with its kind letter and bar, and source is the shortcut
// target, empty for file items. Only a capital P asks for a target. Blanks before the comma are
// trimmed, but a tab ends the first field, so "P|Run.lnk\t, T|run.exe" has no comma where one is
// expected and is refused. After the comma both tabs and blanks are skipped.
static const ItemLineCase kItemLines[] = {
    { "file item",                     "T|Bin\\app.exe",              1, "T|Bin\\app.exe", "" },
    { "backslash after bar dropped",   "W|\\notes.txt",               1, "W|notes.txt",    "" },
    { "rest after a comma ignored",    "C|x.dll, whatever\tmore",     1, "C|x.dll",        "" },
    { "tab ends the first field",      "T|a b.txt\tignored",          1, "T|a b.txt",      "" },
    { "trailing blanks removed",       "T|a.txt   ",                  1, "T|a.txt",        "" },
    { "lower-case p is a file item",   "p|link.lnk",                  1, "p|link.lnk",     "" },
    { "shortcut",                      "P|Acme\\Run.lnk, T|run.exe",  1, "P|Acme\\Run.lnk", "T|run.exe" },
    { "shortcut padded before comma",  "P|Run.lnk   ,\t T|run.exe  ", 1, "P|Run.lnk",      "T|run.exe" },
    { "shortcut target ends at comma", "P|Run.lnk,T|run.exe,extra",   1, "P|Run.lnk",      "T|run.exe" },
    { "no bar",                        "T:app.exe",                   0, "", "" },
    { "one character",                 "T",                           0, "", "" },
    { "shortcut without comma",        "P|Run.lnk",                   0, "", "" },
    { "tab before shortcut comma",     "P|Run.lnk\t, T|run.exe",      0, "", "" },
    { "shortcut with empty target",    "P|Run.lnk,   ",               0, "", "" },
};

TEST(ReadItemLine, FollowsTheItemLineSyntax) {
    for (const ItemLineCase &c : kItemLines) {
        SCOPED_TRACE(c.name);
        // Zeroed for each row, so a file item's empty source is found even if the reader leaves
        // that member untouched.
        InstallItem entry{};
        ASSERT_EQ(c.ok, ReadItemLine(c.value, &entry));
        // A refused line promises nothing about the entry's contents, so the texts are compared
        // for accepted lines only.
        if (c.ok) {
            EXPECT_STREQ(c.spec, entry.pathSpec);
            EXPECT_STREQ(c.source, entry.source);
        }
    }
}

// The kind letter and bar count toward the limit: 2 + 125 gives a spec of 127 characters, which is
// taken, and 2 + 126 gives 128, which is refused. A shortcut target of 128 is refused too,
// although the same source member takes longer package paths in
// ASourceTakesAPackagePathOfAnyLengthWhole.
TEST(ReadItemLine, PathsTooLongForTheEntryAreRejectedNotCut) {
    InstallItem entry{};
    std::string longest = "T|" + std::string(125, 'a');
    EXPECT_EQ(1, ReadItemLine(longest.c_str(), &entry));
    EXPECT_EQ(longest, entry.pathSpec);
    std::string over = "T|" + std::string(126, 'a');
    EXPECT_EQ(0, ReadItemLine(over.c_str(), &entry));
    std::string target = "P|x.lnk," + std::string(128, 't');
    EXPECT_EQ(0, ReadItemLine(target.c_str(), &entry));
}

// A package body: "EXE" marker script marker, then one segment + marker each.
static std::vector<uint8_t> PackageWithSegments(const std::vector<std::string> &segments, long *second)
{
    // Must come before SegmentMarker is read for the body below.
    AssembleSegmentMarker();
    std::string body = "EXE" + std::string(SegmentMarker) + "script" + SegmentMarker;
    *second = (long)(body.size() - SEGMENT_MARKER_LENGTH);
    // The last segment gets a marker as well, so each segment's length can be measured from its
    // start to the next marker.
    for (const std::string &s : segments)
        body += s + SegmentMarker;
    return std::vector<uint8_t>(body.begin(), body.end());
}

static void SetScript(const char *text)
{
    // Clears the whole buffer, so nothing of a longer script from an earlier test stays behind the
    // new text.
    std::memset(SetupScript, 0, sizeof SetupScript);
    std::snprintf(SetupScript, sizeof SetupScript, "%s", text);
}

// Two segments serve three items, because a shortcut takes none: Item01 gets "aaaa", Item02
// passes, and Item05 gets "bbbbbbbb". The missing Item04 does not end the reading, and Item03,
// whose value begins with "<", adds no entry and is no error.
TEST(BuildItemTable, FileItemsTakeSegmentsInKeyOrder) {
    long second;
    MemoryFile file(PackageWithSegments({ "aaaa", "bbbbbbbb" }, &second));
    SetScript("Item01 = T|one.txt\r\nItem02 = P|Run.lnk, T|one.txt\r\n"
              "Item05 = W|two.txt\r\nItem03 = <skipped\r\n");
    char wrong[ITEM_VALUE_SIZE] = "";
    ASSERT_EQ(1, BuildItemTable(&file, second, "C:\\pkg\\setup.exe", DestinationsChecked, wrong, sizeof wrong));
    ASSERT_EQ(3u, ItemCount);
    EXPECT_STREQ("T|one.txt", ItemTable[0].pathSpec);
    // second is where the marker after the script starts, 3 + 13 + 6 = 22, so the first segment
    // starts behind that marker at 35.
    EXPECT_EQ((uint32_t)second + 13, ItemTable[0].segmentOffset);
    EXPECT_EQ(4u, ItemTable[0].segmentLength);
    EXPECT_STREQ("C:\\pkg\\setup.exe", ItemTable[0].source);
    // A shortcut has no data in the package: its offset stays 0, and its length is the fixed
    // ShortcutItemBytes, which enters the total below as 400.
    EXPECT_EQ(0u, ItemTable[1].segmentOffset);
    EXPECT_EQ((uint32_t)ShortcutItemBytes, ItemTable[1].segmentLength);
    EXPECT_STREQ("W|two.txt", ItemTable[2].pathSpec);
    // The next segment follows the four bytes of the first and one marker: 35 + 4 + 13 = 52.
    EXPECT_EQ(ItemTable[0].segmentOffset + 4 + 13, ItemTable[2].segmentOffset);
    EXPECT_EQ(8u, ItemTable[2].segmentLength);
    EXPECT_EQ(4u + 400u + 8u, TotalItemBytes);
}

TEST(BuildItemTable, ASourceTakesAPackagePathOfAnyLengthWhole) {
    long second;
    MemoryFile file(PackageWithSegments({ "aaaa" }, &second));
    SetScript("Item01 = T|one.txt\r\n");
    char wrong[ITEM_VALUE_SIZE] = "";
    // 127 and 128 lie on both sides of the limit that path specs have, which must not apply to the
    // package path. The last length leaves just the byte for the NUL.
    for (size_t length : { 127u, 128u, 200u, (unsigned)PATH_TEXT_SIZE - 1 }) {
        SCOPED_TRACE(length);
        // The fixed parts take 3 + 10 = 13 characters, so for 127 the middle is 114 letters.
        std::string path = "C:\\" + std::string(length - 13, 'd') + "\\setup.exe";
        ASSERT_EQ(length, path.size());
        ASSERT_EQ(1, BuildItemTable(&file, second, path.c_str(), DestinationsChecked, wrong, sizeof wrong));
        EXPECT_EQ(path, ItemTable[0].source);
    }
    // One character more than fits with its NUL. The build fails instead of cutting the path, and
    // reports the value of the file item that needed it.
    std::string tooLong(PATH_TEXT_SIZE, 'x');
    EXPECT_EQ(0, BuildItemTable(&file, second, tooLong.c_str(), DestinationsChecked, wrong, sizeof wrong));
    EXPECT_STREQ("T|one.txt", wrong);
}

// A script without item lines is valid, and segments that no item claims are not an error. Both
// results must be 0 here, not what an earlier test's build left in the globals.
TEST(BuildItemTable, NoItemsAndSurplusSegmentsLoad) {
    long second;
    MemoryFile file(PackageWithSegments({ "x", "y" }, &second));
    SetScript("Title = t\r\n");
    char wrong[ITEM_VALUE_SIZE] = "";
    ASSERT_EQ(1, BuildItemTable(&file, second, "p", DestinationsChecked, wrong, sizeof wrong));
    EXPECT_EQ(0u, ItemCount);
    EXPECT_EQ(0u, TotalItemBytes);
}

TEST(BuildItemTable, ItemNumber100IsRead) {
    long second;
    // The line of number 10 must stand first: its key is a prefix of "Item100".
    MemoryFile file(PackageWithSegments({ "y", "z" }, &second));
    SetScript("Item10 = T|ten.txt\r\nItem100 = T|last.txt\r\n");
    char wrong[ITEM_VALUE_SIZE] = "";
    ASSERT_EQ(1, BuildItemTable(&file, second, "p", DestinationsChecked, wrong, sizeof wrong));
    ASSERT_EQ(2u, ItemCount);
    EXPECT_STREQ("T|last.txt", ItemTable[1].pathSpec);
    // With the lines swapped, the search for "Item10" stops at "Item100" and takes the rest of
    // that line as the value. Its second character is a blank instead of the bar, so the build
    // fails.
    SetScript("Item100 = T|last.txt\r\nItem10 = T|ten.txt\r\n");
    EXPECT_EQ(0, BuildItemTable(&file, second, "p", DestinationsChecked, wrong, sizeof wrong));
    EXPECT_STREQ("0 = T|last.txt", wrong);   // "Item10" found the line of 100
}

struct WrongCase { const char *name; std::vector<std::string> segments; const char *script; const char *wrong; };
// wrong is the value as the script gives it, before it is split into fields: ", more" and the
// final comma are kept, while the "; second" remark and the blank before it are gone. The first
// row fails because two file items share one segment. The shortcut row needs no segment and fails
// on its empty target alone.
static const WrongCase kWrongCases[] = {
    { "file item after the last segment", { "a" },
      "Item01 = T|a.txt\r\nItem02 = T|b.txt ; second\r\n", "T|b.txt" },
    { "bad kind separator", { "a" }, "Item01 = T/a.txt, more\r\n", "T/a.txt, more" },
    { "shortcut without target", { }, "Item07 = P|x.lnk,\r\n", "P|x.lnk," },
};

TEST(BuildItemTable, WrongLineNamesTheWholeValue) {
    for (const WrongCase &c : kWrongCases) {
        SCOPED_TRACE(c.name);
        long second;
        MemoryFile file(PackageWithSegments(c.segments, &second));
        SetScript(c.script);
        char wrong[ITEM_VALUE_SIZE] = "";
        EXPECT_EQ(0, BuildItemTable(&file, second, "p", DestinationsChecked, wrong, sizeof wrong));
        EXPECT_STREQ(c.wrong, wrong);
    }
}

// Shortcuts need no segments, so the package can be empty and only the table's size can stop the
// build. Keys run from Item11 to Item75, all of two digits, so no key is a prefix of another.
TEST(BuildItemTable, SixtyFifthItemLineIsRejected) {
    std::string script;
    for (int i = 1; i <= 65; i++)
        script += "Item" + std::to_string(10 + i) + " = P|l" + std::to_string(i) + ".lnk, T|x\r\n";
    long second;
    MemoryFile file(PackageWithSegments({}, &second));
    SetScript(script.c_str());
    char wrong[ITEM_VALUE_SIZE] = "";
    EXPECT_EQ(0, BuildItemTable(&file, second, "p", DestinationsChecked, wrong, sizeof wrong));
    EXPECT_STREQ("P|l65.lnk, T|x", wrong);
    // The entries read before the surplus line stay counted after the failure.
    EXPECT_EQ((uint32_t)MAX_ITEMS, ItemCount);
}
