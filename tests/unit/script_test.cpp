// script_test.cpp -- key lookup: separators, comments, prefix order, escapes, limits.
#include <gtest/gtest.h>

#include <string>

#include "package/script.h"

// Looks keys up in script texts and compares the value, after comments are cut and escapes
// expanded, with what the syntax promises. Lookup wraps LookupKeyInText for the table and one of
// the cut tests, adding marker bytes behind the buffer; tests that need the return value call the
// function directly. The last test goes through LookupScriptKey, which works on the global
// SetupScript and Title, so its steps depend on their order.
static std::string Lookup(const char *text, const char *key, const char *title = "Acme Writer",
                          size_t size = 512)
{
    // The buffer is 16 bytes longer than the size passed on, so a write just past the limit lands
    // on a marker instead of foreign memory.
    std::string out(size + 16, '#');
    LookupKeyInText(text, title, key, out.data(), size);
    EXPECT_EQ('#', out[size]) << "wrote past the output buffer";
    return std::string(out.c_str());
}

struct LookupCase { const char *name; const char *text; const char *key; const char *want; };
// A key matches the start of a line and needs no separator after it, so the first line beginning
// with it wins: "Registry" finds "RegistryX = cls" and returns "X = cls". In a script the shorter
// key must therefore stand above the longer one. Only CR LF ends a line. A missing key returns its
// own name in angle brackets, with no escapes expanded.
static const LookupCase kLookupCases[] = {
    { "equals sign",                 "Key=value\r\n",                     "Key", "value" },
    { "blanks",                      "Key   value\r\n",                   "Key", "value" },
    { "tab and blanks around =",     "Key \t = value\r\n",                "Key", "value" },
    { "several =",                   "Key===value\r\n",                   "Key", "value" },
    { "comment and blanks cut",      "Key = value   ; note\r\n",          "Key", "value" },
    { "trailing tabs removed",       "Key = a b\t\t\r\n",                 "Key", "a b" },
    { "empty value",                 "Key =\r\n",                         "Key", "" },
    { "comment right after separator","Key = ; nothing\r\n",              "Key", "" },
    { "last line without CR LF",     "A=1\r\nKey = last",                 "Key", "last" },
    { "missing key",                 "Other = 1\r\n",                     "Key", "<Key>" },
    { "indented line is not found",  " Key = 1\r\n",                      "Key", "<Key>" },
    { "case-sensitive",              "key = 1\r\n",                       "Key", "<Key>" },
    { "first line wins",             "Key = 1\r\nKey = 2\r\n",            "Key", "1" },
    { "comment line ignored",        ";Key = 1\r\nKey = 2\r\n",           "Key", "2" },
    { "longer key above is found",   "RegistryX = cls\r\nRegistry = Acme\r\n", "Registry", "X = cls" },
    { "longer key in its own order", "Registry = Acme\r\nRegistryX = cls\r\n", "RegistryX", "cls" },
    { "shorter key in its own order","Registry = Acme\r\nRegistryX = cls\r\n", "Registry", "Acme" },
    { "Item10 above Item100",        "Item100 = T|b\r\nItem10 = T|a\r\n", "Item10", "0 = T|b" },
    { "lone LF runs into next line", "Key = a\nNext = b\r\n",             "Key", "a\nNext = b" },
    { "escape n is CR LF",           "Key = one\\ntwo\r\n",               "Key", "one\r\ntwo" },
    { "escape b is the Title",       "Key = Install \\b now\r\n",         "Key", "Install Acme Writer now" },
    { "other escape kept",           "Key = C:\\temp\\x\r\n",             "Key", "C:\\temp\\x" },
    { "lone trailing backslash kept","Key = C:\\dir\\\r\n",               "Key", "C:\\dir\\" },
    { "escape inside a path changes","Key = C:\\new\\box\r\n",            "Key", "C:\r\newAcme Writerox" },
    { "missing key is not expanded", "",                                  "A\\n", "<A\\n>" },
};

TEST(LookupKeyInText, FollowsTheScriptSyntax) {
    for (const LookupCase &c : kLookupCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, Lookup(c.text, c.key));
    }
}

TEST(LookupKeyInText, ValueLongerThanItsBufferIsCut) {
    char out[8];
    // The last byte starts as a marker, so a terminator has to be written there for the
    // seven-letter value to read correctly.
    out[7] = '#';
    char guard[4] = { 'g', 'g', 'g', 0 };
    // The cut value is itself a plausible one, so only the return value 0 tells it from the
    // complete "Magenta", which fills the buffer exactly and returns 1.
    EXPECT_EQ(0, LookupKeyInText("BackColor = Magentaish\r\n", "", "BackColor", out, 8));
    EXPECT_STREQ("Magenta", out);
    EXPECT_STREQ("ggg", guard);
    EXPECT_EQ(1, LookupKeyInText("BackColor = Magenta\r\n", "", "BackColor", out, 8));
    EXPECT_STREQ("Magenta", out);
}

// Of 16 bytes one is the terminator: "Hi " takes three and twelve letters of the title remain. The
// bracketed name of a missing key is cut the same way, losing its closing bracket.
TEST(LookupKeyInText, ExpansionThatOutgrowsTheBufferIsCut) {
    // "\b" expands to a 20-character title inside a 16-byte buffer.
    EXPECT_EQ("Hi ABCDEFGHIJKL", Lookup("Key = Hi \\b\r\n", "Key", "ABCDEFGHIJKLMNOPQRST", 16));
    EXPECT_EQ("<LongKeyN", Lookup("", "LongKeyName", "", 10));
}

TEST(LookupKeyInText, ValueIsCutToTheWorkBuffer) {
    std::string text = "Key = " + std::string(3000, 'v') + "\r\n";
    std::string out(4000, 0);
    // The output has room for all 3000 characters, so the limit met here is the internal work
    // buffer's: VALUE_WORK_SIZE - 1 characters remain, and the cut is reported as 0.
    EXPECT_EQ(0, LookupKeyInText(text.c_str(), "", "Key", out.data(), out.size()));
    EXPECT_EQ(std::string(VALUE_WORK_SIZE - 1, 'v'), std::string(out.c_str()));
}

TEST(LookupScriptKey, SearchesTheSetupScriptAndTitleStandsForItselfEmpty) {
    // The script is passed as the format string itself, so a percent sign added to it would have
    // to be doubled.
    std::snprintf(SetupScript, sizeof SetupScript,
                  "Title = My \\b Product\r\nBanner = Setup of \\b\r\n");
    // Title is both the output and the text that "\b" stands for. It must be empty before its own
    // lookup, or an earlier title would be inserted; emptied, "My \b Product" keeps just the two
    // blanks around the escape.
    Title[0] = 0;
    LookupScriptKey("Title", Title, sizeof Title);
    EXPECT_STREQ("My  Product", Title);
    char banner[TITLE_TEXT_SIZE];
    // This lookup must follow the one for Title, whose result replaces the "\b" in the banner.
    LookupScriptKey("Banner", banner, sizeof banner);
    EXPECT_STREQ("Setup of My  Product", banner);
}
