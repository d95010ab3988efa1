/*
 * container.h -- the setup package's segment marker and closing sum.
 *
 * A package is the program image, then segments separated by the 13-byte
 * SegmentMarker, zero padding to a multiple of 4 and the PackageSum: the
 * 32-bit little-endian sum of every word in front of it.
 */
#ifndef CONTAINER_H
#define CONTAINER_H

#include "package/file_seam.h"

#define MARKER_BLOCK_SIZE 10013   /* bytes per read of the marker search */
#define SUM_BLOCK_SIZE    50000   /* bytes per read of the package sum */

#define VerifySum 0
#define StoreSum  1

/* The 13 marker characters and a NUL, assembled by AssembleSegmentMarker. */
extern char SegmentMarker[SEGMENT_MARKER_LENGTH + 1];

/* Build the SegmentMarker in memory from its parts.  The 13 bytes are never
 * stored whole in a program: a stored copy would be found as the first
 * marker of the program's own package. */
void AssembleSegmentMarker(void);

/* Offset of the first SegmentMarker that begins at or after start, or -1
 * when there is none or the file cannot be read there. */
long FindSegmentMarker(FileSeam *file, long start);

/* Add len bytes to sum as consecutive little-endian 32-bit words, a partial
 * last word counted with zeros for its missing bytes.  Summing A then B
 * equals summing AB whenever A's length is a multiple of 4. */
uint32_t AddToPackageSum(uint32_t sum, const uint8_t *bytes, size_t len);

/* VerifySum: 1 when the sum of all but the last 4 bytes equals those 4 bytes
 * read as a little-endian word, else 0 (also on a read error or a file
 * shorter than 4 bytes).  A signed package (package_signature.h) is summed
 * as it was built: up to its certificate table, less the signer's padding,
 * with the signer's header fields counted as zero.  StoreSum: writes that sum over the last 4 bytes;
 * 1 when the write succeeded.  The file position is left wherever the work
 * ended. */
int CheckPackageSum(FileSeam *file, int mode);

#endif
