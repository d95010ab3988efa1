/*
 * file_seam_posix.h -- a FileSeam over a POSIX file, for the packaging tool
 * and the native tests.
 */
#ifndef FILE_SEAM_POSIX_H
#define FILE_SEAM_POSIX_H

#include "package/file_seam.h"

#define POSIX_SEAM_READ      0  /* existing file, read only */
#define POSIX_SEAM_UPDATE    1  /* existing file, read and write */
#define POSIX_SEAM_CREATE    2  /* new or truncated file, read and write */

/* Open path into seam.  Returns 1, or 0 with errno set and seam cleared. */
int OpenPosixSeam(FileSeam *seam, const char *path, int mode);

/* Close the file behind seam.  Returns 1, or 0 when the close failed (for a
 * written file that means the data may not have reached the disk). */
int ClosePosixSeam(FileSeam *seam);

#endif
