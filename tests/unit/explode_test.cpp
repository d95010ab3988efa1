// explode_test.cpp -- our explode: hand-assembled streams, the contract's
// read and write sizes, its result codes and their order, truncated and
// corrupted streams.
#include <gtest/gtest.h>

#include "codec/pkware.h"
#include "tests/support/codec_io.h"
#include "tests/support/reference_explode.h"

// The format note's check: "AIAIAIAIAIAIA", binary mode, 1,024 dictionary.
static const Bytes kAiStream = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
// Thirteen characters plus the NUL of the literal; the tests compare against kAiText + 13 so that
// the NUL stays out of the expected bytes.
static const char kAiText[] = "AIAIAIAIAIAIA";

// A stream that copies across many blocks: 20,000 text bytes in binary mode.
static Bytes LongStream(unsigned mode = CMP_BINARY) { return Implode(Text(20000), mode, 4096); }

// The stream can be followed by hand, lowest bit first. In 0x82 the first bit is 0, a literal, and
// the next eight give 0x41, 'A'; the same step across 0x24 and 0x25 gives 0x49, 'I'. One copy of
// length 11 at distance 2 then supplies the rest, 2 + 11 = 13 bytes, and the end code closes the
// stream.
TEST(Explode, ExpandsTheFormatCheck)
{
    CodecRun run = RunExplode(kAiStream);
    EXPECT_EQ(0u, run.result);
    EXPECT_EQ(Bytes(kAiText, kAiText + 13), run.out);
}

// Hand-assembled streams, each named for the token it exercises; the
// expected bytes come from the plain reference copy.
struct TokenCase {
    const char *name;
    // dictBits is the second header byte: 4, 5 and 6 stand for dictionaries of 1,024, 2,048 and
    // 4,096 bytes.
    unsigned mode, dictBits;
    std::vector<std::pair<unsigned, unsigned>> copies;   // (length, distance) after a random prefix
    // Number of random literals put out first. It must be at least the first copy's distance, or
    // that copy would reach before the start; later copies may also reach into what earlier ones
    // produced.
    size_t prefix;
};
// The cases sit at the format's edges: a copy of length 2 reaches at most 256 back, and 518 is the
// longest length. Where the distance is smaller than the length, as in 518 at distance 1, the copy
// reads bytes it has just written. In the last case 4,000 + 518 = 4,518, so the first copy runs
// over the 4,096 block end.
static const TokenCase kTokenCases[] = {
    {"length 2 reaching 256 back", CMP_BINARY, 6, {{2, 256}, {2, 1}}, 300},
    {"length 518 at distance 1", CMP_BINARY, 4, {{518, 1}}, 1},
    {"length 518 at distance 3", CMP_ASCII, 5, {{518, 3}, {518, 7}}, 10},
    {"distance 1,024 with dictionary 1,024", CMP_BINARY, 4, {{3, 1024}, {519 - 1, 1024}}, 1024},
    {"distance 2,048 with dictionary 2,048", CMP_ASCII, 5, {{40, 2048}}, 2048},
    {"distance 4,096 with dictionary 4,096", CMP_BINARY, 6, {{264, 4096}, {263, 4096}}, 5000},
    {"every distance below 20, short lengths", CMP_BINARY, 6,
     {{3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}, {11, 9}, {12, 10}, {15, 15}, {16, 16}, {17, 17}, {33, 19}},
     20},
    {"copies that cross a 4,096 output block", CMP_ASCII, 6, {{518, 4000}, {518, 4096}, {518, 100}}, 4000},
};

TEST(Explode, ExpandsHandAssembledTokens)
{
    for (const TokenCase &c : kTokenCases) {
        SCOPED_TRACE(c.name);
        StreamBuilder b(c.mode, c.dictBits);
        // want is both the expected output and the history for ReferenceCopy, so it has to grow in
        // step with the tokens given to the builder.
        Bytes want = RandomBytes(c.prefix, 11);
        for (uint8_t byte : want)
            b.Literal(byte);
        for (auto [length, distance] : c.copies) {
            b.Copy(length, distance);
            ReferenceCopy(&want, length, distance);
        }
        CodecRun run = RunExplode(b.Finish());
        EXPECT_EQ(0u, run.result);
        EXPECT_EQ(want, run.out);
    }
}

TEST(Explode, AsksForAtMost2048AndWritesBlocksOf4096ThenAShorterOne)
{
    Bytes data = Text(20000);
    // 0 sets no cap on a read. 5 is the smallest cap that still passes the header check, and it
    // makes later tokens straddle reads.
    for (size_t maxPerRead : {0, 1, 5, 777, 2048}) {
        SCOPED_TRACE(maxPerRead);
        Bytes stream = Implode(data, CMP_BINARY, 4096);
        // The first read must bring more than 4 bytes; later reads may be short.
        CodecRun run = RunExplode(stream, maxPerRead == 1 ? 0 : maxPerRead);
        ASSERT_EQ(0u, run.result);
        EXPECT_EQ(data, run.out);
        for (unsigned ask : run.readAsks)
            EXPECT_LE(ask, 2048u);
        // 20,000 bytes are four blocks of 4,096 and a rest of 3,616. This is an ASSERT because
        // back() below needs a list that is not empty.
        ASSERT_EQ(5u, run.writeSizes.size());
        for (size_t i = 0; i + 1 < run.writeSizes.size(); i++)
            EXPECT_EQ(4096u, run.writeSizes[i]);
        EXPECT_EQ(20000u - 4 * 4096u, run.writeSizes.back());
        EXPECT_EQ(0u, run.readsAfterEnd);
    }
}

// 8,192 is exactly two blocks, so nothing is left over when the end code arrives; a final flush
// without a check for zero bytes would show up as a third write.
TEST(Explode, OutputOfWholeBlocksEndsWithoutAnEmptyWrite)
{
    Bytes data = RandomBytes(8192, 3);
    CodecRun run = RunExplode(Implode(data, CMP_BINARY, 4096));
    ASSERT_EQ(0u, run.result);
    EXPECT_EQ(data, run.out);
    EXPECT_EQ((std::vector<unsigned>{4096, 4096}), run.writeSizes);
}

TEST(Explode, WorksInAnUnalignedWorkArea)
{
    Bytes data = Text(9000);
    // Offsets 1 to 7 cover each misalignment against an 8-byte boundary, so the decoder can't rely
    // on where the caller's work area begins.
    for (size_t offset = 1; offset < 8; offset++) {
        CodecRun run = RunExplode(Implode(data, CMP_ASCII, 2048), 0, offset);
        EXPECT_EQ(0u, run.result);
        EXPECT_EQ(data, run.out);
    }
}

// Header faults: tested in the order 3 (short first read), 1 (dictionary),
// 2 (mode), before any output.
struct HeaderCase { const char *name; Bytes stream; size_t maxPerRead; unsigned want; };
// Cases with two faults fix the order of the checks: a 4-byte first read wins over a bad header,
// and a bad dictionary byte wins over a bad mode byte. Moving a check changes the code these
// streams give.
static const HeaderCase kHeaderCases[] = {
    {"empty input", {}, 0, CMP_BAD_DATA},
    {"4 bytes: the empty stream itself", {0, 6, 0x01, 0xFF}, 0, CMP_BAD_DATA},
    {"first read of 4 bytes of a longer stream", kAiStream, 4, CMP_BAD_DATA},
    {"first read of 4 bytes with a bad header too", {2, 7, 0, 0, 0, 0}, 4, CMP_BAD_DATA},
    {"second byte 7", {0, 7, 0x82, 0x24, 0x25, 0x8f}, 0, CMP_INVALID_DICTSIZE},
    {"second byte 3", {1, 3, 0x82, 0x24, 0x25, 0x8f}, 0, CMP_INVALID_DICTSIZE},
    {"first byte 2 and second byte 7", {2, 7, 0x82, 0x24, 0x25, 0x8f}, 0, CMP_INVALID_DICTSIZE},
    {"first byte 2", {2, 4, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}, 0, CMP_INVALID_MODE},
    {"first byte 255", {255, 6, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}, 0, CMP_INVALID_MODE},
};

TEST(Explode, RejectsBadHeadersInOrderBeforeAnyOutput)
{
    for (const HeaderCase &c : kHeaderCases) {
        SCOPED_TRACE(c.name);
        CodecRun run = RunExplode(c.stream, c.maxPerRead);
        EXPECT_EQ(c.want, run.result);
        EXPECT_TRUE(run.writeSizes.empty());
        // One call even when the read was short: the decoder must not read again to gather the
        // missing header bytes.
        EXPECT_EQ(1u, run.readCalls);
    }
}

// The lower limit from the accepting side: 5 bytes pass where the header cases show 4 rejected.
// The 8-byte stream then arrives as 5 and 3.
TEST(Explode, FirstReadOfFiveBytesIsEnough)
{
    CodecRun run = RunExplode(kAiStream, 5);
    EXPECT_EQ(0u, run.result);
    EXPECT_EQ(Bytes(kAiText, kAiText + 13), run.out);
}

TEST(Explode, DistanceBeforeTheStartIsAnError)
{
    struct Case { const char *name; size_t prefix; unsigned length, distance; };
    const Case cases[] = {
        {"distance 1 with no output", 0, 5, 1},
        {"one byte too far", 100, 3, 101},
        {"length 2 one byte too far", 10, 2, 11},
        {"far back in a second block", 5000, 10, 4096},   // fine: 5,000 bytes exist
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 4,096 dictionary allows each distance used here, so a copy fails only because too
        // little output exists.
        StreamBuilder b(CMP_BINARY, 6);
        Bytes prefix = RandomBytes(c.prefix, 5);
        for (uint8_t byte : prefix)
            b.Literal(byte);
        b.Copy(c.length, c.distance);
        // A literal behind the copy: if decoding went on after the bad distance, this 'z' would
        // turn up in the output.
        b.Literal('z');
        CodecRun run = RunExplode(b.Finish());
        // A distance equal to the output so far is still valid, as it reaches the very first byte.
        // With 100 bytes out, 100 would pass and 101 fails.
        if (c.distance <= c.prefix) {
            EXPECT_EQ(0u, run.result);
        } else {
            EXPECT_EQ((unsigned)CMP_ABORT, run.result);
            EXPECT_EQ(prefix, run.out);   // everything before the bad copy, and nothing after
        }
    }
}

TEST(Explode, TruncatedStreamGives4WithTheBytesSoFar)
{
    Bytes data = Text(20000);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    stream.resize(stream.size() / 2);
    CodecRun run = RunExplode(stream);
    EXPECT_EQ((unsigned)CMP_ABORT, run.result);
    // More than one block must have come out, so the comparison below covers a full block and also
    // the shorter rest that is delivered when the input ends early.
    ASSERT_GT(run.out.size(), 4096u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + run.out.size()), run.out);
}

TEST(Explode, EveryProperPrefixOfAValidStreamFails)
{
    struct Source { const char *name; Bytes stream; };
    const Source sources[] = {
        {"format check", kAiStream},
        {"binary text", Implode(Text(3000), CMP_BINARY, 1024)},
        {"ASCII text", Implode(Text(3000), CMP_ASCII, 4096)},
        {"binary random", Implode(RandomBytes(1500, 9), CMP_BINARY, 2048)},
        {"ASCII random", Implode(RandomBytes(1500, 9), CMP_ASCII, 2048)},
        {"long run", Implode(RunOf(30000, 0), CMP_BINARY, 4096)},
    };
    for (const Source &s : sources) {
        SCOPED_TRACE(s.name);
        // The whole stream has to decode first; otherwise the failures of its prefixes would prove
        // nothing.
        ASSERT_EQ(0u, RunExplode(s.stream).result);
        for (size_t len = 0; len < s.stream.size(); len++) {
            Bytes cut(s.stream.begin(), s.stream.begin() + len);
            unsigned result = RunExplode(cut).result;
            if (result == 0)
                ADD_FAILURE() << "a prefix of " << len << " of " << s.stream.size() << " bytes was accepted";
            // Up to 4 bytes the first read is too short; from 5 on the header passes and the input
            // runs out before the end code. For the 8-byte format check, lengths 0 to 4 give
            // CMP_BAD_DATA and 5 to 7 give CMP_ABORT.
            EXPECT_EQ(len <= 4 ? (unsigned)CMP_BAD_DATA : (unsigned)CMP_ABORT, result) << "prefix " << len;
        }
    }
}

// Corrupted streams: one fault each, and the code it must give.
TEST(Explode, CorruptedStreams)
{
    Bytes good = LongStream();
    struct Case { const char *name; Bytes stream; unsigned want; };
    Bytes flipped = good;
    flipped[2] ^= 0x01;               // first token becomes a copy with no output before it
    Bytes noEnd = good;
    noEnd.resize(good.size() - 2);    // the end code is gone
    Bytes zeros(good.size(), 0);
    zeros[0] = 0;
    zeros[1] = 6;                     // zero bits: literals of 0 until the input runs out
    Bytes ones(good.size(), 0xFF);
    ones[0] = 0;
    ones[1] = 6;                      // a copy with nothing to copy from
    StreamBuilder early(CMP_ASCII, 4);
    early.Literal('a');
    early.End();
    Bytes trailing = early.bytes;
    trailing.insert(trailing.end(), 100, 0xAA);   // bytes after the end code are ignored
    const Case cases[] = {
        {"first flag bit flipped", flipped, CMP_ABORT},
        {"end code cut off", noEnd, CMP_ABORT},
        {"all zero bits", zeros, CMP_ABORT},
        {"all one bits", ones, CMP_ABORT},
        {"mode byte 1 on a binary stream (decodes, differently)", [&] { Bytes b = good; b[0] = 1; return b; }(), 0xFFFF},
        {"dictionary byte lowered (decodes or stops, never crashes)", [&] { Bytes b = good; b[1] = 4; return b; }(), 0xFFFF},
        {"garbage after the end code", trailing, CMP_NO_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CodecRun run = RunExplode(c.stream);
        // 0xFFFF in want is no result code but a mark for "either way". The changed header byte is
        // still a valid one, so decoding starts, and may end normally or abort.
        if (c.want == 0xFFFF)
            EXPECT_TRUE(run.result == 0 || run.result == CMP_ABORT) << run.result;
        else
            EXPECT_EQ(c.want, run.result);
    }
}

TEST(Explode, EveryBitFlipOfAShortStreamEndsWithACode)
{
    Bytes good = Implode(Text(600), CMP_ASCII, 1024);
    // Starts at 2 because the two header bytes have result codes of their own. A flip behind them
    // may still leave a decodable stream, so 0 is accepted too.
    for (size_t i = 2; i < good.size(); i++) {
        for (int bit = 0; bit < 8; bit++) {
            Bytes bad = good;
            bad[i] ^= (uint8_t)(1 << bit);
            unsigned result = RunExplode(bad).result;
            EXPECT_TRUE(result == 0 || result == CMP_ABORT) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(Explode, AgreesWithThePlainDecoderOnRandomStreams)
{
    // Random bits behind every header byte pair, short and long: the result
    // code and the bytes delivered must match the bit-at-a-time reference.
    for (uint32_t seed = 0; seed < 3000; seed++) {
        // Sizes run from 3 to 302, so stream[2] exists and the too-short first read occurs as
        // well. The remainders by 3 and 5 bring up all 15 header pairs within 15 seeds in a row.
        // Seed 7, for example, gives 10 bytes, mode 1, dictionary byte 5 and a set first flag bit.
        Bytes stream = RandomBytes(3 + seed % 300, seed);
        stream[0] = (uint8_t)(seed % 3);        // 2 is a bad mode
        stream[1] = (uint8_t)(3 + seed % 5);    // 3 and 7 are bad dictionaries
        if (seed % 7 == 0)
            stream[2] |= 0x01;                  // start with a copy
        ReferenceResult want = ReferenceExplode(stream.data(), stream.size());
        CodecRun run = RunExplode(stream);
        // ASSERT stops at the first seed that differs; the seed alone rebuilds its stream.
        ASSERT_EQ(want.result, run.result) << "seed " << seed;
        ASSERT_EQ(want.out, run.out) << "seed " << seed;
    }
}
