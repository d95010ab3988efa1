/*
 * file_seam.h -- how the portable core reads and writes a file.
 *
 * The marker search, the package sum and the stream adapters work on a
 * FileSeam, never on a system handle.  The Win32 layer fills one over the LZ
 * file interface or a file HANDLE (file_seam_w32.cpp); the packaging tool
 * and the native tests fill one over POSIX files (file_seam_posix.cpp) or
 * over memory.  The seam is only these four entries.
 */
#ifndef FILE_SEAM_H
#define FILE_SEAM_H

#include "package/core_types.h"

#define SEAM_SET 0   /* offset from the start of the file */
#define SEAM_CUR 1   /* offset from the current position */
#define SEAM_END 2   /* offset from the end of the file */

struct FileSeam {
    void *ctx;
    /* Read up to want bytes at the current position.  Returns the count read
     * (fewer only at the end of the file), 0 at the end, -1 on an error. */
    long (*Read)(void *ctx, void *buf, long want);
    /* Move the position; returns the new position from the start, or -1. */
    long (*Seek)(void *ctx, long offset, int origin);
    /* Write len bytes at the current position; returns len, or -1 on an
     * error.  NULL for a seam opened only for reading. */
    long (*Write)(void *ctx, const void *buf, long len);
    /* Called by the package sum after each block; NULL for none.  The Win32
     * side drains the thread's message queue here. */
    void (*BetweenBlocks)(void *ctx);
};

#endif
