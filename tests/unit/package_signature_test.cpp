// package_signature_test.cpp -- a package signed after its build: the PE
// header's certificate table, the sum taken as built, the seam that ends
// the segments at the table, and hostile headers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "package/container.h"
#include "package/package_signature.h"
#include "tests/support/memory_file.h"

static const size_t kPe = 0x80;                    // e_lfanew of the synthetic image
static const size_t kOptional = kPe + 24;
static const size_t kCheckSum = kOptional + 64;
static const size_t kEntry32 = kOptional + 96 + 4 * 8;
static const size_t kEntry64 = kOptional + 112 + 4 * 8;

static void Put32(std::vector<uint8_t> *b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        (*b)[at + k] = (uint8_t)(v >> (8 * k));
}

// A program image with a PE32 (or PE32+) header and some code bytes, the
// CheckSum and security entry zero as supack writes them.
static std::vector<uint8_t> Image(bool pe64 = false, size_t size = 1536)
{
    std::vector<uint8_t> b(size, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(&b, 0x3C, (uint32_t)kPe);
    memcpy(b.data() + kPe, "PE\0\0", 4);
    b[kPe + 4 + 16] = pe64 ? 240 : 224;               // SizeOfOptionalHeader
    b[kOptional] = 0x0B;
    b[kOptional + 1] = pe64 ? 0x02 : 0x01;
    b[kOptional + (pe64 ? 108 : 92)] = 16;            // NumberOfRvaAndSizes
    for (size_t i = 0x200; i < size; i++)
        b[i] = (uint8_t)(i * 13 + 5);
    return b;
}

// image, a marker, payload bytes, zero padding and the sum: a package.
static std::vector<uint8_t> Package(std::vector<uint8_t> image, size_t payload)
{
    AssembleSegmentMarker();
    image.insert(image.end(), SegmentMarker, SegmentMarker + SEGMENT_MARKER_LENGTH);
    for (size_t i = 0; i < payload; i++)
        image.push_back((uint8_t)(i * 31 + 7));
    while (image.size() % 4)
        image.push_back(0);
    uint32_t sum = AddToPackageSum(0, image.data(), image.size());
    for (int k = 0; k < 4; k++)
        image.push_back((uint8_t)(sum >> (8 * k)));
    return image;
}

// What osslsigncode does: a new CheckSum, zero padding to a multiple of 8,
// the table appended and named by the security entry.
static std::vector<uint8_t> Signed(std::vector<uint8_t> p, size_t entry = kEntry32, size_t table = 1200)
{
    Put32(&p, kCheckSum, 0x0002b9f1);
    while (p.size() % 8)
        p.push_back(0);
    Put32(&p, entry, (uint32_t)p.size());
    Put32(&p, entry + 4, (uint32_t)table);
    for (size_t i = 0; i < table; i++)
        p.push_back((uint8_t)(i * 17 + 3));
    return p;
}

static int Verify(const std::vector<uint8_t> &bytes)
{
    MemoryFile file(bytes);
    return CheckPackageSum(&file, VerifySum);
}

TEST(PackageSignature, SignedPackageVerifiesAsBuilt) {
    struct Case { const char *name; bool pe64; size_t payload; };
    const Case cases[] = {
        { "PE32, length a multiple of 8: no padding", false, 7 },     // 1536 + 13 + 7 = 1556, + 4 = 1560
        { "PE32, 4 zero bytes of padding", false, 11 },               // 1560 + 4 -> 1564 -> padded to 1568
        { "PE32+", true, 7 },
        { "a large payload, summed in blocks", false, 120001 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> built = Package(Image(c.pe64), c.payload);
        ASSERT_EQ(1, Verify(built));
        std::vector<uint8_t> sig = Signed(built, c.pe64 ? kEntry64 : kEntry32);
        MemoryFile file(sig);
        PackageSignature found;
        ASSERT_EQ(1, ReadPackageSignature(&file, (long)sig.size(), &found));
        EXPECT_EQ((long)(sig.size() - 1200), found.tableAt);
        EXPECT_EQ(1200, found.tableBytes);
        EXPECT_EQ((long)kCheckSum, found.checkSumAt);
        EXPECT_EQ(1, Verify(sig));
    }
}

TEST(PackageSignature, EveryOtherChangedByteIsRefused) {
    for (size_t payload : { (size_t)7, (size_t)11 }) {
        std::vector<uint8_t> sig = Signed(Package(Image(), payload));
        long table = (long)sig.size() - 1200;
        for (long at = 0; at < table; at++) {
            std::vector<uint8_t> changed = sig;
            changed[(size_t)at] ^= 0x40;
            bool signerField = (at >= (long)kCheckSum && at < (long)kCheckSum + 4);
            SCOPED_TRACE(at);
            EXPECT_EQ(signerField ? 1 : 0, Verify(changed));   // the entry too: the table is lost then
        }
        std::vector<uint8_t> inTable = sig;
        inTable[(size_t)table + 100] ^= 0x40;   // the signer's own bytes: checked by the signature, not the sum
        EXPECT_EQ(1, Verify(inTable));
    }
}

TEST(PackageSignature, TableThatDoesNotEndTheFileIsNoSignature) {
    std::vector<uint8_t> sig = Signed(Package(Image(), 7));
    struct Case { const char *name; std::vector<uint8_t> bytes; };
    std::vector<uint8_t> longer = sig;
    longer.push_back(0);   // something behind the table
    std::vector<uint8_t> shorter(sig.begin(), sig.end() - 1);
    std::vector<uint8_t> tiny = sig;
    Put32(&tiny, kEntry32 + 4, 4);   // a table too short for a certificate header
    tiny.resize(tiny.size() - 1200 + 4);
    for (const std::vector<uint8_t> &bytes : { longer, shorter, tiny }) {
        MemoryFile file(bytes);
        PackageSignature found;
        EXPECT_EQ(0, ReadPackageSignature(&file, (long)bytes.size(), &found));
        EXPECT_EQ(-1, found.tableAt);
        EXPECT_EQ(0, Verify(bytes));   // read as unsigned: every byte summed
    }
}

TEST(PackageSignature, UnsignedPackageIsSummedOverEveryByte) {
    // A built image may carry a CheckSum (an older build): unsigned, it counts as it stands.
    std::vector<uint8_t> image = Image();
    Put32(&image, kCheckSum, 0x1234);
    std::vector<uint8_t> built = Package(image, 9);
    EXPECT_EQ(1, Verify(built));
    built[kCheckSum] ^= 1;
    EXPECT_EQ(0, Verify(built));
    EXPECT_EQ(0, Verify(Signed(Package(image, 9))));   // signed, its CheckSum was not as supack writes it
}

TEST(PackageSignature, LimitedSeamEndsTheSegmentsAtTheTable) {
    AssembleSegmentMarker();
    std::vector<uint8_t> sig = Signed(Package(Image(), 40));
    long table = (long)sig.size() - 1200;
    memcpy(sig.data() + table + 500, SegmentMarker, SEGMENT_MARKER_LENGTH);   // a marker in the signer's bytes
    MemoryFile file(sig);
    LimitedSeam limited;
    LimitSeam(&limited, &file, table);
    long first = FindSegmentMarker(&limited.seam, 0);
    EXPECT_EQ(1536, first);
    EXPECT_EQ(-1, FindSegmentMarker(&limited.seam, first + SEGMENT_MARKER_LENGTH));
    EXPECT_EQ(table + 500, FindSegmentMarker(&file, first + SEGMENT_MARKER_LENGTH));
    EXPECT_EQ(table, limited.seam.Seek(limited.seam.ctx, 0, SEAM_END));
    uint8_t byte;
    EXPECT_EQ(0, limited.seam.Read(limited.seam.ctx, &byte, 1));
}

TEST(ClearSignatureFields, TakesOutWhatTheSignerWrote) {
    std::vector<uint8_t> built = Image();
    std::vector<uint8_t> sig = Signed(built);
    sig.resize(built.size());   // the program image part of a signed package
    std::vector<uint8_t> cleared = sig;
    EXPECT_EQ(1, ClearSignatureFields(cleared.data(), cleared.size(), ClearIfSigned));
    EXPECT_EQ(built, cleared);
    EXPECT_EQ(0, ClearSignatureFields(cleared.data(), cleared.size(), ClearIfSigned));

    std::vector<uint8_t> withSum = Image();
    Put32(&withSum, kCheckSum, 0x2e0c1);   // as the linker writes it
    std::vector<uint8_t> kept = withSum;
    EXPECT_EQ(0, ClearSignatureFields(kept.data(), kept.size(), ClearIfSigned));
    EXPECT_EQ(withSum, kept);
    EXPECT_EQ(1, ClearSignatureFields(kept.data(), kept.size(), ClearAlways));
    EXPECT_EQ(built, kept);

    std::vector<uint8_t> notPe(300, 'x');
    EXPECT_EQ(0, ClearSignatureFields(notPe.data(), notPe.size(), ClearAlways));
    EXPECT_EQ(std::vector<uint8_t>(300, 'x'), notPe);
}

TEST(FindSignatureFields, RefusesHeadersItCannotTrust) {
    struct Case { const char *name; size_t at; uint32_t value; int bytes; };
    const Case cases[] = {
        { "no MZ",                          0,               'X',        1 },
        { "e_lfanew past the head",         0x3C,            0xFFFFFFF0, 4 },
        { "e_lfanew at the head's end",     0x3C,            1530,       4 },
        { "no PE signature",                kPe,             'X',        1 },
        { "unknown optional header magic",  kOptional,       0x0107,     2 },
        { "optional header too short",      kPe + 20,        100,        2 },
        { "four data directories",          kOptional + 92,  4,          4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> head = Image();
        for (int k = 0; k < c.bytes; k++)
            head[c.at + k] = (uint8_t)(c.value >> (8 * k));
        long checkSumAt = 0, entryAt = 0;
        EXPECT_EQ(0, FindSignatureFields(head.data(), head.size(), &checkSumAt, &entryAt));
        EXPECT_EQ(-1, checkSumAt);
        EXPECT_EQ(-1, entryAt);
    }
    std::vector<uint8_t> head = Image();
    long checkSumAt, entryAt;
    EXPECT_EQ(0, FindSignatureFields(head.data(), kEntry32 + 7, &checkSumAt, &entryAt));   // entry cut by the head
    EXPECT_EQ(1, FindSignatureFields(head.data(), kEntry32 + 8, &checkSumAt, &entryAt));
}

TEST(PackageSignature, ReadErrorIsNoVerdict) {
    std::vector<uint8_t> sig = Signed(Package(Image(), 7));
    MemoryFile file(sig);
    file.failReads = true;
    PackageSignature found;
    EXPECT_EQ(-1, ReadPackageSignature(&file, (long)sig.size(), &found));
    EXPECT_EQ(0, CheckPackageSum(&file, VerifySum));
}

// Random changes to a signed package's header and its end: every reader
// stays inside the bytes it was given (ASan) and a package is never taken
// as signed unless its table ends the file.
TEST(PackageSignatureMutated, ArbitraryHeadersStayInBounds) {
    std::mt19937 random(16);
    const std::vector<uint8_t> sig = Signed(Package(Image(), 11));
    for (int round = 0; round < 20000; round++) {
        std::vector<uint8_t> bytes = sig;
        int changes = 1 + (int)(random() % 6);
        for (int k = 0; k < changes; k++) {
            size_t at = random() % 4 ? kPe - 8 + random() % 200 : random() % bytes.size();
            bytes[at] = (uint8_t)random();
        }
        if (random() % 4 == 0)
            bytes.resize(random() % bytes.size());
        MemoryFile file(bytes);
        PackageSignature found;
        int r = ReadPackageSignature(&file, (long)bytes.size(), &found);
        if (r == 1) {
            ASSERT_GE(found.tableAt, 8);
            ASSERT_EQ((long)bytes.size(), found.tableAt + found.tableBytes);
        }
        CheckPackageSum(&file, VerifySum);
        std::vector<uint8_t> head(bytes.begin(), bytes.begin() + (long)std::min(bytes.size(), (size_t)PE_HEAD_SIZE));
        ClearSignatureFields(head.data(), head.size(), round % 2 ? ClearAlways : ClearIfSigned);
    }
}
