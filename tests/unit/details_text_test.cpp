// details_text_test.cpp -- the finish page's details list: keys, order, limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "wizard/details_text.h"

// Formats as "key|value|second", the way a script text "%s...%s" would
// show which key and which arguments each line got.
static void TagLine(void *, const char *key, const char *value, const char *second, char *line, size_t size)
{
    std::snprintf(line, size, "%s|%s|%s", key, value, second);
}

// Formats to a line as long as the record's value says (a digit count).
static void LongLine(void *, const char *, const char *value, const char *, char *line, size_t size)
{
    size_t want = std::strtoul(value, nullptr, 10);
    size_t n = want < size - 1 ? want : size - 1;
    std::memset(line, 'L', n);
    line[n] = 0;
}

static std::string Build(const std::string &log, FormatDetailLine format = TagLine, int *complete = nullptr,
                         size_t size = DETAILS_TEXT_SIZE)
{
    std::string out(size + 16, '#');   // guard bytes behind the buffer
    int r = BuildDetailsText(log.c_str(), "Acme Tool", format, nullptr, &out[0], size);
    if (complete)
        *complete = r;
    EXPECT_EQ(std::string(16, '#'), out.substr(size)) << "wrote past the buffer";
    return std::string(out.c_str());
}

TEST(BuildDetailsText, OneLinePerRecordInLogOrderWithItsKey) {
    const std::string log =
        "D=C:\\Acme\r\nF=C:\\Acme\\a.exe\r\nC=C:\\sys\\c.dll\r\nS=C:\\sys\\s.vxd\r\nQ=C:\\sys\\q.sys\r\n"
        "P=C:\\menu\\a.lnk\r\nR=Acme\\Tool\r\nX=.apd\r\nY=Acme.Doc\r\nN=AcmePkt\r\nn=AcmeOld\r\n"
        "V=ACMEPKT\r\nU=C:\\WINDOWS\\Unsu.exe /U:C:\\Acme\\Unsu.su\r\n";
    EXPECT_EQ("MsgDetail4d|C:\\Acme|\r\n"
              "MsgDetail4f|C:\\Acme\\a.exe|\r\n"
              "MsgDetail4f|C:\\sys\\c.dll|\r\n"
              "MsgDetail4f|C:\\sys\\s.vxd|\r\n"
              "MsgDetail4f|C:\\sys\\q.sys|\r\n"
              "MsgDetail4s|C:\\menu\\a.lnk|\r\n"
              "MsgDetail4r|Acme\\Tool|\r\n"
              "MsgDetail4xy|.apd|\r\n"
              "MsgDetail4xy|Acme.Doc|\r\n"
              "MsgDetail4ntsys|AcmePkt|\r\n"
              "MsgDetail4ntsys|AcmeOld|\r\n"
              "MsgDetail4v|ACMEPKT|\r\n"
              "MsgDetail4u|C:\\WINDOWS\\Unsu.exe /U:C:\\Acme\\Unsu.su|Acme Tool\r\n",
              Build(log));
}

TEST(BuildDetailsText, EmptyLogAndUnknownLettersGiveNoLines) {
    int complete = 0;
    EXPECT_EQ("", Build("", TagLine, &complete));
    EXPECT_EQ(1, complete);
    EXPECT_EQ("MsgDetail4d|C:\\A|\r\n", Build("Z=what\r\nD=C:\\A\r\n"));
    EXPECT_EQ(nullptr, DetailKeyOf('f'));
    EXPECT_STREQ("MsgDetail4f", DetailKeyOf('C'));
}

TEST(BuildDetailsText, LongLineIsCutTo511Characters) {
    std::string text = Build("F=900\r\nD=3\r\n", LongLine);
    EXPECT_TRUE(std::string(DETAILS_LINE_SIZE - 1, 'L') + "\r\nLLL\r\n" == text) << text.size() << " bytes";
}

TEST(BuildDetailsText, ListTooLongEndsWithWholeLinesAndTheCutMark) {
    // 40 lines of 300 characters need 12,080 bytes; 33 whole lines fit (9,966),
    // and the cut mark behind them.
    std::string log;
    for (int i = 0; i < 40; i++)
        log += "F=300\r\n";
    int complete = 1;
    std::string text = Build(log, LongLine, &complete);
    EXPECT_EQ(0, complete);
    std::string line = std::string(300, 'L') + "\r\n";
    std::string want;
    for (int i = 0; i < 33; i++)
        want += line;
    EXPECT_TRUE(want + "...\r\n" == text) << text.size() << " bytes";
    EXPECT_LT(text.size(), (size_t)DETAILS_TEXT_SIZE);
}

TEST(BuildDetailsText, CutMarkTakesThePlaceOfTheLastLineWhenNeeded) {
    // Two lines use 34 of 39 bytes and a third does not fit: the mark needs 6 with
    // its NUL, so the second line makes room for it.
    int complete = 1;
    std::string text = Build("F=15\r\nF=15\r\nF=5\r\n", LongLine, &complete, 39);
    EXPECT_EQ(0, complete);
    EXPECT_EQ(std::string(15, 'L') + "\r\n...\r\n", text);
}

// Logs with random bytes, random cuts and random record letters: never a
// write past the buffer, always one terminated text.  Run under the
// sanitizers by make sanitize.
TEST(BuildDetailsTextMutated, ArbitraryLogsStayInsideTheBuffer) {
    std::mt19937 random(12345);
    const char alphabet[] = "CDFNPQRSUVXYnZ=\r\n\\:aB ";
    for (int round = 0; round < 3000; round++) {
        std::string log;
        size_t length = random() % 40000;
        for (size_t i = 0; i < length; i++)
            log += (random() % 50 == 0) ? (char)(random() % 255 + 1) : alphabet[random() % (sizeof alphabet - 1)];
        size_t size = 1 + random() % (DETAILS_TEXT_SIZE + 100);
        std::string text = Build(log, TagLine, nullptr, size);
        ASSERT_LT(text.size(), size < DETAILS_TEXT_SIZE ? size : (size_t)DETAILS_TEXT_SIZE);
    }
}
