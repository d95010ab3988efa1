// log_mutation_test.cpp -- a stored log file, damaged at random, read the
// way uninstall mode reads it: expanded into the SetupScript with the
// adapter, "MS" found, the records walked; and read as the earlier log of
// a re-install, its records merged into the text to store.  Built into codec_tests, so make
// sanitize runs it under AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "codec/pkware.h"
#include "package/script.h"
#include "package/streams.h"
#include "tests/support/codec_io.h"
#include "tests/support/memory_file.h"
#include "uninstall/log.h"
#include "uninstall/log_merge.h"

// A log as the installer stores it: script, "MS" line, records.
static Bytes StoredLogText()
{
    std::string text = "Title = Test Product\r\nUninstallTitle = Uninstall \\b\r\n\r\nMS\r\n";
    for (int i = 0; i < 400; i++)
        text += (i % 3 ? "F=C:\\Program Files\\Test\\file" : "D=C:\\Program Files\\Test\\dir") +
                std::to_string(i) + ".txt\r\n";
    text += "R=TestVendor\\TestProduct\r\nU=C:\\WINDOWS\\Unsu.exe /U:C:\\P\\Unsu.su\r\n";
    return Bytes(text.begin(), text.end());
}

// The damaged text as the earlier log of a re-install: the merged text
// fits its buffer, begins with this run's text, ends with its U record,
// and every line between is a whole record of the earlier log.
static void MergeLikeAReinstall(const char *earlierRecords)
{
    static const char mine[] = "Title = Test Product\r\n\r\nMS\r\nF=C:\\P\\file1.txt\r\n";
    static const char u[] = "U=C:\\W\\Unsu.exe /U:C:\\P\\Unsu01.su\r\n";
    static char out[SCRIPT_BUFFER_SIZE];
    long n = MergeEarlierLog(mine, std::strstr(mine, "MS\r\n") + 4 - mine, earlierRecords,
                             "C:\\W\\Unsu.exe /U:C:\\P\\Unsu01.su", out, sizeof out);
    if (n < 0) {
        ASSERT_EQ(0, out[0]);
        return;
    }
    ASSERT_LT(n, (long)sizeof out);
    ASSERT_EQ((size_t)n, std::strlen(out));
    ASSERT_EQ(0, std::strncmp(out, mine, sizeof mine - 1));
    ASSERT_EQ(0, std::strcmp(out + n - (sizeof u - 1), u));
    const char *first = out + sizeof mine - 1;
    for (const char *at = first; at < out + n - (sizeof u - 1);) {
        size_t length = CompleteRecordLength(at);
        ASSERT_GT(length, 0u);
        ASSERT_NE('U', at[0]);
        ASSERT_EQ('=', at[1]);
        if (at == first) {   // one look-up per run: the whole log would cost too much
            ASSERT_NE(nullptr, std::strstr(earlierRecords, std::string(at, length).c_str()));
        }
        at += length;
    }
}

// Expand file into the zeroed SetupScript as uninstall mode does, then walk
// every record from LogStart.  Each value must be a text of the record's
// own line, without CR or LF, and the walk must stay inside the text.
static void ReadLikeTheUninstaller(const Bytes &file, bool mergeToo = false)
{
    MemoryFile seam(file);
    std::memset(SetupScript, 0, sizeof SetupScript);
    long got = ExplodeFileToMemory((uint8_t *)SetupScript, SCRIPT_BUFFER_SIZE - 1, &seam, (long)file.size());
    ASSERT_LE(got, SCRIPT_BUFFER_SIZE - 1);
    ASSERT_LE(StreamByteCount, SCRIPT_BUFFER_SIZE - 1);
    ASSERT_EQ(0, SetupScript[SCRIPT_BUFFER_SIZE - 1]);
    long start = FindLogStart(SetupScript);
    if (start < 0)
        return;
    const char *end = SetupScript + std::strlen(SetupScript);
    char letter;
    char value[LOG_VALUE_SIZE];
    for (const char *at = SetupScript + start; (at = NextLogRecord(at, &letter, value, sizeof value)) != nullptr; ) {
        ASSERT_LE(at, end);
        ASSERT_EQ('\n', at[-1]);
        ASSERT_EQ('\r', at[-2]);
        ASSERT_EQ(nullptr, std::strpbrk(value, "\r\n"));
    }
    if (mergeToo)
        MergeLikeAReinstall(SetupScript + start);
}

TEST(LogMutations, DamagedLogFilesAreReadWithinTheirBuffer)
{
    Bytes whole = Implode(StoredLogText(), CMP_BINARY, 4096);
    std::mt19937 random(20261218);
    for (int run = 0; run < 20000; run++) {
        Bytes file = whole;
        switch (run % 3) {
        case 0:   // cut short
            file.resize(random() % file.size());
            break;
        case 1:   // a few bytes changed
            for (int n = 1 + (int)(random() % 4); n > 0; n--)
                file[random() % file.size()] ^= (uint8_t)(1 + random() % 255);
            break;
        default:  // a run of bytes replaced, then cut
            for (size_t i = random() % file.size(), n = random() % 64; n > 0 && i < file.size(); n--, i++)
                file[i] = (uint8_t)random();
            file.resize(file.size() - random() % 16);
            break;
        }
        SCOPED_TRACE(run);
        ReadLikeTheUninstaller(file, run % 16 == 0);   // the merge looks back over every record: a sixteenth
        if (HasFatalFailure())
            return;
    }
}

TEST(LogMutations, ATextPastTheBufferStopsAtItsLimit)
{
    std::string text(reinterpret_cast<const char *>(StoredLogText().data()), StoredLogText().size());
    while (text.size() < 40000)
        text += "F=C:\\P\\more-and-more.txt\r\n";
    Bytes file = Implode(Bytes(text.begin(), text.end()), CMP_BINARY, 4096);
    ReadLikeTheUninstaller(file);
    EXPECT_EQ(1, StreamError);
    EXPECT_EQ(7 * 4096, StreamByteCount);   // whole blocks only: the eighth would pass the limit
}
