/*
 * container.cpp -- find the segment markers and check the package sum.
 *
 * Works on bytes only, through a FileSeam: the Win32 layer passes one over
 * the LZ file interface (marker search) or a file handle (the sum), the
 * packaging tool and the tests one over POSIX files or memory.  The package
 * is never read whole: the marker search reads blocks of 10,013 bytes and
 * the sum blocks of 50,000.
 *
 * A package signed after it was built (package_signature.h) is summed as it
 * was built: up to its certificate table, the signer's two header fields
 * counted as zero.  Any other package is summed over every byte.
 */
#include "package/container.h"

#include "package/package_signature.h"

#include <string.h>

char SegmentMarker[SEGMENT_MARKER_LENGTH + 1];

/* The three characters the marker is made of; the reads through a volatile
 * pointer keep the compiler from folding the marker into one stored
 * constant. */
static const char MarkerParts[4] = { '<', 'i', '>', 0 };

void AssembleSegmentMarker(void)
{
    const volatile char *parts = MarkerParts;
    size_t at = 0;
    SegmentMarker[at++] = parts[0];
    while (at < SEGMENT_MARKER_LENGTH - 1)
        SegmentMarker[at++] = parts[1];
    SegmentMarker[at++] = parts[2];
    SegmentMarker[at] = 0;
}

/* Read until want bytes are in buf or the file ends; -1 on an error. */
static long ReadFully(FileSeam *file, uint8_t *buf, long want)
{
    long done = 0;
    while (done < want) {
        long got = file->Read(file->ctx, buf + done, want - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

/*
 * Blocks overlap by 12 bytes, one less than the marker: a marker that
 * straddles the end of one block lies whole in the next, so the first marker
 * at or after start is always the one found.
 *
 * Within a block the search looks at the byte under the marker's last
 * character first: a marker starts at i only if block[i + 12] is ">", and
 * a byte that is none of the marker's characters cannot lie under any of
 * them, so no marker starts at i to i + 12 and the search moves 13 bytes
 * on.  An "i" or a "<" there moves it on only as far as that character's
 * last place in the marker allows (1 and 12).  Compressed data rarely holds
 * those three bytes, so the search looks at about one byte in 13.
 */
long FindSegmentMarker(FileSeam *file, long start)
{
    static uint8_t block[MARKER_BLOCK_SIZE];
    if (SegmentMarker[0] == 0)
        AssembleSegmentMarker();
    long position = file->Seek(file->ctx, start, SEAM_SET);
    if (position < 0)
        return -1;
    for (;;) {
        long n = ReadFully(file, block, MARKER_BLOCK_SIZE);
        if (n < SEGMENT_MARKER_LENGTH)
            return -1;
        for (long i = 0; i <= n - SEGMENT_MARKER_LENGTH;) {
            uint8_t last = block[i + SEGMENT_MARKER_LENGTH - 1];
            if (last == '>' && memcmp(block + i, SegmentMarker, SEGMENT_MARKER_LENGTH) == 0)
                return position + i;
            i += last == 'i' ? 1 : last == '<' ? SEGMENT_MARKER_LENGTH - 1 : SEGMENT_MARKER_LENGTH;
        }
        position += n - (SEGMENT_MARKER_LENGTH - 1);
        if (file->Seek(file->ctx, position, SEAM_SET) != position)
            return -1;
    }
}

uint32_t AddToPackageSum(uint32_t sum, const uint8_t *bytes, size_t len)
{
    size_t whole = len & ~(size_t)3;
    for (size_t i = 0; i < whole; i += 4)
        sum += (uint32_t)bytes[i] | (uint32_t)bytes[i + 1] << 8 |
               (uint32_t)bytes[i + 2] << 16 | (uint32_t)bytes[i + 3] << 24;
    uint32_t last = 0;
    for (size_t i = whole; i < len; i++)
        last |= (uint32_t)bytes[i] << (8 * (i - whole));
    return sum + last;
}

static uint32_t WordAt(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* Zero the bytes of block (len bytes read at offset at) that fall into
 * [from, from + count): a signed package's header fields count as built. */
static void ClearRange(uint8_t *block, long at, long len, long from, long count)
{
    long start = from > at ? from : at;
    long end = from + count < at + len ? from + count : at + len;
    if (from >= 0 && start < end)
        memset(block + (start - at), 0, (size_t)(end - start));
}

/* Sum the first body bytes of file, the signer's header fields of sig (if
 * any) counted as zero, draining between blocks.  Returns 1 with *sum, or 0
 * on a read error. */
static int SumBody(FileSeam *file, long body, const PackageSignature *sig, uint32_t *sum)
{
    static uint8_t block[SUM_BLOCK_SIZE];
    long at = 0;
    *sum = 0;
    if (file->Seek(file->ctx, 0, SEAM_SET) != 0)
        return 0;
    while (at < body) {
        long want = body - at < SUM_BLOCK_SIZE ? body - at : SUM_BLOCK_SIZE;
        if (ReadFully(file, block, want) != want)
            return 0;
        if (sig != NULL) {
            ClearRange(block, at, want, sig->checkSumAt, 4);
            ClearRange(block, at, want, sig->entryAt, 8);
        }
        *sum = AddToPackageSum(*sum, block, (size_t)want);
        at += want;
        if (file->BetweenBlocks)
            file->BetweenBlocks(file->ctx);
    }
    return 1;
}

/* The word at offset at of file; 1, or 0 when it cannot be read whole. */
static int ReadWordAt(FileSeam *file, long at, uint32_t *word)
{
    uint8_t bytes[4];
    if (file->Seek(file->ctx, at, SEAM_SET) != at || ReadFully(file, bytes, 4) != 4)
        return 0;
    *word = WordAt(bytes);
    return 1;
}

/*
 * A signed package's sum: the package as built ends at the certificate
 * table, or 4 bytes before it when the signer padded a length that was not
 * a multiple of 8.  One pass sums all but the last 8 bytes in front of the
 * table; the two words there are the sum and the table's edge, or the sum
 * and 4 zero bytes of padding.
 */
static int CheckSignedSum(FileSeam *file, const PackageSignature *sig)
{
    uint32_t sum, before, last;
    long end = sig->tableAt;
    if (end % 4 != 0) {
        /* Not the layout of a package: summed up to the table as it stands. */
        return SumBody(file, end - 4, sig, &sum) && ReadWordAt(file, end - 4, &last) && last == sum;
    }
    if (!SumBody(file, end - 8, sig, &sum) || !ReadWordAt(file, end - 8, &before) ||
        !ReadWordAt(file, end - 4, &last))
        return 0;
    return sum + before == last || (last == 0 && sum == before);
}

int CheckPackageSum(FileSeam *file, int mode)
{
    long length = file->Seek(file->ctx, 0, SEAM_END);
    if (length < 4 || file->Seek(file->ctx, 0, SEAM_SET) != 0)
        return 0;
    uint32_t sum, stored;
    if (mode == VerifySum) {
        PackageSignature sig;
        int signedPackage = ReadPackageSignature(file, length, &sig);
        if (signedPackage < 0)
            return 0;
        if (signedPackage)
            return CheckSignedSum(file, &sig);
        return SumBody(file, length - 4, NULL, &sum) && ReadWordAt(file, length - 4, &stored) && stored == sum;
    }
    if (file->Write == NULL || !SumBody(file, length - 4, NULL, &sum) ||
        file->Seek(file->ctx, length - 4, SEAM_SET) != length - 4)
        return 0;
    uint8_t bytes[4];
    bytes[0] = (uint8_t)sum;
    bytes[1] = (uint8_t)(sum >> 8);
    bytes[2] = (uint8_t)(sum >> 16);
    bytes[3] = (uint8_t)(sum >> 24);
    return file->Write(file->ctx, bytes, 4) == 4;
}
