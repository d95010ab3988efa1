// container_test.cpp -- marker search across block boundaries, the package sum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/container.h"
#include "tests/support/memory_file.h"

// size filler bytes ('x', which never starts a marker) with the marker at each offset in `at`.
static std::vector<uint8_t> BodyWithMarkersAt(std::vector<size_t> at, size_t size)
{
    AssembleSegmentMarker();
    std::vector<uint8_t> body(size, 'x');
    for (size_t a : at)
        std::memcpy(body.data() + a, SegmentMarker, SEGMENT_MARKER_LENGTH);
    return body;
}

// body padded with zeros to a multiple of 4 and closed by its sum, as a
// packaging tool writes it.  The sum is computed here word by word, on its own.
static std::vector<uint8_t> Sealed(std::vector<uint8_t> body)
{
    while (body.size() % 4)
        body.push_back(0);
    uint32_t sum = 0;
    for (size_t i = 0; i < body.size(); i += 4) {
        uint32_t w = 0;
        std::memcpy(&w, body.data() + i, 4);   // the test machine is little-endian
        sum += w;
    }
    for (int k = 0; k < 4; k++)
        body.push_back((uint8_t)(sum >> (8 * k)));
    return body;
}

TEST(AssembleSegmentMarker, GivesTheThirteenMarkerBytes) {
    AssembleSegmentMarker();
    EXPECT_STREQ("<" "iiiii" "iiiiii" ">", SegmentMarker);
}

struct MarkerCase { const char *name; std::vector<size_t> at; size_t size; long start; long want; };
static const MarkerCase kMarkerCases[] = {
    { "at offset 0",                          { 0 },           30000, 0,     0 },
    { "starts in the last 12 of a block",     { 10005 },       30000, 0,     10005 },
    { "ends exactly at a block end",          { 10000 },       30000, 0,     10000 },
    { "in the third block",                   { 25000 },       30000, 0,     25000 },
    { "straddles the overlap of block two",   { 20000 },       30000, 0,     20000 },
    { "search starts inside the marker",      { 500, 9000 },   30000, 501,   9000 },
    { "only marker starts inside: none",      { 500 },         30000, 501,   -1 },
    { "none at or after the start",           { 100 },         30000, 200,   -1 },
    { "first of two is returned",             { 40, 60 },      100,   0,     40 },
    { "search from right behind a marker",    { 40, 53 },      100,   53,    53 },
    { "marker ends the file",                 { 87 },          100,   0,     87 },
    { "no marker",                            { },             30000, 0,     -1 },
    { "file shorter than a marker",           { },             12,    0,     -1 },
    { "start beyond the end",                 { 10 },          100,   500,   -1 },
};

TEST(FindSegmentMarker, FindsTheFirstMarkerAtOrAfterTheStart) {
    for (const MarkerCase &c : kMarkerCases) {
        SCOPED_TRACE(c.name);
        MemoryFile file(BodyWithMarkersAt(c.at, c.size));
        EXPECT_EQ(c.want, FindSegmentMarker(&file, c.start));
        MemoryFile trickle(BodyWithMarkersAt(c.at, c.size));
        trickle.maxRead = 7;   // a seam that hands out a few bytes per read
        EXPECT_EQ(c.want, FindSegmentMarker(&trickle, c.start));
    }
}

TEST(FindSegmentMarker, PartialMarkerIsNoMarker) {
    std::vector<uint8_t> body = BodyWithMarkersAt({ 10 }, 100);
    body[22] = 'i';   // "<" then twelve "i": the closing ">" is missing
    MemoryFile file(body);
    EXPECT_EQ(-1, FindSegmentMarker(&file, 0));
}

// Bodies made mostly of the marker's own characters, where the search can
// move on by 1, 12 or 13 bytes: near-markers ("<" then twelve "i", a ">"
// one place early or late, "<<" in front) and whole markers, at random
// places across block ends.  The search must find exactly what a plain
// scan from the same start finds.
TEST(FindSegmentMarker, AgreesWithAPlainScanOnMarkerLikeBytes) {
    AssembleSegmentMarker();
    const std::string marker(SegmentMarker);
    const std::string pieces[] = { marker, "<" + std::string(12, 'i'), "<" + std::string(10, 'i') + ">",
                                   std::string(12, 'i') + ">", "<<", "i", ">", "<", "x", "ii>" };
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int round = 0; round < 200; round++) {
        std::string text;
        size_t size = 100 + next() % 25000;
        while (text.size() < size) {
            unsigned pick = next() % 100;   // whole markers now and then, near-markers often
            text += pick < 3 ? pieces[0] : pieces[1 + pick % 9];
        }
        std::vector<uint8_t> body(text.begin(), text.end());
        long start = (long)(next() % body.size());
        size_t found = text.find(marker, (size_t)start);
        long want = found == std::string::npos ? -1 : (long)found;
        SCOPED_TRACE(testing::Message() << "round " << round << ", start " << start);
        MemoryFile file(body);
        EXPECT_EQ(want, FindSegmentMarker(&file, start));
    }
}

TEST(FindSegmentMarker, ReadErrorGivesNone) {
    MemoryFile file(BodyWithMarkersAt({ 10 }, 100));
    file.failReads = true;
    EXPECT_EQ(-1, FindSegmentMarker(&file, 0));
}

TEST(CheckPackageSum, SealedPackagePassesInBlocks) {
    std::vector<uint8_t> body(123457);
    for (size_t i = 0; i < body.size(); i++)
        body[i] = (uint8_t)(i * 7 + (i >> 9));
    MemoryFile file(Sealed(body));
    EXPECT_EQ(1, CheckPackageSum(&file, VerifySum));
    EXPECT_EQ(3, file.blocks);   // 123,460 bytes of body: 50,000 + 50,000 + 23,460
}

TEST(CheckPackageSum, AnyChangedByteFailsTheCheck) {
    std::vector<uint8_t> sealed = Sealed(std::vector<uint8_t>(60001, 0x5a));
    for (size_t at : { (size_t)0, (size_t)49999, (size_t)50000, (size_t)60001 /* padding */,
                       sealed.size() - 1 /* the sum itself */ }) {
        SCOPED_TRACE(at);
        MemoryFile file(sealed);
        file.bytes[at] ^= 0x01;
        EXPECT_EQ(0, CheckPackageSum(&file, VerifySum));
    }
}

TEST(CheckPackageSum, CancellingWordDifferencesGoUnnoticed) {
    std::vector<uint8_t> sealed = Sealed(std::vector<uint8_t>(400, 0x10));
    MemoryFile file(sealed);
    file.bytes[8] += 1;    // word 2 grows by 1
    file.bytes[12] -= 1;   // word 3 shrinks by 1
    EXPECT_EQ(1, CheckPackageSum(&file, VerifySum));
}

TEST(CheckPackageSum, FourByteFileHasSumZero) {
    MemoryFile zero(std::vector<uint8_t>{ 0, 0, 0, 0 });
    EXPECT_EQ(1, CheckPackageSum(&zero, VerifySum));
    MemoryFile other(std::vector<uint8_t>{ 1, 0, 0, 0 });
    EXPECT_EQ(0, CheckPackageSum(&other, VerifySum));
    MemoryFile shorter(std::vector<uint8_t>{ 0, 0, 0 });
    EXPECT_EQ(0, CheckPackageSum(&shorter, VerifySum));
}

TEST(CheckPackageSum, PartialLastWordCountsWithZeros) {
    // A 6-byte body that is not padded sums like the same body padded to 8.
    std::vector<uint8_t> body = { 1, 2, 3, 4, 5, 6 };
    std::vector<uint8_t> sealed = Sealed(body);          // padded to 8, then the sum
    std::vector<uint8_t> unpadded(body);
    unpadded.insert(unpadded.end(), sealed.end() - 4, sealed.end());
    MemoryFile file(unpadded);
    EXPECT_EQ(1, CheckPackageSum(&file, VerifySum));
}

TEST(CheckPackageSum, StoreSumSealsAFileThatThenVerifies) {
    std::vector<uint8_t> body(70000, 0xa7);
    body.insert(body.end(), { 0xde, 0xad, 0xbe, 0xef });   // placeholder for the sum
    MemoryFile file(body);
    ASSERT_EQ(1, CheckPackageSum(&file, StoreSum));
    EXPECT_EQ(Sealed(std::vector<uint8_t>(70000, 0xa7)), file.bytes);
    EXPECT_EQ(1, CheckPackageSum(&file, VerifySum));
}

TEST(AddToPackageSum, IncrementalSumEqualsWholeSum) {
    std::vector<uint8_t> data(1001);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i ^ 0x3c);
    uint32_t whole = AddToPackageSum(0, data.data(), data.size());
    uint32_t parts = AddToPackageSum(AddToPackageSum(0, data.data(), 400), data.data() + 400, 601);
    EXPECT_EQ(whole, parts);
    // Known value: words 0x04030201 and 0x00000005 -> 0x04030206.
    const uint8_t five[] = { 1, 2, 3, 4, 5 };
    EXPECT_EQ(0x04030206u, AddToPackageSum(0, five, 5));
}
