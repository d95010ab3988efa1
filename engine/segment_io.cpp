/*
 * segment_io.cpp -- the extraction's block buffers (segment_io.h).
 *
 * Works on FileSeams only; the extraction passes seams over the package's
 * and the output's file handles.  Nothing is allocated: each side has one
 * static block.
 */
#include "engine/segment_io.h"

#include <string.h>

/* The segment being read: what is left in the file, and the block read
 * ahead of explode. */
static struct {
    FileSeam *file;
    uint32_t unread;    /* segment bytes still in the file */
    uint32_t held;      /* bytes in block */
    uint32_t taken;     /* of those, already handed out */
    int failed;         /* a read failed, or the file ended early */
    uint8_t block[SEGMENT_BLOCK_SIZE];
} In;

/* The output being collected. */
static struct {
    FileSeam *file;
    uint32_t held;      /* bytes in block, not yet written */
    int failed;         /* a write failed or fell short */
    uint8_t block[SEGMENT_BLOCK_SIZE];
} Out;

void StartSegmentRead(FileSeam *package, uint32_t length)
{
    In.file = package;
    In.unread = length;
    In.held = 0;
    In.taken = 0;
    In.failed = 0;
}

/* Read the next block of the segment, as much of it as one read gives.
 * Returns 1 with bytes in the block, 0 when the read failed or the file
 * ended before the segment. */
static int FillBlock(void)
{
    long want = In.unread < SEGMENT_BLOCK_SIZE ? (long)In.unread : SEGMENT_BLOCK_SIZE;
    long got = In.file->Read(In.file->ctx, In.block, want);
    if (got <= 0 || got > want) {
        In.failed = 1;
        return 0;
    }
    In.held = (uint32_t)got;
    In.taken = 0;
    In.unread -= (uint32_t)got;
    return 1;
}

long ReadSegment(uint8_t *buf, long want)
{
    if (want <= 0)
        return 0;
    if (In.taken == In.held) {
        if (In.failed)
            return -1;
        if (In.unread == 0)
            return 0;
        if (!FillBlock())
            return -1;
    }
    uint32_t ready = In.held - In.taken;
    uint32_t n = (uint32_t)want < ready ? (uint32_t)want : ready;
    memcpy(buf, In.block + In.taken, n);
    In.taken += n;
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
