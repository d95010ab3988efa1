// wininit_text_test.cpp -- replacements at the next restart added to
// WININIT.INI's text as lines: every line kept, every "NUL=" line kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/wininit_text.h"

// These three constants go together: kPair is the text expected for kDest and kTemp, so a change
// to either path has to be made there too.
static const char kDest[] = "C:\\WINDOWS\\SYSTEM\\HELD.DLL";
static const char kTemp[] = "C:\\WINDOWS\\SYSTEM\\HELD.DL$";
// In WININIT.INI a NUL= line deletes the file and the second line renames the temporary to its
// name, so the delete has to come first.
static const char kPair[] = "NUL=C:\\WINDOWS\\SYSTEM\\HELD.DLL\r\n"
                            "C:\\WINDOWS\\SYSTEM\\HELD.DLL=C:\\WINDOWS\\SYSTEM\\HELD.DL$\r\n";

static std::string Add(const std::string &text, const char *dest = kDest, const char *temp = kTemp)
{
    // dest is written twice and temp once. WININIT_ADDED_FRAME has to cover the rest: a section
    // line, NUL=, the equals sign, the line breaks and the final NUL.
    std::vector<char> out(text.size() + std::strlen(dest) * 2 + std::strlen(temp) + WININIT_ADDED_FRAME);
    long n = AddWininitRename(text.data(), text.size(), dest, temp, out.data(), out.size());
    EXPECT_GE(n, 0);
    // EXPECT_GE does not leave the function, so a refusal has to return before n is used as an
    // index and a length.
    if (n < 0)
        return "<refused>";
    EXPECT_EQ('\0', out[(size_t)n]);
    return std::string(out.data(), (size_t)n);
}

struct WininitCase { const char *name; std::string text; std::string want; };

// Existing text comes through byte for byte, lone LF breaks and odd header spelling included,
// while the added lines end in CR LF. A missing Rename section is created at the end of the text.
TEST(AddWininitRename, AddsItsLinesAtTheEndOfTheRenameSection) {
    const std::string pair = kPair;
    const WininitCase cases[] = {
        { "no file yet", "", "[Rename]\r\n" + pair },
        { "another section only", "[Other]\r\na=b\r\n", "[Other]\r\na=b\r\n[Rename]\r\n" + pair },
        { "last line without its break", "[Other]\r\na=b", "[Other]\r\na=b\r\n[Rename]\r\n" + pair },
        { "earlier NUL lines all stay",
          "[rename]\r\nNUL=C:\\A.DLL\r\nC:\\A.DLL=C:\\A.DL$\r\n",
          "[rename]\r\nNUL=C:\\A.DLL\r\nC:\\A.DLL=C:\\A.DL$\r\n" + pair },
        { "before the next section, which stays whole",
          "[Rename]\r\nNUL=C:\\A.DLL\r\n[Other]\r\nx=y\r\n",
          "[Rename]\r\nNUL=C:\\A.DLL\r\n" + pair + "[Other]\r\nx=y\r\n" },
        { "header with blanks and lone LF lines",
          "  [ RENAME ]  \nNUL=C:\\A.DLL\n",
          "  [ RENAME ]  \nNUL=C:\\A.DLL\n" + pair },
        { "a section named like it is no Rename section",
          "[Renamed]\r\nx=y\r\n", "[Renamed]\r\nx=y\r\n[Rename]\r\n" + pair },
        { "only the first Rename section grows",
          "[Rename]\r\na=b\r\n[Rename]\r\nc=d\r\n", "[Rename]\r\na=b\r\n" + pair + "[Rename]\r\nc=d\r\n" },
    };
    for (const WininitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, Add(c.text));
    }
}

TEST(AddWininitRename, TwoFilesGiveTwoNulLinesInOrder) {
    std::string text = Add("", "C:\\W\\S\\ONE.DLL", "C:\\W\\S\\ONE.DL$");
    text = Add(text, "C:\\W\\S\\TWO.DLL", "C:\\W\\S\\TWO.DL$");
    EXPECT_EQ("[Rename]\r\nNUL=C:\\W\\S\\ONE.DLL\r\nC:\\W\\S\\ONE.DLL=C:\\W\\S\\ONE.DL$\r\n"
              "NUL=C:\\W\\S\\TWO.DLL\r\nC:\\W\\S\\TWO.DLL=C:\\W\\S\\TWO.DL$\r\n", text);
}

TEST(AddWininitRename, TheSamePairTwiceIsWrittenOnce) {
    // A second pair would delete the file the first one put in place, and
    // then find no temporary left to rename.
    std::string once = Add("[Rename]\r\nx=y\r\n");
    EXPECT_EQ(once, Add(once));
    std::string lower = "[rename]\r\nnul=c:\\windows\\system\\held.dll\r\n"
                        "c:\\windows\\system\\held.dll=c:\\windows\\system\\held.dl$\r\n";
    // The section name, NUL and both paths are compared without regard to case, so the lower-case
    // pair counts as already there.
    EXPECT_EQ(lower, Add(lower));
    // A lone rename of the same file without its delete is not the pair.
    std::string lone = "[Rename]\r\nC:\\WINDOWS\\SYSTEM\\HELD.DLL=C:\\WINDOWS\\SYSTEM\\HELD.DL$\r\n";
    EXPECT_EQ(lone + kPair, Add(lone));
}

// The text has 24 characters and the pair 87, so the result has 111. A buffer of 111 bytes is
// refused and 112 is enough; the returned length leaves out the NUL.
TEST(AddWininitRename, ATooSmallBufferIsRefusedAndLeftEmpty) {
    std::string text = "[Rename]\r\nNUL=C:\\A.DLL\r\n";
    std::string want = text + kPair;
    std::vector<char> out(want.size());   // one byte short: no room for the NUL
    EXPECT_EQ(-1, AddWininitRename(text.data(), text.size(), kDest, kTemp, out.data(), out.size()));
    EXPECT_EQ('\0', out[0]);
    out.resize(want.size() + 1);
    EXPECT_EQ((long)want.size(), AddWininitRename(text.data(), text.size(), kDest, kTemp, out.data(), out.size()));
}

// Arbitrary file contents: the result is the whole text with the two lines
// put in at one place (or the text unchanged), never a byte past the buffer.
TEST(AddWininitRenameMutated, ArbitraryFilesKeepEveryByte) {
    const std::string seed = "[boot]\r\nshell=Explorer.exe\r\n[Rename]\r\nNUL=C:\\A.DLL\r\n"
                             "C:\\A.DLL=C:\\A.DL$\r\n[386Enh]\r\nx=y\r\n";
    // There is a NUL byte inside this string, so its length is taken with sizeof, less one for the
    // terminator. strlen would stop early and lose the x.
    const char alphabet[] = "[]\r\n =NUL\tRrEeNnAaMmDd\\:.$\0x";
    // The fixed seed gives the same edits on each execution, so a run number shown by a failure
    // can be reproduced.
    std::mt19937 random(20261219);
    for (int run = 0; run < 20000; run++) {
        std::string text = seed;
        int edits = 1 + (int)(random() % 6);
        for (int e = 0; e < edits; e++) {
            // at may equal the size: an insert then appends, while erase and overwrite are
            // skipped.
            size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 3) {
            case 0: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
            case 1: if (at < text.size()) text.erase(at, 1 + random() % 8); break;
            default: if (at < text.size()) text[at] = (char)random(); break;
            }
        }
        // Every fifth run cuts the text at a random length, possibly to nothing, so it can end
        // inside a line or a section header.
        if (run % 5 == 0)
            text.resize(random() % (text.size() + 1));
        SCOPED_TRACE(run);
        size_t room = text.size() + 2 * sizeof kDest + sizeof kTemp + WININIT_ADDED_FRAME;
        // The byte after room holds a marker. The function is told of room bytes only, so a
        // changed marker shows a write past the end.
        std::vector<char> out(room + 1, '\x7f');
        long n = AddWininitRename(text.data(), text.size(), kDest, kTemp, out.data(), room);
        ASSERT_GE(n, (long)text.size());
        ASSERT_LT((size_t)n, room);
        ASSERT_EQ('\x7f', out[room]);
        std::string got(out.data(), (size_t)n);
        if (got == text)
            continue;   // the pair stood there already
        size_t pairAt = got.find(kPair);
        ASSERT_NE(std::string::npos, pairAt);
        std::string rest = got.substr(0, pairAt) + got.substr(pairAt + std::strlen(kPair));
        // What remains is the text, with at most a line break and a section line added.
        size_t keep = 0;
        // keep is the length of the start that both share, and the surplus length of rest is what
        // was added there. For a text ending in "a=b" with no Rename section, keep is the whole
        // text and added is a line break and the section line.
        while (keep < text.size() && keep < rest.size() && rest[keep] == text[keep])
            keep++;
        std::string added = rest.substr(keep, rest.size() - text.size());
        ASSERT_TRUE(added == "" || added == "\r\n" || added == "[Rename]\r\n" || added == "\r\n[Rename]\r\n")
            << "added [" << added << "]";
        ASSERT_EQ(text.substr(keep), rest.substr(keep + added.size()));
    }
}
