/*
 * streams.h -- the two stream adapters: expand a stream from a file into
 * memory, compress memory into a file.
 *
 * Both adapters share one set of global state, so only one adapter call may
 * run at a time.  Each call takes the codec's work area for its own length
 * through AllocWorkArea / FreeWorkArea: calloc and free natively, the
 * system's global memory on Windows once start-up has called
 * UseGlobalAllocWorkAreas() (streams_w32.h).  Neither adapter opens,
 * positions or closes the file.
 */
#ifndef STREAMS_H
#define STREAMS_H

#include "package/file_seam.h"

/* Adapter state, overwritten by every adapter call. */
extern int StreamError;                 /* 0 none; 1 a read or write failed or the limit was passed; 2 the codec failed */
extern long StreamByteCount;            /* bytes delivered: into memory (explode) or into the file (implode) */
extern FileSeam *StreamFile;            /* the source (explode) or destination (implode) file */
extern long StreamBytesLeft;            /* stream bytes still to read (explode) or source bytes still to read (implode) */
extern const uint8_t *StreamSource;     /* implode: the next source byte */
extern uint8_t *StreamDestination;      /* explode: where the next block goes */
extern long StreamLimit;                /* explode: the most bytes the destination takes */

/* Where the work areas come from: a zero-filled block of the size, or NULL;
 * and its release.  Defined in work_areas.cpp (calloc and free) or, in
 * setup.exe, which links no C runtime, in work_areas_w32.cpp. */
extern void *(*AllocWorkArea)(size_t size);
extern void (*FreeWorkArea)(void *area);

/* Expand the stream of streamLength bytes at file's current position into
 * dest.  Returns the bytes written to dest, or -1 when there is no memory
 * for the work area (nothing read or written), a read fails or the file ends
 * before streamLength bytes, the output would pass limit (the blocks before
 * the one that did not fit are kept; output of exactly limit is accepted),
 * or the stream is bad or cut short.  After a read error or a bad or cut
 * stream dest holds everything expanded before the fault, as far as the
 * limit allows.  Never reads past streamLength bytes.  dest is not
 * terminated; StreamByteCount tells how much it holds in every case. */
long ExplodeFileToMemory(uint8_t *dest, long limit, FileSeam *file, long streamLength);

/* Compress source[0..sourceLength) into file at its current position, binary
 * mode, 4,096-byte dictionary.  Returns the compressed bytes written, or -1
 * when there is no memory for the work area (nothing written) or a write
 * failed (compression still runs to its end, writing nothing more after the
 * failed block). */
long ImplodeMemoryToFile(FileSeam *file, const uint8_t *source, long sourceLength);

#endif
