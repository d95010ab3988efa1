/*
 * container.cpp -- find the segment markers and check the package sum.
 *
 * Works on bytes only, through a FileSeam: the Win32 layer passes one over
 * the LZ file interface (marker search) or a file handle (the sum), the
 * packaging tool and the tests one over POSIX files or memory.  The package
 * is never read whole: the marker search reads blocks of 10,013 bytes and
 * the sum blocks of 50,000.
 */
#include "package/container.h"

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
        for (long i = 0; i <= n - SEGMENT_MARKER_LENGTH; i++) {
            if (block[i] == '<' && memcmp(block + i, SegmentMarker, SEGMENT_MARKER_LENGTH) == 0)
                return position + i;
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

int CheckPackageSum(FileSeam *file, int mode)
{
    static uint8_t block[SUM_BLOCK_SIZE];
    long length = file->Seek(file->ctx, 0, SEAM_END);
    if (length < 4 || file->Seek(file->ctx, 0, SEAM_SET) != 0)
        return 0;
    long body = length - 4;
    uint32_t sum = 0;
    while (body > 0) {
        long want = body < SUM_BLOCK_SIZE ? body : SUM_BLOCK_SIZE;
        if (ReadFully(file, block, want) != want)
            return 0;
        sum = AddToPackageSum(sum, block, (size_t)want);
        body -= want;
        if (file->BetweenBlocks)
            file->BetweenBlocks(file->ctx);
    }
    uint8_t stored[4];
    if (mode == VerifySum) {
        if (ReadFully(file, stored, 4) != 4)
            return 0;
        return WordAt(stored) == sum;
    }
    if (file->Write == NULL || file->Seek(file->ctx, length - 4, SEAM_SET) != length - 4)
        return 0;
    stored[0] = (uint8_t)sum;
    stored[1] = (uint8_t)(sum >> 8);
    stored[2] = (uint8_t)(sum >> 16);
    stored[3] = (uint8_t)(sum >> 24);
    return file->Write(file->ctx, stored, 4) == 4;
}
