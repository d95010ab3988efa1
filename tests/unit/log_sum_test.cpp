// log_sum_test.cpp -- the stored log's sum: SHA-256 against the standard's
// test vectors, pieces summed as the whole, and the summing seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_file.h"
#include "uninstall/log_sum.h"

// Takes a string through the full sequence of start, add and finish and returns the sum as text,
// the reference for the tests that follow. LogSum is first held against known SHA-256 values, then
// SumOf serves as the expected value for data added in pieces and for data that passes through a
// summing seam. The comparison of sum texts is checked between the two.
static std::string SumOf(const std::string &data)
{
    LogSum sum;
    char text[LOG_SUM_TEXT_SIZE];
    StartLogSum(&sum);
    AddToLogSum(&sum, data.data(), data.size());
    FinishLogSum(&sum, text);
    return text;
}

// Vectors of FIPS 180-4's examples (and NIST's one-million-"a" message);
// the 55-, 56- and 64-byte rows (padding in one block, then two) were
// computed with Python's hashlib.sha256.
struct SumCase { const char *name; std::string data; const char *want; };

// Padding adds one byte and an eight-byte length. 55 + 9 = 64 just fills a block, 56 + 9 = 65
// spills into a second, and 64 bytes fill a block with data so that the padding needs one of its
// own.
TEST(LogSum, MatchesSha256) {
    const SumCase cases[] = {
        { "empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "55 bytes", std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072" },
        { "56 bytes", std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e" },
        { "64 bytes", std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c" },
        { "a million a", std::string(1000000, 'a'),
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (const SumCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, SumOf(c.data));
    }
}

TEST(LogSum, PiecesSumAsTheWhole) {
    std::string data;
    for (int i = 0; i < 300; i++)
        data += (char)(i * 7 + 3);
    const std::string whole = SumOf(data);
    // The cuts run from 0, an empty first piece, to 299, which leaves one byte for the second.
    // They fall on both sides of the 64-byte block edge: at 52 a block is left part full for the
    // next call, at 65 one is complete with a byte over.
    for (size_t cut = 0; cut <= data.size(); cut += 13) {
        LogSum sum;
        char text[LOG_SUM_TEXT_SIZE];
        StartLogSum(&sum);
        AddToLogSum(&sum, data.data(), cut);
        AddToLogSum(&sum, data.data() + cut, data.size() - cut);
        FinishLogSum(&sum, text);
        EXPECT_EQ(whole, text) << "cut at " << cut;
    }
}

TEST(LogSum, SumTextsCompareAsValues) {
    const std::string a = SumOf("abc");
    std::string upper = a;
    for (char &c : upper) c = (char)toupper(c);
    EXPECT_EQ(1, SameLogSum(a.c_str(), upper.c_str()));
    EXPECT_EQ(0, SameLogSum(a.c_str(), SumOf("abd").c_str()));
    // Lengths of 0, 3, 65 and 63, and one text of the right length whose last character is no hex
    // digit.
    const std::string notSums[] = { "", "abc", a + "0", a.substr(0, 63) + "g", a.substr(0, 63) };
    for (const std::string &bad : notSums) {
        EXPECT_EQ(0, IsLogSumText(bad.c_str())) << bad;
        // Even compared with itself such a text is not the same sum, so two missing or damaged
        // sums never count as a match.
        EXPECT_EQ(0, SameLogSum(bad.c_str(), bad.c_str())) << bad;
    }
    EXPECT_EQ(1, IsLogSumText(a.c_str()));
}

TEST(SummingSeam, SumsWhatIsReadAndWhatIsWritten) {
    std::string data(5000, 'q');
    // One differing byte makes the order matter: in a text of equal letters, swapped pieces would
    // give the same sum.
    data[1234] = 'z';
    MemoryFile source(std::vector<uint8_t>(data.begin(), data.end()));
    // Less than the 1024 bytes asked for, and no multiple of the 64-byte block, so the sum must
    // follow the count a read returns and not the size of the request.
    source.maxRead = 700;
    LogSum sum;
    SummingSeamState state;
    FileSeam seam;
    StartLogSum(&sum);
    SummingSeam(&seam, &state, &source, &sum);
    std::vector<char> buf(1024);
    MemoryFile copy;
    LogSum written;
    SummingSeamState writeState;
    FileSeam out;
    StartLogSum(&written);
    SummingSeam(&out, &writeState, &copy, &written);
    long got;
    // Each piece goes from the reading seam to the writing one, so both sums build up side by
    // side. The loop ends on 0 or on a negative result, and the sums are finished only after it.
    while ((got = seam.Read(seam.ctx, buf.data(), (long)buf.size())) > 0)
        ASSERT_EQ(got, out.Write(out.ctx, buf.data(), got));
    char readText[LOG_SUM_TEXT_SIZE], writtenText[LOG_SUM_TEXT_SIZE];
    FinishLogSum(&sum, readText);
    FinishLogSum(&written, writtenText);
    EXPECT_EQ(SumOf(data), readText);
    EXPECT_EQ(SumOf(data), writtenText);
    // Equal sums alone would not show that the writing seam passed the bytes on; this compares
    // what reached the copy.
    EXPECT_EQ(std::string(copy.bytes.begin(), copy.bytes.end()), data);
}
