// script_encoding_test.cpp -- a script's bytes made into the installer's
// text: byte order marks, UTF-8 to code page 1252, CR LF line ends; and
// mutated scripts through the conversion and the whole lint.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "supack/lint.h"
#include "supack/script_encoding.h"

struct EncodingCase { const char *name; std::string in; int ok; std::string out; int line; const char *says; };
static const EncodingCase kCases[] = {
    { "ANSI with CR LF is kept", "Title = Caf\xe9\r\n", 1, "Title = Caf\xe9\r\n", 0, "" },
    { "a byte order mark is dropped", "\xef\xbb\xbfTitle = A\r\n", 1, "Title = A\r\n", 1, "byte order mark" },
    { "UTF-8 becomes 1252", "A = x\r\nB = \xc3\xa9\xe2\x82\xac\xe2\x80\x9c\r\n", 1, "A = x\r\nB = \xe9\x80\x93\r\n", 2,
      "its 3 character(s)" },
    { "a character 1252 lacks", "A = x\r\nB = ab\xe2\x86\x92\r\n", 0, "", 2, "column 7 holds" },
    { "a C1 control is no 1252 character", "A = \xc2\x81\r\n", 0, "", 1, "U+0081" },
    { "LF line ends get CR", "A = 1\nB = 2\n", 1, "A = 1\r\nB = 2\r\n", 1, "LF line ends" },
    { "mixed line ends", "A = 1\r\nB = 2\nC = 3\r\n", 1, "A = 1\r\nB = 2\r\nC = 3\r\n", 2, "mixed line ends (1 LF, 2 CR LF)" },
    { "a lone CR stays for the checks to refuse", "A = 1\rB = 2\r\n", 1, "A = 1\rB = 2\r\n", 0, "" },
    { "text that is no UTF-8 is taken as 1252", "A = \xe9t\xe9\n", 1, "A = \xe9t\xe9\r\n", 1, "LF line ends" },
    { "UTF-16 is refused", std::string("\xff\xfeT\0", 4), 0, "", 1, "UTF-16" },
};

TEST(PrepareScriptText, ConvertsOrRefusesEachShape) {
    for (const EncodingCase &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text;
        std::vector<EncodingRemark> remarks;
        EXPECT_EQ(c.ok, PrepareScriptText(c.in, &text, &remarks));
        if (c.ok)
            EXPECT_EQ(c.out, text);
        if (!c.line) {
            EXPECT_TRUE(remarks.empty());
            continue;
        }
        ASSERT_FALSE(remarks.empty());
        EXPECT_EQ(c.line, remarks.back().line);
        EXPECT_NE(std::string::npos, remarks.back().text.find(c.says)) << remarks.back().text;
        EXPECT_EQ(!c.ok, remarks.back().refused);
    }
}

TEST(AnsiByteOf, MapsEvery1252ByteBack) {
    int mapped = 0;
    for (unsigned long c = 0; c < 0x10000; c++)
        mapped += AnsiByteOf(c) >= 0;
    EXPECT_EQ(256 - 5, mapped);   // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned
    EXPECT_EQ(0x80, AnsiByteOf(0x20AC));
    EXPECT_EQ(-1, AnsiByteOf(0x0081));
}

// Random byte changes, insertions and cuts of a script with UTF-8 text and
// mixed line ends, through the conversion and the whole lint (run under
// the sanitizers by make sanitize): nothing reads outside its buffers, and
// a text the conversion accepts has no LF without its CR.
TEST(PrepareScriptText, SurvivesMutatedScripts) {
    const std::string seed = "\xef\xbb\xbfTitle = Caf\xc3\xa9\r\nBanner = \\b Setup\nItem01 = T|a\xc3\xa9.txt\r\n"
                             "Upgrade = Y,a\xc3\xa9.txt\nMsgExpl1 = \xe2\x80\x9cHi\xe2\x80\x9d\r\nItem 9 = x\r\n";
    std::mt19937 random(16);
    for (int round = 0; round < 3000; round++) {
        std::string s = seed;
        int edits = 1 + (int)(random() % 6);
        for (int e = 0; e < edits && !s.empty(); e++) {
            size_t at = random() % s.size();
            switch (random() % 3) {
            case 0: s[at] = (char)(random() % 256); break;
            case 1: s.insert(at, 1, (char)(random() % 256)); break;
            default: s.erase(at, 1 + random() % 4); break;
            }
        }
        std::string text;
        std::vector<EncodingRemark> remarks;
        if (PrepareScriptText(s, &text, &remarks))
            for (size_t i = 0; i < text.size(); i++)
                ASSERT_TRUE(text[i] != '\n' || (i > 0 && text[i - 1] == '\r'));
        LintScript(s);
    }
}
