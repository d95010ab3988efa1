// product_lock_test.cpp -- the run lock's name: safe for the system, one
// per registration key, whatever the key name holds.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "startup/product_lock.h"

// Checks how a registration key name becomes the name of a system-wide lock. Windows treats a
// backslash in a kernel object name as a namespace separator, so it is written as %5C; the percent
// sign itself becomes %25, which keeps the mapping reversible apart from letter case. The table
// fixes exact results, and the later tests check that distinct names stay distinct and that the
// buffer size suffices.
struct LockNameCase { const char *name; const char *keyName; const char *want; };
static const LockNameCase kLockNames[] = {
    { "plain name, letters folded",   "AcmeTool",   "SetupRun.ACMETOOL" },
    { "backslash escaped",            "Acme\\Tool", "SetupRun.ACME%5CTOOL" },
    { "percent escaped",              "100%",       "SetupRun.100%25" },
    { "an escape's own text differs", "Acme%5CTool", "SetupRun.ACME%255CTOOL" },
    { "slash and other signs stay",   "a/b:c*?",    "SetupRun.A/B:C*?" },
    { "non-ASCII bytes stay",         "Caf\xe9",    "SetupRun.CAF\xe9" },
    { "empty key name",               "",           "SetupRun." },
};

TEST(BuildProductLockName, EscapesWhatTheSystemRefusesAndFoldsCase) {
    for (const LockNameCase &c : kLockNames) {
        SCOPED_TRACE(c.name);
        char out[PRODUCT_LOCK_NAME_SIZE];
        ASSERT_EQ(1, BuildProductLockName(c.keyName, out, sizeof out));
        EXPECT_STREQ(c.want, out);
        EXPECT_EQ(nullptr, std::strchr(out, '\\'));
    }
}

TEST(BuildProductLockName, DifferentKeyNamesNeverShareALock) {
    // Names that a plain mapping of the backslash would merge.
    const char *names[] = { "a\\b", "a/b", "a%5Cb", "a%b", "a%25b", "ab" };
    // The set refuses a second equal name. The backslash in "a\b" gives A%5CB, while the literal
    // "a%5Cb" gives A%255CB, because its percent sign is escaped too.
    std::set<std::string> seen;
    for (const char *n : names) {
        char out[PRODUCT_LOCK_NAME_SIZE];
        ASSERT_EQ(1, BuildProductLockName(n, out, sizeof out));
        EXPECT_TRUE(seen.insert(out).second) << n;
    }
}

TEST(BuildProductLockName, TheLongestKeyNameFitsAndATooSmallBufferIsRefused) {
    std::string longest(TITLE_TEXT_SIZE - 1, '\\');   // each written as three characters
    char out[PRODUCT_LOCK_NAME_SIZE];
    ASSERT_EQ(1, BuildProductLockName(longest.c_str(), out, sizeof out));
    EXPECT_EQ(std::strlen("SetupRun.") + 3 * longest.size(), std::strlen(out));
    char small[12];
    // The full name needs 21 bytes with its terminator. The buffer is emptied rather than left
    // with a cut name, which several products could share.
    EXPECT_EQ(0, BuildProductLockName("Acme\\Tool", small, sizeof small));
    EXPECT_STREQ("", small);
}
