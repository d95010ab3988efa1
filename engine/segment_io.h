/*
 * segment_io.h -- the extraction's block buffers: a file segment read from
 * the package in large blocks, the expanded output collected into large
 * blocks before it is written.
 *
 * explode asks for 2,048 bytes at a time and hands out 4,096; every read or
 * write of the system costs far more than moving those bytes, so both sides
 * go through a buffer of SEGMENT_BLOCK_SIZE bytes here.  The counts handed
 * to explode stay exact: a caller that counts what ReadSegment returns
 * counts the bytes explode has taken, not the bytes read ahead.  A
 * segment is read through a SegmentReader of the caller's, so that several
 * threads can each read their own; the output side is one, static, and
 * reused for every file (only the sequence's thread writes files).
 */
#ifndef SEGMENT_IO_H
#define SEGMENT_IO_H

#include "package/file_seam.h"

#define SEGMENT_BLOCK_SIZE 65536   /* bytes per read of the package and per write of a file */

/* One segment being read: what is left in the file, and the block read
 * ahead of explode. */
struct SegmentReader {
    FileSeam *file;
    uint32_t unread;    /* segment bytes still in the file */
    uint32_t held;      /* bytes in block */
    uint32_t taken;     /* of those, already handed out */
    int failed;         /* a read failed, or the file ended early */
    uint8_t block[SEGMENT_BLOCK_SIZE];
};

/* Start reading a segment of length bytes at package's current position
 * through reader.  The package seam must stay valid until the segment is
 * done. */
void StartSegmentRead(SegmentReader *reader, FileSeam *package, uint32_t length);

/*
 * Place up to want bytes of reader's segment into buf.  Returns the count
 * placed; 0 when the whole segment has been handed out; -1 when a read of
 * the package failed or the file ended before the segment did (every later
 * call returns -1 too).  The bytes of a block read before a failure are
 * still handed out first.
 */
long ReadSegment(SegmentReader *reader, uint8_t *buf, long want);

/* Start collecting output for the file behind output. */
void StartOutputWrite(FileSeam *output);

/* Add len bytes to the output; a full block is written at once.  After a
 * failed write the rest is dropped: FinishOutputWrite reports it. */
void WriteOutput(const uint8_t *buf, long len);

/* Write what is still collected.  Returns 1 when every byte given to
 * WriteOutput reached the file, 0 when a write failed or fell short. */
int FinishOutputWrite(void);

#endif
