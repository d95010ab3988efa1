// log_test.cpp -- the "MS" line, appending records, finding and walking the log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/script.h"
#include "uninstall/log.h"

// Replaces the global SetupScript with a given text, the starting state for the tests that append
// to the log. AppendLogMarker must run before AppendLogRecord: it ends the script with the "MS"
// line and sets LogStart, where the records begin. Reading takes the opposite way, with
// FindLogStart locating that point in a text and NextLogRecord stepping from record to record
// until it returns null. The later tests fix what counts as a marker line and as a record, above
// all when a line is cut or the buffer is full.
static void SetScript(const std::string &text)
{
    // The zeros also end the text, because the copy below brings no NUL. The text must therefore
    // be at least one byte shorter than the buffer.
    std::memset(SetupScript, 0, sizeof SetupScript);
    std::memcpy(SetupScript, text.data(), text.size());
}

TEST(AppendLogMarker, PutsMsOnALineOfItsOwn) {
    SetScript("Title = A");
    ASSERT_EQ(1, AppendLogMarker());
    // Six bytes are added whether or not the script ends its last line. Here LogStart is 9 + 6 =
    // 15; the second script already has its CR LF, so an empty line comes before "MS".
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
    // The first record starts right at LogStart: letter, "=", four characters of path and CR LF
    // make 8 bytes.
    EXPECT_EQ(std::string("D=C:\\A\r\n"), std::string(SetupScript + LogStart, 8));
    long start = FindLogStart(SetupScript);
    ASSERT_EQ((long)LogStart, start);
    const char *at = SetupScript + start;
    char letter;
    char value[LOG_VALUE_SIZE];
    for (const auto &r : records) {
        // The returned pointer is where the next search begins, so it must be carried from call to
        // call. The R record with an empty value must come back as a record too, not end the walk.
        at = NextLogRecord(at, &letter, value, sizeof value);
        ASSERT_NE(nullptr, at);
        EXPECT_EQ(r.first, letter);
        EXPECT_EQ(r.second, value);
    }
    // After the last record comes the end of the text, reported as null.
    EXPECT_EQ(nullptr, NextLogRecord(at, &letter, value, sizeof value));
}

TEST(AppendLogRecord, FullBufferRefusesTheRecordWhole) {
    // Leaves room for the marker's 6 bytes, the final NUL and 10 bytes more, and those 10 are what
    // LogRoomLeft reports.
    SetScript(std::string(SCRIPT_BUFFER_SIZE - 6 - 1 - 10, 'x'));
    ASSERT_EQ(1, AppendLogMarker());
    EXPECT_EQ(10u, LogRoomLeft());
    std::string before(SetupScript);
    EXPECT_EQ(0, AppendLogRecord('F', "1234567"));   // 11 bytes: one too many
    // A record is written whole or not at all, since a part of one would be a wrong path in the
    // log.
    EXPECT_EQ(before, SetupScript);
    EXPECT_EQ(1, AppendLogRecord('F', "123456"));    // exactly fits
    EXPECT_EQ(0u, LogRoomLeft());
    EXPECT_EQ(0, SetupScript[SCRIPT_BUFFER_SIZE - 1]);
    // Even an empty value needs 4 bytes, for the letter, "=", CR and LF.
    EXPECT_EQ(0, AppendLogRecord('D', ""));
}

// A reader's buffer holds 511 characters and the NUL. A longer value would come back shortened and
// name something else, so it is refused when written, although the buffer has room.
TEST(AppendLogRecord, ValueLongerThanAReaderHoldsIsRefused) {
    SetScript("");
    ASSERT_EQ(1, AppendLogMarker());
    EXPECT_EQ(1, AppendLogRecord('F', std::string(511, 'p').c_str()));
    EXPECT_EQ(0, AppendLogRecord('F', std::string(512, 'p').c_str()));
}

TEST(AppendLogMarker, NoRoomForTheMarkerLeavesTheBufferAlone) {
    // The marker's 6 bytes would fit exactly but leave no byte for the NUL, so one byte is
    // missing.
    SetScript(std::string(SCRIPT_BUFFER_SIZE - 6, 's'));
    EXPECT_EQ(0, AppendLogMarker());
    EXPECT_EQ((size_t)SCRIPT_BUFFER_SIZE - 6, std::strlen(SetupScript));
}

// want is the offset just behind the marker line, where the first record would begin, or -1 when
// there is none.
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
    // The value is cut to the buffer, but the returned pointer stands behind the whole line. The
    // next call therefore finds the D record and not the remaining letters of the long one.
    const char *next = NextLogRecord(text.c_str(), &letter, value, sizeof value);
    EXPECT_EQ(std::string(LOG_VALUE_SIZE - 1, 'v'), value);
    next = NextLogRecord(next, &letter, value, sizeof value);
    EXPECT_EQ('D', letter);
    EXPECT_STREQ("d", value);
}

// Every record a walk from the text's start finds, as "letter=value;".
static std::string Walk(const char *text)
{
    std::string seen;
    char letter;
    char value[LOG_VALUE_SIZE];
    // at is replaced before the body runs, so letter and value belong to the record just found,
    // and the null that ends the loop adds nothing.
    for (const char *at = text; (at = NextLogRecord(at, &letter, value, sizeof value)) != nullptr; )
        seen += std::string(1, letter) + "=" + value + ";";
    return seen;
}

struct RecordRuleCase { const char *name; const char *text; const char *want; };
// A line counts if it has a letter, "=" and a closing CR LF; others are skipped and the walk goes
// on behind them. An LF alone still ends a line, so in "F=C:\x" LF "F=C:\y" CR LF the second path
// is kept. A CR in the middle spoils its whole line, and "C:\z" is not taken for a shorter record.
static const RecordRuleCase kRecordRuleCases[] = {
    { "cut inside its value",         "F=C:\\P\\a.txt\r\nF=C:\\P\\keep.txt",     "F=C:\\P\\a.txt;" },
    { "cut between CR and LF",        "F=C:\\P\\a.txt\r\nF=C:\\P\\keep.txt\r",   "F=C:\\P\\a.txt;" },
    { "cut after the letter",         "D=C:\\P\r\nF",                          "D=C:\\P;" },
    { "LF without CR is passed over", "F=C:\\x\nF=C:\\y\r\n",                  "F=C:\\y;" },
    { "CR inside a line",             "F=C:\\x\rC:\\z\r\nD=d\r\n",             "D=d;" },
    { "empty line",                   "\r\nF=x\r\n",                           "F=x;" },
    { "letter alone",                 "F\r\nD=d\r\n",                          "D=d;" },
    { "empty value is a record",      "R=\r\nU=u\r\n",                         "R=;U=u;" },
    { "no text",                      "",                                      "" },
};

TEST(NextLogRecord, OnlyLinesEndingInCrLfAreRecords) {
    for (const RecordRuleCase &c : kRecordRuleCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, Walk(c.text));
    }
}

TEST(CompleteRecordLength, CountsTheLineWithItsCrLfOrGivesZero) {
    // Six characters and CR LF make 8; the record that follows is not counted.
    EXPECT_EQ(8u, CompleteRecordLength("F=C:\\a\r\nD=b\r\n"));
    EXPECT_EQ(4u, CompleteRecordLength("R=\r\n"));
    EXPECT_EQ(0u, CompleteRecordLength("F=C:\\P\\keep.txt"));
    EXPECT_EQ(0u, CompleteRecordLength("F=C:\\a\r"));
    EXPECT_EQ(0u, CompleteRecordLength("F\r\n"));
    EXPECT_EQ(0u, CompleteRecordLength(""));
    const char *text = "F=a\nG\r\nD=d\r\n";
    // The first line takes 4 bytes and lacks its CR, the second takes 3 and lacks "=", so the
    // first whole record starts at 7.
    EXPECT_EQ(text + 7, FindLogRecord(text));
    EXPECT_EQ(nullptr, FindLogRecord("F=a\nD=cut"));
}

TEST(NextLogRecord, ARecordCutByTheEndOfTheBufferIsNoRecord) {
    // A log that filled the buffer up to its last byte, the NUL: the record
    // standing there lost its end and must not be read as a shorter path.
    std::string text = "Title = A\r\nMS\r\n";
    std::string tail = "F=C:\\P\\a.txt\r\nF=C:\\P\\keep.txt";
    // Stops while a gap remains for one last filler record, whose value then has between 93 and
    // 196 letters. So the subtraction below cannot go under zero, and the filler stays a valid
    // record.
    while (text.size() + 200 + tail.size() < SCRIPT_BUFFER_SIZE - 1)
        text += "C=" + std::string(100, 'c') + "\r\n";
    // Sized so that this line, with its 4 bytes beside the letters, and tail end exactly at the
    // last byte before the NUL. The ".old" added next is then what the buffer cuts off.
    text += "C=" + std::string(SCRIPT_BUFFER_SIZE - 1 - text.size() - tail.size() - 4, 'c') + "\r\n";
    text += tail + ".old\r\n";
    SetScript(text.substr(0, SCRIPT_BUFFER_SIZE - 1));
    std::string cut(SetupScript);
    // These two checks prove the setup: the buffer holds "keep.txt" without its ".old", and so
    // looks like a complete path.
    ASSERT_EQ(std::string::npos, cut.find("keep.txt.old"));
    ASSERT_NE(std::string::npos, cut.find("keep.txt"));
    std::string seen = Walk(SetupScript + FindLogStart(SetupScript));
    EXPECT_NE(std::string::npos, seen.find("F=C:\\P\\a.txt;"));
    // The record before the cut is still read, while the cut one is dropped entirely.
    EXPECT_EQ(std::string::npos, seen.find("keep"));
}
