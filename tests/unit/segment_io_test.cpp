// segment_io_test.cpp -- the extraction's block buffers: segments shorter
// than, equal to and longer than a block, read and write errors, and a
// segment expanded through both as the extraction does it.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/pkware.h"
#include "engine/segment_io.h"
#include "tests/support/codec_io.h"
#include "tests/support/memory_file.h"

// Filler on both sides of a segment makes a read that starts too early or runs too far show up as
// wrong bytes.
static const uint8_t kFiller = 0xEE;   // the bytes around a segment: never handed out
static const long kAsk = 2048;          // what explode asks for
static SegmentReader Reader;            // one reader, reused by every test as the extraction reuses its own

// A seam over memory that counts its calls and fails the `failReadAt`-th
// read or the `failWriteAt`-th write (1-based, 0: never); `shortWriteAt`
// makes that write report one byte fewer than it was given.
struct CountingFile : MemoryFile {
    // Both counters go up before the fail test, so a call that fails is counted too and the
    // numbers in failReadAt and failWriteAt are 1-based.
    int reads = 0, writes = 0;
    int failReadAt = 0, failWriteAt = 0, shortWriteAt = 0;
    long largestRead = 0;
    std::vector<long> writeSizes;
    // Copied before Read and Write are replaced, so that the wrappers can still reach the entries
    // they stand in front of.
    FileSeam plain;   // the MemoryFile's own entries

    // The object must stay where it was built: ctx holds its address, so a copy would still count
    // into the first one. The tests keep it as a local and pass a pointer.
    explicit CountingFile(std::vector<uint8_t> data = {}) : MemoryFile(std::move(data))
    {
        // This has to come before the assignments below. Taken later, plain.Read would be the
        // wrapper itself and the first read would call itself without end.
        plain = *this;
        // The wrappers cast ctx straight back to CountingFile, so it has to be set from this
        // object's own pointer.
        ctx = this;
        Read = [](void *c, void *buf, long want) -> long {
            CountingFile *f = static_cast<CountingFile *>(c);
            f->reads++;
            if (want > f->largestRead)
                f->largestRead = want;
            // The failing read returns before the memory is touched, so neither the buffer nor the
            // position moves on.
            if (f->failReadAt && f->reads == f->failReadAt)
                return -1;
            return f->plain.Read(f->plain.ctx, buf, want);
        };
        Write = [](void *c, const void *buf, long len) -> long {
            CountingFile *f = static_cast<CountingFile *>(c);
            f->writes++;
            f->writeSizes.push_back(len);
            if (f->failWriteAt && f->writes == f->failWriteAt)
                return -1;
            // A short write still passes the full length on to the memory file and lowers just the
            // reported count. The bytes then look complete, and the return value is the one sign
            // of the failure.
            long put = f->plain.Write(f->plain.ctx, buf, len);
            return f->shortWriteAt && f->writes == f->shortWriteAt ? put - 1 : put;
        };
    }
};

// A package-like file: `before` filler bytes, the segment, `after` filler
// bytes, positioned at the segment.
static void PlaceSegment(CountingFile *file, const Bytes &segment, size_t before, size_t after)
{
    // assign drops whatever the file held, so the segment starts at offset `before`, which is also
    // where the position is left for StartSegmentRead.
    file->bytes.assign(before, kFiller);
    file->bytes.insert(file->bytes.end(), segment.begin(), segment.end());
    file->bytes.insert(file->bytes.end(), after, kFiller);
    file->position = (long)before;
}

// Every byte ReadSegment hands out, asking `ask` bytes each time, until it
// returns 0 or -1; *last gets that final result.
static Bytes ReadAll(long ask, long *last)
{
    // The reader is the shared one, so StartSegmentRead must have been called first. The bytes
    // gathered before an error are returned as well, which lets a test check how far the reading
    // got.
    Bytes got;
    std::vector<uint8_t> buf((size_t)ask);
    for (;;) {
        long n = ReadSegment(&Reader, buf.data(), ask);
        if (n <= 0) {
            *last = n;
            return got;
        }
        EXPECT_LE(n, ask);
        got.insert(got.end(), buf.begin(), buf.begin() + n);
    }
}

// `reads` is the number of file reads expected, which is the length divided by the block size,
// rounded up. Three blocks and 77 bytes take 4. The size of the requests does not change it: two
// blocks asked for in steps of 1999 still take 2.
struct SegmentCase { const char *name; size_t length; long ask; int reads; };
static const SegmentCase kSegmentCases[] = {
    { "one byte",                         1,                          kAsk, 1 },
    { "smaller than a request",           1000,                       kAsk, 1 },
    { "smaller than the block",           SEGMENT_BLOCK_SIZE - 5,     kAsk, 1 },
    { "exactly the block",                SEGMENT_BLOCK_SIZE,         kAsk, 1 },
    { "one byte more than the block",     SEGMENT_BLOCK_SIZE + 1,     kAsk, 2 },
    { "three blocks and a bit",           3 * SEGMENT_BLOCK_SIZE + 77, kAsk, 4 },
    { "requests that do not divide it",   2 * SEGMENT_BLOCK_SIZE,     1999, 2 },
    { "requests larger than the block",   3 * SEGMENT_BLOCK_SIZE + 9, SEGMENT_BLOCK_SIZE + 100, 4 },
};

TEST(ReadSegment, HandsOutTheSegmentExactlyAndNothingAfterIt) {
    for (const SegmentCase &c : kSegmentCases) {
        SCOPED_TRACE(c.name);
        Bytes segment = RandomBytes(c.length, 7);
        CountingFile file;
        PlaceSegment(&file, segment, 100, 3000);
        StartSegmentRead(&Reader, &file, (uint32_t)c.length);
        // 99 is neither of the two final results, so a value that was left unset cannot pass for
        // one.
        long last = 99;
        EXPECT_EQ(segment, ReadAll(c.ask, &last));
        EXPECT_EQ(0, last);
        EXPECT_EQ(c.reads, file.reads);
        // One row asks for more than a block at once; even then a single file read must not exceed
        // the block.
        EXPECT_LE(file.largestRead, SEGMENT_BLOCK_SIZE);
        EXPECT_EQ((long)(100 + c.length), file.position);   // the bytes behind the segment stay unread
        EXPECT_EQ(0, ReadSegment(&Reader, segment.data(), kAsk));     // and the end stays the end
    }
}

// There is filler behind the empty segment, so a reader that went to the file in spite of the zero
// length would find bytes there. The read count has to stay 0.
TEST(ReadSegment, EmptySegmentReadsNothing) {
    CountingFile file;
    PlaceSegment(&file, Bytes(), 10, 10);
    StartSegmentRead(&Reader, &file, 0);
    uint8_t buf[16];
    EXPECT_EQ(0, ReadSegment(&Reader, buf, sizeof buf));
    EXPECT_EQ(0, file.reads);
}

// A read that gives fewer bytes than wanted is not the end of the segment. The number of reads is
// left unchecked, since it no longer follows from the block size.
TEST(ReadSegment, ShortReadsOfTheFileStillGiveTheWholeSegment) {
    Bytes segment = RandomBytes(2 * SEGMENT_BLOCK_SIZE + 500, 8);
    CountingFile file;
    PlaceSegment(&file, segment, 0, 40);
    file.maxRead = 3000;
    StartSegmentRead(&Reader, &file, (uint32_t)segment.size());
    long last = 99;
    EXPECT_EQ(segment, ReadAll(kAsk, &last));
    EXPECT_EQ(0, last);
    EXPECT_EQ((long)segment.size(), file.position);
}

TEST(ReadSegment, ReadErrorInTheMiddleEndsAfterTheBytesAlreadyRead) {
    Bytes segment = RandomBytes(3 * SEGMENT_BLOCK_SIZE, 9);
    CountingFile file;
    PlaceSegment(&file, segment, 0, 0);
    // The first read delivers one block and the second fails, so exactly one block must come out
    // before the -1.
    file.failReadAt = 2;
    StartSegmentRead(&Reader, &file, (uint32_t)segment.size());
    long last = 99;
    Bytes got = ReadAll(kAsk, &last);
    EXPECT_EQ(-1, last);
    EXPECT_EQ(Bytes(segment.begin(), segment.begin() + SEGMENT_BLOCK_SIZE), got);
    uint8_t buf[16];
    EXPECT_EQ(-1, ReadSegment(&Reader, buf, sizeof buf));   // a failure stays a failure
    EXPECT_EQ(2, file.reads);                      // and is not retried
}

// A file that ends early has to differ from a segment that ends. The bytes that exist are handed
// out first, then the result is -1 and not 0, because 1000 announced bytes are still owed.
TEST(ReadSegment, FileEndingBeforeTheSegmentIsAnError) {
    Bytes segment = RandomBytes(SEGMENT_BLOCK_SIZE + 300, 10);
    CountingFile file;
    PlaceSegment(&file, segment, 0, 0);
    StartSegmentRead(&Reader, &file, (uint32_t)segment.size() + 1000);   // the length says more than there is
    long last = 99;
    EXPECT_EQ(segment, ReadAll(kAsk, &last));
    EXPECT_EQ(-1, last);
}

TEST(ReadSegment, NextSegmentStartsCleanAfterAFailure) {
    Bytes segment = RandomBytes(5000, 11);
    CountingFile broken;
    PlaceSegment(&broken, segment, 0, 0);
    broken.failReadAt = 1;
    StartSegmentRead(&Reader, &broken, (uint32_t)segment.size());
    uint8_t buf[16];
    // This has to fail, or the shared reader would hold no error and the second half would prove
    // nothing about StartSegmentRead clearing it.
    ASSERT_EQ(-1, ReadSegment(&Reader, buf, sizeof buf));
    CountingFile good;
    PlaceSegment(&good, segment, 0, 0);
    StartSegmentRead(&Reader, &good, (uint32_t)segment.size());
    long last = 99;
    EXPECT_EQ(segment, ReadAll(kAsk, &last));
    EXPECT_EQ(0, last);
}

// Hands `data` to WriteOutput in pieces of `piece` bytes, then finishes.
static int WriteInPieces(const Bytes &data, size_t piece)
{
    // The result of WriteOutput is not looked at here: a failure is kept and comes out of
    // FinishOutputWrite. Empty data skips the loop, so just the finish runs.
    for (size_t at = 0; at < data.size(); at += piece)
        WriteOutput(data.data() + at, (long)std::min(piece, data.size() - at));
    return FinishOutputWrite();
}

// `writes` lists the sizes the file should see, in order, however the data was cut into pieces.
struct OutputCase { const char *name; size_t length; size_t piece; std::vector<long> writes; };
static const long kBlock = SEGMENT_BLOCK_SIZE;
// In the last row the data is exactly three pieces of kBlock + 7. They run 7, 14 and then 21 bytes
// past whole blocks, so three full blocks go out and the 21 bytes follow at the finish.
static const OutputCase kOutputCases[] = {
    { "nothing",                       0,                   4096, {} },
    { "smaller than a piece",          100,                 4096, { 100 } },
    { "smaller than the block",        kBlock - 1,          4096, { kBlock - 1 } },
    { "exactly the block",             kBlock,              4096, { kBlock } },
    { "one byte more than the block",  kBlock + 1,          4096, { kBlock, 1 } },
    { "pieces that do not divide it",  2 * kBlock + 10,     3000, { kBlock, kBlock, 10 } },
    { "one piece larger than a block", 2 * kBlock + 10,     2 * kBlock + 10, { kBlock, kBlock, 10 } },
    { "large pieces after a held rest", 3 * kBlock + 21,    kBlock + 7,      { kBlock, kBlock, kBlock, 21 } },
};

TEST(WriteOutput, WritesEveryByteInWholeBlocksAndTheRestAtTheEnd) {
    for (const OutputCase &c : kOutputCases) {
        SCOPED_TRACE(c.name);
        Bytes data = RandomBytes(c.length, 12);
        CountingFile file;
        // Neither WriteOutput nor FinishOutputWrite takes a file, so this call decides where the
        // bytes go and has to precede the first piece.
        StartOutputWrite(&file);
        EXPECT_EQ(1, WriteInPieces(data, c.piece));
        EXPECT_EQ(data, file.bytes);
        EXPECT_EQ(c.writes, file.writeSizes);
    }
}

TEST(WriteOutput, FailedWriteFailsTheFileAndStopsWriting) {
    Bytes data = RandomBytes(4 * SEGMENT_BLOCK_SIZE, 13);
    // With 4096 the failure falls between calls that fill a block. With four blocks at once it
    // falls inside a single WriteOutput call, which must stop there too. Without the failure the
    // data would need 4 writes.
    for (long piece : { 4096L, 4L * SEGMENT_BLOCK_SIZE }) {   // collected, and written from the piece
        SCOPED_TRACE(piece);
        CountingFile file;
        file.failWriteAt = 2;
        StartOutputWrite(&file);
        EXPECT_EQ(0, WriteInPieces(data, piece));
        EXPECT_EQ(2, file.writes);   // nothing written after the failure
        // Finishing a second time must not turn the failure into a success.
        EXPECT_EQ(0, FinishOutputWrite());
    }
}

// The data is one block and 50 bytes. The block is write 1 and succeeds; the 50 bytes are write 2,
// so the error first arises during the finish and must still reach its result.
TEST(WriteOutput, FailedLastWriteFailsTheFile) {
    Bytes data = RandomBytes(SEGMENT_BLOCK_SIZE + 50, 14);
    CountingFile file;
    file.failWriteAt = 2;   // the rest, written by FinishOutputWrite
    StartOutputWrite(&file);
    EXPECT_EQ(0, WriteInPieces(data, 4096));
}

// The 1000 bytes go out in one write that reports 999. No error code is given, so the writer has
// to compare the count with what it asked for.
TEST(WriteOutput, ShortWriteFailsTheFile) {
    Bytes data = RandomBytes(1000, 15);
    CountingFile file;
    file.shortWriteAt = 1;
    StartOutputWrite(&file);
    EXPECT_EQ(0, WriteInPieces(data, 4096));
}

// The output state outlives a file, just as the reader does. StartOutputWrite must clear both the
// failure and any bytes held from the broken file, or they would appear in the next one.
TEST(WriteOutput, NextFileStartsCleanAfterAFailure) {
    CountingFile broken;
    broken.failWriteAt = 1;
    StartOutputWrite(&broken);
    ASSERT_EQ(0, WriteInPieces(RandomBytes(10, 16), 10));
    Bytes data = RandomBytes(3000, 17);
    CountingFile good;
    StartOutputWrite(&good);
    EXPECT_EQ(1, WriteInPieces(data, 4096));
    EXPECT_EQ(data, good.bytes);
}

// explode fed and drained through the buffers, as the extraction does it.
static unsigned int ReadThroughBuffer(char *buf, unsigned int *size, void *)
{
    long n = ReadSegment(&Reader, (uint8_t *)buf, (long)*size);
    // explode takes 0 as the end of its input and has no value for an error. A -1 passed on as
    // unsigned would be a huge count, so a read error is shown to it as a stream that stops early.
    return n > 0 ? (unsigned int)n : 0;
}

static void WriteThroughBuffer(char *buf, unsigned int *size, void *)
{
    // This callback returns nothing to explode, so a failed write does not stop the expansion. It
    // is learned from FinishOutputWrite, which therefore has to be checked as well as explode's
    // result.
    WriteOutput((const uint8_t *)buf, (long)*size);
}

TEST(SegmentIo, ExplodesASegmentBetweenOthersIntoItsFile) {
    Bytes data = Text(300000);
    // Text packs well and random bytes hardly at all, so the stream holds both kinds of data.
    Bytes random = RandomBytes(100000, 18);
    data.insert(data.end(), random.begin(), random.end());
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    CountingFile package;
    PlaceSegment(&package, stream, 5000, 5000);
    CountingFile output;
    StartSegmentRead(&Reader, &package, (uint32_t)stream.size());
    StartOutputWrite(&output);
    // Static because explode's work area is large for a stack.
    static char work[EXP_BUFFER_SIZE];
    EXPECT_EQ((unsigned)CMP_NO_ERROR, explode(ReadThroughBuffer, WriteThroughBuffer, work, NULL));
    EXPECT_EQ(1, FinishOutputWrite());
    EXPECT_EQ(data, output.bytes);
    // The block count rounded up: a stream of two blocks and one byte gives 3.
    EXPECT_EQ((int)((stream.size() + SEGMENT_BLOCK_SIZE - 1) / SEGMENT_BLOCK_SIZE), package.reads);
}

TEST(SegmentIo, ReadErrorInTheMiddleFailsTheExpansion) {
    // Random data does not shrink to a quarter, so the stream is longer than one block and the
    // second read, the one that fails, does take place.
    Bytes data = RandomBytes(4 * SEGMENT_BLOCK_SIZE, 19);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    CountingFile package;
    PlaceSegment(&package, stream, 0, 0);
    package.failReadAt = 2;
    CountingFile output;
    StartSegmentRead(&Reader, &package, (uint32_t)stream.size());
    StartOutputWrite(&output);
    static char work[EXP_BUFFER_SIZE];
    // The first block is expanded before the input dries up, so output may exist already.
    // explode's result is what marks it as incomplete.
    EXPECT_NE((unsigned)CMP_NO_ERROR, explode(ReadThroughBuffer, WriteThroughBuffer, work, NULL));
}
