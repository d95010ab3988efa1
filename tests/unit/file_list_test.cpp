// file_list_test.cpp -- the FileList's bound and "..." end, the directory listing rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "uninstall/file_list.h"

// Checks the text that the uninstaller collects in the global FileList, and the rules by which a
// folder's names are put into it. Entries are appended with CR LF until one no longer fits; then
// "..." closes the list and later entries are dropped. Because the list and its ended state are
// shared by all tests, each one calls ResetFileList before adding. The listing test plays the
// directory search: it hands over names until AddListingEntry returns 0, then turns the count into
// a result.
static int CountOf(const std::string &text, const std::string &piece)
{
    int n = 0;
    // Moves on by one place, so overlapping matches would count too. The 510 'p' entry still
    // counts once each, since its CR LF fits in only one place.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        n++;
    return n;
}

TEST(AddToFileList, EntriesEndInCrLf) {
    ResetFileList();
    EXPECT_EQ(1, AddToFileList("C:\\A\\x.exe"));
    EXPECT_EQ(1, AddToFileList(""));
    EXPECT_EQ(1, AddToFileList("y"));
    EXPECT_STREQ("C:\\A\\x.exe\r\n\r\ny\r\n", FileList);
    EXPECT_EQ(0, FileListEnded());
    ResetFileList();
    EXPECT_STREQ("", FileList);
}

TEST(AddToFileList, AFullListEndsWithDotsOnceAndDropsTheRest) {
    ResetFileList();
    const std::string entry(510, 'p');   // the longest value a record holds, roughly
    int added = 0;
    for (int i = 0; i < 40; i++)
        added += AddToFileList(entry.c_str());
    std::string list = FileList;
    EXPECT_LT(list.size(), (size_t)FILE_LIST_SIZE);
    EXPECT_EQ(added, CountOf(list, entry + "\r\n"));
    // Each entry takes 510 + 2 = 512 bytes. Nineteen take 9,728 and leave room for the mark; a
    // twentieth would need 10,240.
    EXPECT_EQ(19, added);                               // 19 * 512 + 5 fits in 9,999
    EXPECT_EQ(1, CountOf(list, "...\r\n"));
    EXPECT_EQ(list.size() - 5, list.rfind("...\r\n"));  // the end, nothing after it
    EXPECT_EQ(1, FileListEnded());
    EXPECT_EQ(0, AddToFileList("short"));               // dropped even though it would fit
    EXPECT_EQ(list, std::string(FileList));
}

TEST(AddToFileList, FillsToTheLastByteAndNeverPast) {
    // Entries of every length near the end: the NUL always lands inside the list.
    for (size_t len = 0; len < 40; len++) {
        SCOPED_TRACE(len);
        ResetFileList();
        std::memset(FileList + 1, 'Z', FILE_LIST_SIZE - 1);   // no stray NUL to stop at
        FileList[0] = 0;
        // With its CR LF the filler leaves 26 bytes: 20 for an entry with CR LF, 5 for the mark
        // and 1 for the NUL. An entry of 18 characters therefore just fits, and one of 19 does
        // not.
        const std::string filler(FILE_LIST_SIZE - 2 - 5 - 1 - 20, 'f');
        ASSERT_EQ(1, AddToFileList(filler.c_str()));
        const std::string entry(len, 'e');
        int fitted = AddToFileList(entry.c_str());
        EXPECT_EQ(len <= 18 ? 1 : 0, fitted);
        // strnlen stops at the buffer's size, so a lost NUL shows as used == FILE_LIST_SIZE
        // instead of a read past the end.
        size_t used = strnlen(FileList, FILE_LIST_SIZE);
        ASSERT_LT(used, (size_t)FILE_LIST_SIZE);
        // Up to length 18 the list is still open and this call uses the space kept for the mark;
        // from 19 on the entry that did not fit has already ended it.
        EndFileList();
        used = strnlen(FileList, FILE_LIST_SIZE);
        ASSERT_LT(used, (size_t)FILE_LIST_SIZE);
        EXPECT_EQ(std::string("...\r\n"), std::string(FileList + used - 5));
    }
}

// A directory search delivering names in this order; what the listing shows.
struct ListingCase {
    const char *name;
    std::vector<const char *> names;
    const char *list;
    // 1 when no name was counted, which includes folders with only dot names; 2 as soon as one
    // was.
    int result;
    int searched;   // names handed over before the search ended
};
static const std::vector<ListingCase> kListingCases = {
    { "empty folder", { ".", ".." }, "", 1, 2 },
    { "only dot names count as empty", { ".", "..", ".hidden" }, "", 1, 3 },
    { "one file", { ".", "..", "a.txt" }, "a.txt\r\n", 2, 3 },
    { "folders and files alike", { "sub", "a" }, "sub\r\na\r\n", 2, 2 },
    { "ten names, no dots",
      { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" },
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", 2, 10 },
    { "eleven names: ten, then ... and the search ends",
      { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" },
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n...\r\n", 2, 11 },
    { "dot names among them are not counted",
      { ".", "1", "2", "3", "4", "5", "..", "6", "7", "8", "9", ".x", "10" },
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", 2, 13 },
};

TEST(AddListingEntry, ShowsTenNamesThenDots) {
    for (const ListingCase &c : kListingCases) {
        SCOPED_TRACE(c.name);
        ResetFileList();
        int counted = 0;
        int searched = 0;
        for (const char *name : c.names) {
            // Counted before the call, so the name that ends the search is included: of twelve
            // names, the eleventh brings the dots and searched stays at 11.
            searched++;
            if (!AddListingEntry(name, &counted))
                break;
        }
        EXPECT_STREQ(c.list, FileList);
        EXPECT_EQ(c.result, ListingResult(counted));
        EXPECT_EQ(c.searched, searched);
    }
}
