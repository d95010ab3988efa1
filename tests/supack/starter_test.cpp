// starter_test.cpp -- the starter project of "supack new": its script holds
// every key on a line of its own, no other line a lookup could match, lints
// clean, leaves room for the log, and names only files the project carries.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "package/core_types.h"
#include "supack/lint.h"
#include "supack/script_checks.h"
#include "supack/starter.h"

static std::string StarterScriptBytes()
{
    return StarterFileBytes(StarterFiles[0]);
}

TEST(StarterScript, IsTheFirstFileAndLintsClean) {
    ASSERT_STREQ(STARTER_SCRIPT, StarterFiles[0].path);
    for (const LintFinding &f : LintScript(StarterScriptBytes()))
        ADD_FAILURE() << "line " << f.line << " " << f.key << ": " << f.text;
}

// Each key the installer looks up is found on its own line (not on a
// longer key's line or a comment), and each line of the script is blank,
// a comment beginning with ";", or the line some key's lookup finds: no
// stray line that a lookup might one day match by prefix.
TEST(StarterScript, EveryKeyHasItsOwnLineAndNoOtherLineIsMatched) {
    std::string text = StarterScriptBytes();
    std::set<size_t> keyLines;
    for (const char *const *k = ScriptKeys; *k; k++) {
        if (std::string(*k) == "Item%02d")
            continue;
        long at = FindKeyLine(text, *k);
        ASSERT_GE(at, 0) << *k << " is missing";
        EXPECT_TRUE(IsOwnKeyLine(text, (size_t)at, *k)) << *k << " finds another key's line";
        keyLines.insert((size_t)at);
    }
    std::vector<ScriptItem> items = ReadScriptItems(text);
    ASSERT_FALSE(items.empty());
    for (const ScriptItem &item : items)
        keyLines.insert((size_t)FindKeyLine(text, item.key.c_str()));

    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        ASSERT_NE(std::string::npos, end) << "the last line has no CR LF";
        std::string line = text.substr(at, end - at);
        EXPECT_TRUE(line.empty() || line[0] == ';' || keyLines.count(at))
            << "line " << LineNumberAt(text, at) << " is neither a comment nor a key's line: " << line;
        EXPECT_EQ(std::string::npos, line.find('\n')) << "lone LF in line " << LineNumberAt(text, at);
        at = end + 2;
    }
}

TEST(StarterScript, LeavesRoomForTheWorstCaseLog) {
    std::string text = StarterScriptBytes();
    EXPECT_LE(WorstCaseBufferBytes(text, ReadScriptItems(text)), (size_t)SCRIPT_BUFFER_SIZE);
}

// Every item is one setup loading accepts, and every file item's source,
// where build looks for it, is a file of the project.
TEST(StarterScript, FileItemsNameFilesTheProjectCarries) {
    std::set<std::string> carried;
    for (const StarterFile *f = StarterFiles + 1; f->path; f++)
        if (std::string(f->path) != STARTER_DEPLOY)   /* the administrator's, not the product's */
            carried.insert(f->path);
    std::string text = StarterScriptBytes();
    int files = 0;
    for (const ScriptItem &item : ReadScriptItems(text)) {
        SCOPED_TRACE(item.key);
        EXPECT_TRUE(item.accepted);
        if (item.shortcut)
            continue;
        files++;
        EXPECT_EQ("", item.sourceProblem);
        EXPECT_EQ(1u, carried.count(item.source)) << "no starter file " << item.source;
    }
    EXPECT_EQ((int)carried.size(), files) << "a starter file that no item installs";
}
