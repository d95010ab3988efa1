/*
 * segment_io.cpp -- the extraction's block buffers (segment_io.h).
 *
 * Works on FileSeams only; the extraction passes seams over the package's
 * and the output's file handles.  Nothing is allocated: a reader's block
 * is the caller's, the output's block is static.
 */
#include "engine/segment_io.h"

#include <string.h>

/* The output being collected. */
static struct {
    FileSeam *file;
    uint32_t held;      /* bytes in block, not yet written */
    int failed;         /* a write failed or fell short */
    uint8_t block[SEGMENT_BLOCK_SIZE];
} Out;

void StartSegmentRead(SegmentReader *in, FileSeam *package, uint32_t length)
{
    in->file = package;
    in->unread = length;
    in->held = 0;
    in->taken = 0;
    in->failed = 0;
}

/* Read the next block of the segment, as much of it as one read gives.
 * Returns 1 with bytes in the block, 0 when the read failed or the file
 * ended before the segment. */
static int FillBlock(SegmentReader *in)
{
    long want = in->unread < SEGMENT_BLOCK_SIZE ? (long)in->unread : SEGMENT_BLOCK_SIZE;
    long got = in->file->Read(in->file->ctx, in->block, want);
    if (got <= 0 || got > want) {
        in->failed = 1;
        return 0;
    }
    in->held = (uint32_t)got;
    in->taken = 0;
    in->unread -= (uint32_t)got;
    return 1;
}

long ReadSegment(SegmentReader *in, uint8_t *buf, long want)
{
    if (want <= 0)
        return 0;
    if (in->taken == in->held) {
        if (in->failed)
            return -1;
        if (in->unread == 0)
            return 0;
        if (!FillBlock(in))
            return -1;
    }
    uint32_t ready = in->held - in->taken;
    uint32_t n = (uint32_t)want < ready ? (uint32_t)want : ready;
    memcpy(buf, in->block + in->taken, n);
    in->taken += n;
    return (long)n;
}

void StartOutputWrite(FileSeam *output)
{
    Out.file = output;
    Out.held = 0;
    Out.failed = 0;
}

/* Write the collected bytes.  Returns 1, or 0 (and remembers it) when the
 * write failed or fell short. */
static int FlushBlock(void)
{
    if (Out.held == 0)
        return 1;
    if (Out.file->Write == NULL || Out.file->Write(Out.file->ctx, Out.block, (long)Out.held) != (long)Out.held) {
        Out.failed = 1;
        return 0;
    }
    Out.held = 0;
    return 1;
}

void WriteOutput(const uint8_t *buf, long len)
{
    /* Whole blocks of a large piece go from the caller's memory at once,
     * in the same blocks as the collected ones, without a copy. */
    while (Out.held == 0 && len >= SEGMENT_BLOCK_SIZE && !Out.failed) {
        if (Out.file->Write == NULL || Out.file->Write(Out.file->ctx, buf, SEGMENT_BLOCK_SIZE) != SEGMENT_BLOCK_SIZE)
            Out.failed = 1;
        buf += SEGMENT_BLOCK_SIZE;
        len -= SEGMENT_BLOCK_SIZE;
    }
    while (len > 0 && !Out.failed) {
        uint32_t room = SEGMENT_BLOCK_SIZE - Out.held;
        uint32_t n = (uint32_t)len < room ? (uint32_t)len : room;
        memcpy(Out.block + Out.held, buf, n);
        Out.held += n;
        buf += n;
        len -= (long)n;
        if (Out.held == SEGMENT_BLOCK_SIZE)
            FlushBlock();
    }
}

int FinishOutputWrite(void)
{
    if (!Out.failed)
        FlushBlock();
    return !Out.failed;
}
