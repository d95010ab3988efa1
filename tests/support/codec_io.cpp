// codec_io.cpp -- see codec_io.h.
#include "tests/support/codec_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "codec/codes.h"
#include "codec/explode_narrow.h"
#include "codec/pkware.h"

namespace {

// Runs the codec over byte vectors through recording callbacks, and builds token streams and
// sample inputs for it. An Io holds the read position and points at the CodecRun its callbacks
// fill, so both must outlive the codec call. StreamBuilder packs codes from kTables into bytes,
// low bits first. The random samples use fixed or given seeds, so a failing input comes back the
// same on the next run.
struct Io {
    const Bytes *in;
    size_t pos = 0;
    size_t maxPerRead = 0;
    bool ended = false;
    CodecRun *run;
};

unsigned int RecordRead(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    io->run->readCalls++;
    io->run->readAsks.push_back(*size);
    if (io->ended)
        io->run->readsAfterEnd++;
    size_t n = io->in->size() - io->pos;
    if (n > *size)
        n = *size;
    // A small limit splits the input over many reads: with maxPerRead 1, an ask for 2048 bytes
    // gets 1.
    if (io->maxPerRead && n > io->maxPerRead)
        n = io->maxPerRead;
    // An empty vector may have a null data(), which memcpy must not be given even for 0 bytes.
    if (n)
        std::memcpy(buf, io->in->data() + io->pos, n);
    io->pos += n;
    if (n == 0)
        io->ended = true;
    return (unsigned int)n;
}

void RecordWrite(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    io->run->writeSizes.push_back(*size);
    io->run->out.insert(io->run->out.end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

}  // namespace

CodecRun RunExplode(const Bytes &stream, size_t maxPerRead, size_t workOffset)
{
    CodecRun run;
    std::vector<char> work(EXP_BUFFER_SIZE + workOffset);
    Io io{&stream, 0, maxPerRead, false, &run};
    run.result = explode(RecordRead, RecordWrite, work.data() + workOffset, &io);
    // The decoder of 32-bit builds, run here on every stream a test expands,
    // must come to the same result, bytes and blocks (it may read at other
    // moments, never after the end).
    CodecRun narrow;
    Io narrowIo{&stream, 0, maxPerRead, false, &narrow};
    // Overwrites what the first decoder left behind, so the second cannot pass by leaning on that
    // state or on zeroed memory.
    std::fill(work.begin(), work.end(), 0x5A);
    narrow.result = ExplodeWith32BitBuffer(RecordRead, RecordWrite, work.data() + workOffset, &narrowIo);
    EXPECT_EQ(run.result, narrow.result) << "the 32-bit bit buffer gives another result";
    EXPECT_EQ(run.out, narrow.out) << "the 32-bit bit buffer gives other bytes";
    EXPECT_EQ(run.writeSizes, narrow.writeSizes) << "the 32-bit bit buffer writes other blocks";
    EXPECT_EQ(run.readsAfterEnd, narrow.readsAfterEnd) << "the 32-bit bit buffer reads after the end";
    return run;
}

CodecRun RunImplode(const Bytes &data, unsigned mode, unsigned dictBytes, size_t maxPerRead)
{
    CodecRun run;
    std::vector<char> work(CMP_BUFFER_SIZE);
    Io io{&data, 0, maxPerRead, false, &run};
    unsigned int type = mode, dsize = dictBytes;
    run.result = implode(RecordRead, RecordWrite, work.data(), &io, &type, &dsize);
    return run;
}

Bytes Implode(const Bytes &data, unsigned mode, unsigned dictBytes)
{
    CodecRun run = RunImplode(data, mode, dictBytes);
    EXPECT_EQ(0u, run.result);
    return run.out;
}

static constexpr EncodeTables kTables = BuildEncodeTables();

StreamBuilder::StreamBuilder(unsigned mode_, unsigned dictBits_) : dictBits(dictBits_), mode(mode_)
{
    bytes.push_back((uint8_t)mode);
    bytes.push_back((uint8_t)dictBits);
}

// New bits go above those still waiting, and whole bytes leave from the low end. Fewer than 8 bits
// wait between calls, so 32 more fit in the 64-bit store. Value must have no bits set above the
// lowest n, or they would mix into the next code.
void StreamBuilder::Put(uint32_t value, unsigned n)
{
    bits |= (uint64_t)value << count;
    count += n;
    while (count >= 8) {
        bytes.push_back((uint8_t)bits);
        bits >>= 8;
        count -= 8;
    }
}

void StreamBuilder::Literal(uint8_t byte)
{
    Put(0, 1);
    if (mode == CMP_BINARY)
        Put(byte, 8);
    else
        Put(kTables.literalValue[byte], kTables.literalBits[byte]);
}

// The distance is stored less 1, its upper part as a code and its low bits as they are. With
// dictBits 4, length 3 and distance 100, 99 splits into code 6 and low bits 3; length 2 keeps just
// 2 low bits, giving code 24 and 3. Distance must be at least 1, since 0 would wrap around.
void StreamBuilder::Copy(unsigned length, unsigned distance)
{
    unsigned low = length == 2 ? 2 : dictBits;
    Put(1, 1);
    Put(kTables.lengthValue[length], kTables.lengthBits[length]);
    unsigned d = (distance - 1) >> low;
    Put(kTables.distanceValue[d], kTables.distanceBits[d]);
    Put((distance - 1) & ((1u << low) - 1), low);
}

void StreamBuilder::End()
{
    Put(1, 1);
    Put(kTables.lengthValue[PK_END_LENGTH], kTables.lengthBits[PK_END_LENGTH]);
    // With 3 bits waiting, 5 zeros fill the byte and push it out; with none waiting, no padding
    // byte is added.
    if (count)
        Put(0, 8 - count);
}

// Call it once per stream, as each call appends another end code.
Bytes StreamBuilder::Finish()
{
    End();
    return bytes;
}

// Goes byte by byte because a copy may overlap its own output: "ab" with length 5 and distance 2
// gains "ababa". Distance must lie between 1 and the current size.
void ReferenceCopy(Bytes *out, unsigned length, unsigned distance)
{
    for (unsigned i = 0; i < length; i++)
        out->push_back((*out)[out->size() - distance]);
}

Bytes RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &c : b)
        c = (uint8_t)rng();
    return b;
}

Bytes Text(size_t n)
{
    static const char *const kWords[] = {
        "the", "installer", "copies", "files", "into", "the", "target", "folder", "and", "records",
        "every", "change", "in", "its", "log,", "so", "that", "uninstall", "can", "undo", "it.",
        "Windows", "restart", "driver", "registry", "value", "shortcut", "of", "a", "program",
    };
    std::mt19937 rng(7);
    std::string s;
    size_t line = 0;
    while (s.size() < n) {
        const char *w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        s += w;
        line += std::strlen(w) + 1;
        if (line > 60) {
            s += "\r\n";
            line = 0;
        } else {
            s += ' ';
        }
    }
    // The loop stops at or past n, so the cut gives exactly n bytes and may split a word or a CR
    // LF.
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

Bytes RunOf(size_t n, uint8_t byte) { return Bytes(n, byte); }

Bytes RepeatAtDistance(size_t distance, size_t repeat, uint32_t seed)
{
    Bytes b = RandomBytes(distance, seed);
    // Repeat may exceed distance, as b[i] then reads bytes appended here: 3 bytes repeated 5 times
    // "abc" become "abcabcab".
    for (size_t i = 0; i < repeat; i++)
        b.push_back(b[i]);
    return b;
}

Bytes PairsAtDistance(size_t distance, uint32_t seed)
{
    // Random bytes; then, every 3rd position, a copy of the pair `distance`
    // back, separated by fresh random bytes so no longer match appears.
    std::mt19937 rng(seed);
    Bytes b(distance);
    for (auto &c : b)
        c = (uint8_t)rng();
    for (int k = 0; k < 200; k++) {
        // Taken before the pushes, so the + 1 below keeps the second byte at the same distance as
        // the first.
        size_t at = b.size();
        b.push_back(b[at - distance]);
        b.push_back(b[at + 1 - distance]);
        b.push_back((uint8_t)rng());
    }
    return b;
}

// An empty file also returns no bytes; *ok tells it from one that could not be opened.
Bytes ReadWholeFile(const std::string &path, bool *ok)
{
    std::ifstream f(path, std::ios::binary);
    *ok = (bool)f;
    if (!f)
        return {};
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string FindWineFile(const char *name)
{
    static const char *const kDirs[] = {
        "/usr/lib/i386-linux-gnu/wine/i386-windows/",
        "/usr/lib/wine/i386-windows/",
    };
    for (const char *dir : kDirs) {
        std::string path = std::string(dir) + name;
        std::ifstream f(path, std::ios::binary);
        if (f)
            return path;
    }
    return "";
}
