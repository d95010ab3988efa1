// log_test.cpp -- the "MS" line, appending records, finding and walking the log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/script.h"
#include "uninstall/log.h"

static void SetScript(const std::string &text)
{
    std::memset(SetupScript, 0, sizeof SetupScript);
    std::memcpy(SetupScript, text.data(), text.size());
}

TEST(AppendLogMarker, PutsMsOnALineOfItsOwn) {
    SetScript("Title = A");
    ASSERT_EQ(1, AppendLogMarker());
    EXPECT_STREQ("Title = A\r\nMS\r\n", SetupScript);
    EXPECT_EQ(std::strlen(SetupScript), LogStart);
    SetScript("Title = A\r\n");
    ASSERT_EQ(1, AppendLogMarker());
    EXPECT_STREQ("Title = A\r\n\r\nMS\r\n", SetupScript);
    EXPECT_EQ((long)LogStart, FindLogStart(SetupScript));
}

TEST(AppendLogRecord, RecordsAreWalkedBackInOrder) {
    SetScript("Title = A\r\n");
    ASSERT_EQ(1, AppendLogMarker());
    const std::vector<std::pair<char, std::string>> records = {
        { 'D', "C:\\A" }, { 'D', "C:\\A\\B" }, { 'F', "C:\\A\\B\\x.exe" }, { 'R', "" },
        { 'n', "drv" }, { 'U', "C:\\WINDOWS\\Unsu.exe /U:C:\\A\\Unsu.su" },
    };
    for (const auto &r : records)
        ASSERT_EQ(1, AppendLogRecord(r.first, r.second.c_str()));
    EXPECT_EQ(std::string("D=C:\\A\r\n"), std::string(SetupScript + LogStart, 8));
    long start = FindLogStart(SetupScript);
    ASSERT_EQ((long)LogStart, start);
    const char *at = SetupScript + start;
    char letter;
    char value[LOG_VALUE_SIZE];
    for (const auto &r : records) {
        at = NextLogRecord(at, &letter, value, sizeof value);
        ASSERT_NE(nullptr, at);
        EXPECT_EQ(r.first, letter);
        EXPECT_EQ(r.second, value);
    }
    EXPECT_EQ(nullptr, NextLogRecord(at, &letter, value, sizeof value));
}

TEST(AppendLogRecord, FullBufferRefusesTheRecordWhole) {
    SetScript(std::string(SCRIPT_BUFFER_SIZE - 6 - 1 - 10, 'x'));
    ASSERT_EQ(1, AppendLogMarker());
    EXPECT_EQ(10u, LogRoomLeft());
    std::string before(SetupScript);
    EXPECT_EQ(0, AppendLogRecord('F', "1234567"));   // 11 bytes: one too many
    EXPECT_EQ(before, SetupScript);
    EXPECT_EQ(1, AppendLogRecord('F', "123456"));    // exactly fits
    EXPECT_EQ(0u, LogRoomLeft());
    EXPECT_EQ(0, SetupScript[SCRIPT_BUFFER_SIZE - 1]);
    EXPECT_EQ(0, AppendLogRecord('D', ""));
}

TEST(AppendLogRecord, ValueLongerThanAReaderHoldsIsRefused) {
    SetScript("");
    ASSERT_EQ(1, AppendLogMarker());
    EXPECT_EQ(1, AppendLogRecord('F', std::string(511, 'p').c_str()));
    EXPECT_EQ(0, AppendLogRecord('F', std::string(512, 'p').c_str()));
}

TEST(AppendLogMarker, NoRoomForTheMarkerLeavesTheBufferAlone) {
    SetScript(std::string(SCRIPT_BUFFER_SIZE - 6, 's'));
    EXPECT_EQ(0, AppendLogMarker());
    EXPECT_EQ((size_t)SCRIPT_BUFFER_SIZE - 6, std::strlen(SetupScript));
}

struct FindCase { const char *name; const char *text; long want; };
static const FindCase kFindCases[] = {
    { "marker line",                 "A=1\r\nMS\r\nF=x\r\n", 9 },
    { "marker is the first line",    "MS\r\n",              4 },
    { "trailing blanks: no marker",  "A=1\r\nMS \r\n",      -1 },
    { "lower case: no marker",       "ms\r\n",              -1 },
    { "lone LF: no marker",          "A\r\nMS\n",           -1 },
    { "first of two wins",           "MS\r\nMS\r\n",        4 },
    { "a key beginning with MS",     "MSX\r\nMS\r\n",       9 },
    { "empty text",                  "",                    -1 },
};

TEST(FindLogStart, FindsTheFirstExactMsLine) {
    for (const FindCase &c : kFindCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, FindLogStart(c.text));
    }
}

TEST(NextLogRecord, LongValueIsCutToTheReadersBuffer) {
    std::string text = "F=" + std::string(600, 'v') + "\r\nD=d\r\n";
    char letter;
    char value[LOG_VALUE_SIZE];
    const char *next = NextLogRecord(text.c_str(), &letter, value, sizeof value);
    EXPECT_EQ(std::string(LOG_VALUE_SIZE - 1, 'v'), value);
    next = NextLogRecord(next, &letter, value, sizeof value);
    EXPECT_EQ('D', letter);
    EXPECT_STREQ("d", value);
}
