// folder_test_test.cpp -- the directory page's folder decision over a made-up file system.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "package/core_types.h"
#include "wizard/folder_test.h"

// Folders the probe knows, each with what it finds there; anything else is
// missing.  Records every folder probed.
struct FakeDisk {
    std::map<std::string, int> folders;
    std::vector<std::string> probed;
};

static int ProbeFake(void *ctx, const char *folder)
{
    // The context pointer is the test's own disk. The folder is recorded before the lookup, so the
    // list also shows probes that found nothing, in the order they were made.
    FakeDisk *disk = static_cast<FakeDisk *>(ctx);
    disk->probed.push_back(folder);
    auto found = disk->folders.find(folder);
    // The lookup compares byte for byte. A folder is therefore listed in one spelling, without a
    // trailing backslash, and a drive root is listed as "C:".
    return found == disk->folders.end() ? FolderMissing : found->second;
}

static FakeDisk StandardDisk()
{
    // Built anew on each call with an empty probe list, so no case sees probes or entries left by
    // another. The relative entries at the end are writable on purpose: a decision that probed one
    // of them would accept it, so a refusal has to come from the form of the text.
    return FakeDisk{ {
        { "C:", FolderWritable },
        { "C:\\Program Files", FolderWritable },
        { "C:\\Program Files\\Acme", FolderWritable },
        { "D:", FolderRefused },                         // a CD, read-only
        { "C:\\Locked", FolderRefused },                  // no write access
        { "\\\\server\\share", FolderWritable },
        // Folders a relative text would name from the current folder or drive.
        { "", FolderWritable },
        { "Acme", FolderWritable },
        { "\\Acme", FolderWritable },
        { "C:Acme", FolderWritable },
    }, {} };
}

// The target is the folder text expected back, ending in exactly one backslash however the field
// was typed.
struct DecideCase { const char *name; const char *field; const char *target; };   // target NULL: refused
// In several refusals a single detail tips the result. "C:\Locked\Sub" is missing and its nearest
// existing parent refuses, so the writable "C:" further up must not rescue it. "C:\Program
// Files\Acme." has a writable parent, so the period at its end alone refuses it.
static const DecideCase kCases[] = {
    { "existing folder",                 "C:\\Program Files\\Acme",          "C:\\Program Files\\Acme\\" },
    { "one trailing backslash removed",  "C:\\Program Files\\Acme\\",        "C:\\Program Files\\Acme\\" },
    { "drive root with backslash",       "C:\\",                             "C:\\" },
    { "drive root, colon alone",         "C:",                               "C:\\" },
    { "read-only drive",                 "D:\\",                             nullptr },
    { "refused folder",                  "C:\\Locked",                       nullptr },
    { "fresh folder under Program Files", "C:\\Program Files\\New Tool",     "C:\\Program Files\\New Tool\\" },
    { "fresh folders two deep",          "C:\\Program Files\\New\\Tool\\",   "C:\\Program Files\\New\\Tool\\" },
    { "fresh folder under a refused one", "C:\\Locked\\Sub",                 nullptr },
    { "fresh folder on a read-only drive", "D:\\Acme",                       nullptr },
    { "drive that is not there",         "Q:\\Acme",                         nullptr },
    { "relative folder that is missing", "Acme\\Tool",                       nullptr },
    { "relative folder that exists",     "Acme",                             nullptr },
    { "drive-relative folder",           "C:Acme",                           nullptr },
    { "folder behind the current drive's root", "\\Acme\\",                nullptr },
    { "invalid character in a new level", "C:\\Program Files\\A?B",          nullptr },
    { "new level ending in a period",    "C:\\Program Files\\Acme.",         nullptr },
    { "new level ending in a blank",     "C:\\Program Files\\Acme \\x",      nullptr },
    { "device name as a new level",      "C:\\Program Files\\con",           nullptr },
    { "device name with an extension",   "C:\\Program Files\\LPT1.txt",      nullptr },
    { "empty level",                     "C:\\Program Files\\\\Acme",        nullptr },
    { "dot levels",                      "C:\\Program Files\\..\\x",         nullptr },
    { "fresh folder on a share",         "\\\\server\\share\\Acme",          "\\\\server\\share\\Acme\\" },
    { "share that is not there",         "\\\\other\\share\\Acme",           nullptr },
    { "root of the current drive",       "\\",                               nullptr },
};

TEST(DecideTargetFolder, AcceptsAndRefusesByTheTable) {
    for (const DecideCase &c : kCases) {
        SCOPED_TRACE(c.name);
        FakeDisk disk = StandardDisk();
        // A real folder text stands in the target beforehand, so a refusal that cleared or half
        // wrote it would show.
        char target[FOLDER_TEXT_SIZE] = "C:\\Before\\";
        int accepted = DecideTargetFolder(c.field, ProbeFake, &disk, target, sizeof target);
        // A true bool compares equal to 1 alone, so an acceptance must return exactly 1 and not
        // just some nonzero value.
        EXPECT_EQ(c.target != nullptr, accepted);
        EXPECT_STREQ(c.target != nullptr ? c.target : "C:\\Before\\", target);
    }
}

TEST(DecideTargetFolder, ARelativeFolderIsRefusedWithoutATestFile) {
    // The disk calls "Acme", "\Acme", "C:Acme" and "" writable, and "\" becomes "" once its
    // backslash is removed. The empty probe list proves that the form of the text was judged
    // first, before any question about the disk.
    for (const char *field : { "Acme", "Acme\\", "\\Acme", "C:Acme", "\\", "" }) {
        SCOPED_TRACE(field);
        FakeDisk disk = StandardDisk();
        char target[FOLDER_TEXT_SIZE] = "C:\\Before\\";
        EXPECT_EQ(0, DecideTargetFolder(field, ProbeFake, &disk, target, sizeof target));
        EXPECT_TRUE(disk.probed.empty());
        EXPECT_STREQ("C:\\Before\\", target);
    }
}

TEST(DecideTargetFolder, AMissingFolderIsDecidedByItsNearestExistingParent) {
    FakeDisk disk = StandardDisk();
    char target[FOLDER_TEXT_SIZE] = "";
    ASSERT_EQ(1, DecideTargetFolder("C:\\Program Files\\A\\B\\C", ProbeFake, &disk, target, sizeof target));
    // The probes climb from the full folder one level at a time and stop at the first that exists.
    // "C:" is on the disk too but is not asked, because "C:\Program Files" has already decided.
    EXPECT_EQ((std::vector<std::string>{ "C:\\Program Files\\A\\B\\C", "C:\\Program Files\\A\\B",
                                         "C:\\Program Files\\A", "C:\\Program Files" }),
              disk.probed);
}

TEST(DecideTargetFolder, AFolderLongerThan111CharactersIsRefusedNotCut) {
    FakeDisk disk = StandardDisk();
    char target[FOLDER_TEXT_SIZE] = "before";
    // The prefix "C:\Program Files\" has 17 characters, so with a limit of 111 this adds 94 and
    // lands exactly on the limit.
    std::string longest = "C:\\Program Files\\" + std::string(FOLDER_FIELD_LIMIT - 17, 'x');
    ASSERT_EQ((size_t)FOLDER_FIELD_LIMIT, longest.size());
    disk.folders[longest] = FolderWritable;
    // The 110-character folder is writable as well. It is the bait for the second refusal below,
    // where cutting the field at 111 characters would leave this folder and a backslash.
    disk.folders[longest.substr(0, FOLDER_FIELD_LIMIT - 1)] = FolderWritable;
    // The result is one longer than the field: 111 characters, the added backslash and the NUL
    // take 113 bytes of the target.
    ASSERT_EQ(1, DecideTargetFolder(longest.c_str(), ProbeFake, &disk, target, sizeof target));
    EXPECT_EQ(longest + "\\", target);
    ASSERT_EQ(1, DecideTargetFolder((longest + "\\").c_str(), ProbeFake, &disk, target, sizeof target));
    EXPECT_EQ(longest + "\\", target);   // one trailing backslash is not counted
    // One character more: refused before any probe, the target kept; its
    // first 111 characters, a writable folder, are never taken instead.
    std::string over = longest + "y";
    // The two accepted calls above have probed and have written the target. Both are reset so that
    // the checks below speak of the refusals alone.
    disk.probed.clear();
    std::strcpy(target, "before");
    EXPECT_EQ(0, DecideTargetFolder(over.c_str(), ProbeFake, &disk, target, sizeof target));
    // 110 characters and "\zz" make 113, over the limit. The field fails for its length although
    // the folder it starts with exists.
    EXPECT_EQ(0, DecideTargetFolder((longest.substr(0, FOLDER_FIELD_LIMIT - 1) + "\\zz").c_str(), ProbeFake,
                                    &disk, target, sizeof target));
    EXPECT_STREQ("before", target);
    EXPECT_TRUE(disk.probed.empty());
    EXPECT_EQ(1, FolderFieldTakes((longest + "\\").c_str()));
    // Just one trailing backslash is free. With two, 112 characters are left to count, one too
    // many.
    EXPECT_EQ(0, FolderFieldTakes((longest + "\\\\").c_str()));
}

TEST(TestFileName, NamesInTheOrderTheyAreTried) {
    char name[TEST_NAME_SIZE];
    // The first name carries no number and the following ones carry their index, so indexes 0 to
    // 99 give a hundred names. The longest, "\UMBA99.TST", needs 12 bytes with its NUL. Each name
    // brings its own leading backslash, which suits a folder text written without a trailing one.
    ASSERT_EQ(1, TestFileName(0, name, sizeof name));
    EXPECT_STREQ("\\UMBA.TST", name);
    ASSERT_EQ(1, TestFileName(1, name, sizeof name));
    EXPECT_STREQ("\\UMBA1.TST", name);
    ASSERT_EQ(1, TestFileName(99, name, sizeof name));
    EXPECT_STREQ("\\UMBA99.TST", name);
    // Past either end of the range the result is 0, which lets a caller stop once the names run
    // out.
    EXPECT_EQ(0, TestFileName(100, name, sizeof name));
    EXPECT_EQ(0, TestFileName(-1, name, sizeof name));
}

TEST(FolderRootLength, DrivesAndShares) {
    // The root is counted without the backslash behind it, so "C:" and "c:\x" both give 2. A
    // result of 0 means the text has no full root.
    EXPECT_EQ(2u, FolderRootLength("C:"));
    EXPECT_EQ(2u, FolderRootLength("c:\\x"));
    // Without a backslash after the colon the text depends on the drive's current folder, so it
    // has no root to count.
    EXPECT_EQ(0u, FolderRootLength("C:x"));
    EXPECT_EQ(0u, FolderRootLength("1:\\x"));
    // Two backslashes, "server", one backslash and "share" add up to 2 + 6 + 1 + 5 = 14.
    EXPECT_EQ(14u, FolderRootLength("\\\\server\\share\\x"));
    EXPECT_EQ(14u, FolderRootLength("\\\\server\\share"));
    EXPECT_EQ(0u, FolderRootLength("\\\\server"));
    // The server name between the second and third backslash is empty, which is no share.
    EXPECT_EQ(0u, FolderRootLength("\\\\\\share"));
    EXPECT_EQ(0u, FolderRootLength("\\x"));
    EXPECT_EQ(0u, FolderRootLength(""));
}

TEST(IsValidFolderName, NamesTheSystemWouldKeepAsTyped) {
    // The length is passed beside the text, so a level can be checked in place inside a longer
    // path.
    EXPECT_EQ(1, IsValidFolderName("Acme PacketDisc", 15));
    EXPECT_EQ(1, IsValidFolderName("a.b", 3));
    // A device name must match the whole part before the period: "CONSOLE" merely begins with one,
    // and the numbered ports start at 1, so "COM0" is free.
    EXPECT_EQ(1, IsValidFolderName("CONSOLE", 7));
    EXPECT_EQ(1, IsValidFolderName("COM0", 4));
    // A byte above 0x7F is an ordinary letter here. Code that compared it as a signed char could
    // take it for a control character.
    EXPECT_EQ(1, IsValidFolderName("\xC4rger", 5));
    EXPECT_EQ(0, IsValidFolderName("", 0));
    EXPECT_EQ(0, IsValidFolderName("a\tb", 3));
    EXPECT_EQ(0, IsValidFolderName("Nul", 3));
    // An extension does not free a device name, and letter case does not matter.
    EXPECT_EQ(0, IsValidFolderName("com9.x", 6));
    EXPECT_EQ(0, IsValidFolderName("a*", 2));
    // 255 characters is the longest level taken; these two checks sit on both sides of that edge.
    EXPECT_EQ(0, IsValidFolderName(std::string(256, 'a').c_str(), 256));
    EXPECT_EQ(1, IsValidFolderName(std::string(255, 'a').c_str(), 255));
}

// Random field texts over a random disk: the decision never writes past
// its target and gives either a refusal or a folder with one trailing
// backslash that the field began with.  Run under the sanitizers by make
// sanitize.
TEST(DecideTargetFolderMutated, ArbitraryFieldsStayInsideTheTarget) {
    // The fixed seed gives the same fields in each run, so a failing round can be repeated.
    std::mt19937 random(777);
    // The backslash stands twice so that it is drawn twice as often as the others, which gives
    // more levels, empty levels and trailing backslashes.
    const char alphabet[] = "C:\\\\ab. ?*<con\x01\xE9";
    for (int round = 0; round < 20000; round++) {
        std::string field;
        size_t length = random() % 200;
        for (size_t i = 0; i < length; i++)
            field += alphabet[random() % (sizeof alphabet - 1)];
        FakeDisk disk;
        const int results[] = { FolderMissing, FolderWritable, FolderRefused };
        disk.folders["C:"] = results[random() % 3];
        // The second entry is a random beginning of the field itself, from empty to the whole
        // text. Folders picked independently would hardly ever match a probe.
        disk.folders[field.substr(0, random() % (field.size() + 1))] = results[random() % 3];
        // The size runs from 1, room for the NUL alone, up to the full buffer.
        size_t size = 1 + random() % FOLDER_TEXT_SIZE;
        // Eight '#' bytes lie behind the size that the call is told. They must be unchanged
        // afterwards, whether it accepted or refused.
        std::string target(size + 8, '#');
        target[0] = 0;
        int accepted = DecideTargetFolder(field.c_str(), ProbeFake, &disk, &target[0], size);
        ASSERT_EQ(std::string(8, '#'), target.substr(size));
        if (accepted)
            ASSERT_EQ(1, FolderFieldTakes(field.c_str()));   // never a cut folder
        // The longest result needs the limit plus a backslash and a NUL. The shape of the text is
        // checked just for targets with that much room.
        if (accepted && size >= FOLDER_FIELD_LIMIT + 2) {
            std::string got(target.c_str());
            ASSERT_FALSE(got.empty());
            ASSERT_EQ('\\', got.back());
            // A find result of 0 means the field begins with the folder. The added backslash is
            // taken off first, since a field such as "C:" does not contain it.
            ASSERT_EQ(0u, field.find(got.substr(0, got.size() - 1)));
        }
    }
}
