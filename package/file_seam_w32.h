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

/* A seam over an LZ handle from LZOpenFileA (read only); the caller closes
 * the handle with LZClose. */
void LzSeam(FileSeam *seam, INT *lzHandle);

/* A seam over a file HANDLE; drainMessages makes BetweenBlocks drain the
 * message queue.  The caller closes the handle. */
void HandleSeam(FileSeam *seam, HANDLE *file, int drainMessages);

/* Remove and dispatch every message waiting in the thread's queue. */
void DrainMessageQueue(void);

#endif
