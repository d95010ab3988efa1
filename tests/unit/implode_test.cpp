// implode_test.cpp -- our contract implode: the format check, the contract's
// read and write sizes and results, round trips through our explode.
#include <gtest/gtest.h>

#include "codec/pkware.h"
#include "tests/support/codec_io.h"

static const char kAiText[] = "AIAIAIAIAIAIA";

TEST(Implode, GivesTheFormatCheck)
{
    Bytes out = Implode(Bytes(kAiText, kAiText + 13), CMP_BINARY, 1024);
    EXPECT_EQ((Bytes{0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}), out);
}

TEST(Implode, EmptyInputGivesTheFourByteStream)
{
    EXPECT_EQ((Bytes{0x00, 0x06, 0x01, 0xFF}), Implode({}, CMP_BINARY, 4096));
    EXPECT_EQ((Bytes{0x01, 0x04, 0x01, 0xFF}), Implode({}, CMP_ASCII, 1024));
}

TEST(Implode, RejectsBadArgumentsBeforeReadingOrWriting)
{
    struct Case { unsigned mode, dict, want; };
    const Case cases[] = {
        {CMP_BINARY, 0, CMP_INVALID_DICTSIZE},
        {CMP_BINARY, 1000, CMP_INVALID_DICTSIZE},
        {CMP_ASCII, 8192, CMP_INVALID_DICTSIZE},
        {2, 1024, CMP_INVALID_MODE},
        {7, 3000, CMP_INVALID_DICTSIZE},   // the dictionary is checked first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dict);
        CodecRun run = RunImplode(Text(100), c.mode, c.dict);
        EXPECT_EQ(c.want, run.result);
        EXPECT_EQ(0u, run.readCalls);
        EXPECT_TRUE(run.writeSizes.empty());
    }
}

TEST(Implode, AsksFor4096ReadsUntilZeroAndWritesBlocksOf2048)
{
    Bytes data = RandomBytes(30000, 1);   // grows a little: about 15 blocks
    for (size_t maxPerRead : {0, 1, 1000, 4096}) {
        SCOPED_TRACE(maxPerRead);
        CodecRun run = RunImplode(data, CMP_BINARY, 4096, maxPerRead);
        ASSERT_EQ(0u, run.result);
        for (unsigned ask : run.readAsks)
            EXPECT_LE(ask, 4096u);
        EXPECT_EQ(0u, run.readsAfterEnd);
        ASSERT_GE(run.writeSizes.size(), 2u);
        for (size_t i = 0; i + 1 < run.writeSizes.size(); i++)
            EXPECT_EQ(2048u, run.writeSizes[i]);
        EXPECT_LT(run.writeSizes.back(), 2048u);
        EXPECT_GT(run.writeSizes.back(), 0u);
        EXPECT_EQ(data, RunExplode(run.out).out);
    }
}

TEST(Implode, ReadsUntilAReadReturnsZero)
{
    // A reader that gives 10 bytes per call must be called until it returns 0.
    Bytes data = Text(5000);
    CodecRun run = RunImplode(data, CMP_ASCII, 2048, 10);
    ASSERT_EQ(0u, run.result);
    EXPECT_EQ(data.size() / 10 + 1, run.readCalls);
    EXPECT_EQ(data, RunExplode(run.out).out);
}

struct ShapeCase { const char *name; Bytes data; };
static std::vector<ShapeCase> Shapes()
{
    return {
        {"one byte", {0x41}},
        {"two bytes", {0x00, 0xFF}},
        {"long run", RunOf(100000, 0)},
        {"run of 519", RunOf(519, 'x')},
        {"text", Text(50000)},
        {"random", RandomBytes(20000, 2)},
        {"repeat at 1,024", RepeatAtDistance(1024, 600, 3)},
        {"repeat at 1,025", RepeatAtDistance(1025, 600, 3)},
        {"repeat at 2,048", RepeatAtDistance(2048, 600, 4)},
        {"repeat at 4,096", RepeatAtDistance(4096, 600, 5)},
        {"repeat at 4,097", RepeatAtDistance(4097, 600, 5)},
        {"pairs at 256", PairsAtDistance(256, 6)},
        {"pairs at 257", PairsAtDistance(257, 6)},
        {"pairs at 512", PairsAtDistance(512, 6)},
        {"either side of the window: 8,191", Text(8191)},
        {"either side of the window: 8,193", Text(8193)},
    };
}

TEST(Implode, RoundTripsShapedInputsInEveryModeAndDictionary)
{
    for (const ShapeCase &c : Shapes()) {
        for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " dict " + std::to_string(dict));
                CodecRun back = RunExplode(Implode(c.data, mode, dict));
                EXPECT_EQ(0u, back.result);
                EXPECT_TRUE(c.data == back.out);
            }
        }
    }
}

TEST(Implode, CompressesRunsAndText)
{
    EXPECT_LT(Implode(RunOf(100000, 0), CMP_BINARY, 4096).size(), 600u);     // about 3 bytes per 518
    EXPECT_LT(Implode(Text(50000), CMP_ASCII, 4096).size(), 50000u / 3);
}

TEST(Implode, CodesPairsWithinReachAsCopiesOfTwo)
{
    // 200 pairs repeated 256 back in random bytes: each can be a copy of 2,
    // 14 bits for the 18 of two literals, about 100 bytes in all.  A pair
    // lookup that misses them still round-trips, so only the size shows it.
    Bytes data = PairsAtDistance(256, 6);
    size_t allLiterals = 2 + (9 * data.size() + 1 + 7 + 8 + 7) / 8;   // header, literals, end code
    EXPECT_LT(Implode(data, CMP_BINARY, 4096).size() + 80, allLiterals);
}
