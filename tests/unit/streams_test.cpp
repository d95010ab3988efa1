// streams_test.cpp -- the stream adapters: limits, failures of the file and
// of memory, and what each leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/pkware.h"
#include "package/streams.h"
#include "tests/support/codec_io.h"
#include "tests/support/memory_file.h"

// A file of `before` filler bytes, the stream, then `after` filler bytes.
static MemoryFile *FileAround(const Bytes &stream, size_t before, size_t after, MemoryFile *file)
{
    file->bytes.assign(before, 0xEE);
    file->bytes.insert(file->bytes.end(), stream.begin(), stream.end());
    file->bytes.insert(file->bytes.end(), after, 0xEE);
    file->position = (long)before;
    return file;
}

// A seam whose writes fail from the `failAt`-th write on (0: never).
struct FailingWriter : MemoryFile {
    int writes = 0;
    int failAt = 0;
    FailingWriter()
    {
        ctx = this;
        Write = [](void *c, const void *buf, long len) -> long {
            FailingWriter *f = static_cast<FailingWriter *>(c);
            f->writes++;
            if (f->failAt && f->writes >= f->failAt)
                return -1;
            f->bytes.insert(f->bytes.end(), (const uint8_t *)buf, (const uint8_t *)buf + len);
            return len;
        };
    }
};

static int allocCalls;
static void *NoMemory(size_t) { allocCalls++; return nullptr; }

struct StreamsTest : ::testing::Test {
    void *(*savedAlloc)(size_t) = AllocWorkArea;
    void TearDown() override { AllocWorkArea = savedAlloc; }
};

TEST_F(StreamsTest, ExplodeReadsExactlyTheStreamFromTheCurrentPosition)
{
    Bytes data = Text(10000);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    MemoryFile file;
    FileAround(stream, 77, 5000, &file);
    Bytes dest(20000, 0);
    EXPECT_EQ(10000, ExplodeFileToMemory(dest.data(), (long)dest.size(), &file, (long)stream.size()));
    EXPECT_EQ(Bytes(data), Bytes(dest.begin(), dest.begin() + 10000));
    EXPECT_EQ(0, dest[10000]);   // nothing past the output
    EXPECT_EQ(77 + (long)stream.size(), file.position);
    EXPECT_EQ(0, StreamError);
    EXPECT_EQ(10000, StreamByteCount);
}

TEST_F(StreamsTest, ExplodeAcceptsExactlyTheLimitAndRefusesOneByteMore)
{
    Bytes data = Text(4096 * 2 + 100);
    Bytes stream = Implode(data, CMP_ASCII, 4096);
    {
        MemoryFile file;
        FileAround(stream, 0, 0, &file);
        Bytes dest(data.size(), 0);
        EXPECT_EQ((long)data.size(), ExplodeFileToMemory(dest.data(), (long)data.size(), &file, (long)stream.size()));
        EXPECT_EQ(data, dest);
    }
    {
        // One byte short of the output: the last block does not fit.
        MemoryFile file;
        FileAround(stream, 0, 0, &file);
        Bytes dest(data.size() + 10, 0);
        EXPECT_EQ(-1, ExplodeFileToMemory(dest.data(), (long)data.size() - 1, &file, (long)stream.size()));
        EXPECT_EQ(1, StreamError);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + 8192), Bytes(dest.begin(), dest.begin() + 8192));
        EXPECT_EQ(Bytes(110, 0), Bytes(dest.begin() + 8192, dest.end()));   // the refused block left no trace
    }
}

TEST_F(StreamsTest, ExplodeKeepsNoBlockAfterARefusedOne)
{
    // Limit 5,000: the first block fits, the second (4,096) does not, the
    // last (100) would fit in the space left but belongs after the second.
    Bytes data = Text(4096 * 2 + 100);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    MemoryFile file;
    FileAround(stream, 0, 0, &file);
    Bytes dest(6000, 0);
    EXPECT_EQ(-1, ExplodeFileToMemory(dest.data(), 5000, &file, (long)stream.size()));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 4096), Bytes(dest.begin(), dest.begin() + 4096));
    EXPECT_EQ(Bytes(6000 - 4096, 0), Bytes(dest.begin() + 4096, dest.end()));
    EXPECT_EQ(4096, StreamByteCount);
}

TEST_F(StreamsTest, ExplodeFailures)
{
    Bytes data = Text(9000);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    struct Case { const char *name; Bytes stream; long length; bool failReads; int wantError; };
    Bytes badMode = stream;
    badMode[0] = 2;
    const Case cases[] = {
        {"read error", stream, (long)stream.size(), true, 2},
        {"stream length past the end of the file", stream, (long)stream.size() + 10, false, 2},
        {"bad header", badMode, (long)badMode.size(), false, 2},
        {"stream cut short by its length", stream, (long)stream.size() - 1, false, 2},
        {"four bytes", Bytes{0, 6, 1, 0xFF}, 4, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile file;
        FileAround(c.stream, 0, 0, &file);
        file.failReads = c.failReads;
        Bytes dest(10000, 0);
        EXPECT_EQ(-1, ExplodeFileToMemory(dest.data(), (long)dest.size(), &file, c.length));
        EXPECT_EQ(c.wantError, StreamError);
    }
}

TEST_F(StreamsTest, ExplodeOfACutStreamKeepsWhatWasExpanded)
{
    Bytes data = Text(20000);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    MemoryFile file;
    FileAround(stream, 0, 0, &file);
    Bytes dest(20000, 0);
    EXPECT_EQ(-1, ExplodeFileToMemory(dest.data(), 20000, &file, (long)stream.size() / 2));
    ASSERT_GT(StreamByteCount, 0);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + StreamByteCount), Bytes(dest.begin(), dest.begin() + StreamByteCount));
}

// A seam whose reads fail from the first one that would reach past
// `failFrom` bytes.
struct ReadFailsFrom : MemoryFile {
    long failFrom = 0;
    ReadFailsFrom()
    {
        ctx = this;
        Read = [](void *c, void *buf, long want) -> long {
            ReadFailsFrom *f = static_cast<ReadFailsFrom *>(c);
            if (f->position + want > f->failFrom)
                return -1;
            std::memcpy(buf, f->bytes.data() + f->position, (size_t)want);
            f->position += want;
            return want;
        };
    }
};

TEST_F(StreamsTest, ExplodeKeepsTheLastFlushAfterAReadError)
{
    // The input stops in the middle of the stream, once by a failed read and
    // once by a stream length that ends there (explode reads 2,048 bytes at
    // a time): both keep every byte explode expanded before, the last flush
    // (not a whole block) included, and both report the fault.
    Bytes data = RandomBytes(30000, 3);
    Bytes stream = Implode(data, CMP_BINARY, 4096);
    ASSERT_GT(stream.size(), 3u * 2048);
    for (long cut : {2048L, 2L * 2048, 3L * 2048}) {
        SCOPED_TRACE(cut);
        MemoryFile ended;
        FileAround(stream, 0, 0, &ended);
        Bytes want(40000, 0);
        EXPECT_EQ(-1, ExplodeFileToMemory(want.data(), 40000, &ended, cut));
        long endedCount = StreamByteCount;
        ASSERT_NE(0, endedCount % 4096) << "the cut should leave a part block";

        ReadFailsFrom failing;
        FileAround(stream, 0, 0, &failing);
        failing.failFrom = cut;
        Bytes got(40000, 0);
        EXPECT_EQ(-1, ExplodeFileToMemory(got.data(), 40000, &failing, (long)stream.size()));
        EXPECT_EQ(2, StreamError);
        EXPECT_EQ(endedCount, StreamByteCount);
        EXPECT_EQ(want, got);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + endedCount), Bytes(got.begin(), got.begin() + endedCount));
    }
}

TEST_F(StreamsTest, NoMemoryMeansNothingReadOrWritten)
{
    Bytes stream = Implode(Text(1000), CMP_BINARY, 4096);
    MemoryFile in;
    FileAround(stream, 3, 0, &in);
    Bytes dest(2000, 0);
    allocCalls = 0;
    AllocWorkArea = NoMemory;
    EXPECT_EQ(-1, ExplodeFileToMemory(dest.data(), 2000, &in, (long)stream.size()));
    EXPECT_EQ(3, in.position);
    EXPECT_EQ(Bytes(2000, 0), dest);

    FailingWriter out;
    Bytes source = Text(1000);
    EXPECT_EQ(-1, ImplodeMemoryToFile(&out, source.data(), (long)source.size()));
    EXPECT_EQ(0, out.writes);
    EXPECT_EQ(2, allocCalls);
}

TEST_F(StreamsTest, ImplodeWritesABinary4096StreamThatExpands)
{
    Bytes source = Text(30000);
    MemoryFile file;
    file.bytes.assign(10, 0x55);
    file.position = 10;
    long written = ImplodeMemoryToFile(&file, source.data(), (long)source.size());
    ASSERT_GT(written, 0);
    EXPECT_EQ(10 + written, (long)file.bytes.size());
    Bytes stream(file.bytes.begin() + 10, file.bytes.end());
    EXPECT_EQ(0, stream[0]);
    EXPECT_EQ(6, stream[1]);
    CodecRun back = RunExplode(stream);
    EXPECT_EQ(0u, back.result);
    EXPECT_EQ(source, back.out);
}

TEST_F(StreamsTest, ImplodeOfNothingIsTheFourByteStream)
{
    MemoryFile file;
    EXPECT_EQ(4, ImplodeMemoryToFile(&file, nullptr, 0));
    EXPECT_EQ((Bytes{0, 6, 1, 0xFF}), file.bytes);
}

TEST_F(StreamsTest, ImplodeWriteErrorRunsToTheEndAndGivesMinusOne)
{
    Bytes source = RandomBytes(20000, 8);   // about 10 blocks of 2,048
    FailingWriter out;
    out.failAt = 3;
    EXPECT_EQ(-1, ImplodeMemoryToFile(&out, source.data(), (long)source.size()));
    EXPECT_EQ(1, StreamError);
    EXPECT_EQ(3, out.writes);                 // nothing written after the failed block
    EXPECT_EQ(4096, StreamByteCount);
    EXPECT_EQ(0, StreamBytesLeft);            // the whole source was read
}
