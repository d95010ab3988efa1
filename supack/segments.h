/*
 * segments.h -- one payload segment in memory: compress it so that the
 * segment marker never appears inside, expand it to its end, and the stdio
 * FileSeam the tool reads packages through.
 */
#ifndef SUPACK_SEGMENTS_H
#define SUPACK_SEGMENTS_H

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

/*
 * Explode a whole stream held in memory.  The output goes to out (when not
 * NULL) and is counted in *expanded; more than limit bytes stops with -1.
 * Returns explode's result (0 when the stream ran to its end code), or -1.
 */
int ExpandSegment(const uint8_t *stream, size_t len, std::vector<uint8_t> *out, size_t limit,
                  size_t *expanded);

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
