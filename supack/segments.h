/*
 * segments.h -- one payload segment in memory: compress it so that the
 * segment marker never appears inside, expand it to its end, and the stdio
 * FileSeam the tool reads packages through.
 */
#ifndef SUPACK_SEGMENTS_H
#define SUPACK_SEGMENTS_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "package/file_seam.h"

#define SEGMENT_DICT_BYTES 4096     /* packages are built with the largest dictionary */
#define SEGMENT_VARIANTS   32       /* parses tried before a marker inside is refused */
#define SHORTEST_STREAM    4        /* explode rejects a first read of this many bytes or fewer */

/* Offset of the first segment marker in bytes, or -1. */
long FindMarkerInBytes(const uint8_t *bytes, size_t len);

/*
 * Implode in (binary, or ASCII when that is smaller; 4,096-byte dictionary)
 * into out.  When the stream holds the marker, other parses (variants 1 to
 * SEGMENT_VARIANTS - 1) are tried until one does not.  Returns 1 with the
 * variant used, 0 when every variant holds the marker, -1 when the encoder
 * failed.
 */
int CompressSegment(const std::vector<uint8_t> &in, std::vector<uint8_t> *out, unsigned *variant);

/* The same with another encoder of ImplodeOptimal's contract (tests pass
 * one whose streams hold the marker). */
typedef int (*ImplodeFn)(const uint8_t *in, size_t len, int mode, unsigned dictBytes, unsigned variant,
                         std::vector<uint8_t> *out);
int CompressSegmentWith(ImplodeFn encode, const std::vector<uint8_t> &in, std::vector<uint8_t> *out,
                        unsigned *variant);

/* Takes one block of expanded bytes; returns 1, or 0 when it cannot (a
 * write failed, the bytes differ from what they are compared with): no
 * further block is then delivered. */
typedef int (*ExpandedBlockFn)(void *ctx, const uint8_t *bytes, size_t len);

/* What expanding one segment gave. */
struct SegmentExpansion {
    int result = -1;          /* explode's result (0: ran to its end code), -1 past the limit */
    uint64_t expanded = 0;    /* bytes delivered, at most the limit */
    uint64_t hash = 0;        /* HashBytes of those bytes */
    int readFailed = 0;       /* the package could not be read: the stream looked cut */
    int takeFailed = 0;       /* take refused a block */
};

/*
 * Explode the stream of length bytes at offset in file, reading and
 * delivering it block by block, so memory stays bounded whatever it
 * expands to.  Each block goes to take (when not NULL); a block that
 * would pass limit bytes is dropped with every later one and the result
 * is -1.  Returns 1 when the stream ran to its end code within the limit
 * and take took every block, else 0; *out says what happened.
 */
int ExpandSegmentAt(FILE *file, long offset, long length, uint64_t limit, ExpandedBlockFn take, void *ctx,
                    SegmentExpansion *out);

/* ExpandedBlockFns over an open FILE * as ctx: write the block to it, or
 * compare the block with its next bytes (0 when they differ or the file
 * ends first). */
int WriteFileBytes(void *ctx, const uint8_t *bytes, size_t len);
int MatchFileBytes(void *ctx, const uint8_t *bytes, size_t len);

/* FNV-1a, 64 bits, over len more bytes; start with HASH_START.  Tells
 * files apart quickly; equal hashes are not taken as equal bytes. */
#define HASH_START 0xcbf29ce484222325ull
uint64_t HashBytes(uint64_t hash, const uint8_t *bytes, size_t len);

/* What explode's result means, for messages. */
const char *ExplodeResultText(int result);

/* A FileSeam over a stdio file (the tool's packages): read only, or read
 * and write (update) for sealing a package with its sum. */
struct StdioSeam {
    FileSeam seam;
    FILE *file;
};
/* Returns 1, or 0 with errno set when the file cannot be opened. */
int OpenStdioSeam(StdioSeam *s, const char *path, int update = 0);
/* Returns 1, or 0 when closing failed (written data may be lost). */
int CloseStdioSeam(StdioSeam *s);

/* Read a whole file; 1, or 0 with errno left by the failing call. */
int ReadWholeFile(const std::string &path, std::vector<uint8_t> *bytes);

#endif
