/*
 * file_seam_w32.h -- FileSeams over the Windows file interfaces.
 *
 * The marker search reads through the LZ file interface (it reads a plain
 * file unchanged); the package sum and the stream adapters read a file
 * HANDLE.  The sum's seam drains the thread's message queue between blocks,
 * so windows stay painted while a large package is summed.
 */
#ifndef FILE_SEAM_W32_H
#define FILE_SEAM_W32_H

#include <windows.h>

#include "package/file_seam.h"

/*
 * Open path for reading through the LZ file interface (LZOpenFileA,
 * OF_READ).  LZOpenFileA keeps the path in an OFSTRUCT of 128 bytes and
 * fails on anything longer, so a longer path is opened under its short
 * form (GetShortPathNameA) instead.  Returns the LZ handle (>= 0), or a
 * negative LZERROR code when the file cannot be opened under either name.
 */
INT OpenLzFile(const char *path);

/* A seam over an LZ handle from LZOpenFileA (read only); the caller closes
 * the handle with LZClose. */
void LzSeam(FileSeam *seam, INT *lzHandle);

/* A seam over a file HANDLE; drainMessages makes BetweenBlocks drain the
 * message queue.  The caller closes the handle. */
void HandleSeam(FileSeam *seam, HANDLE *file, int drainMessages);

/* Remove and dispatch every message waiting in the thread's queue. */
void DrainMessageQueue(void);

#endif
