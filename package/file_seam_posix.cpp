/*
 * file_seam_posix.cpp -- a FileSeam over a POSIX file descriptor.
 *
 * Reads and writes are retried until the whole request is done, so a short
 * read means the end of the file, as the seam promises.
 */
#include "package/file_seam_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

// Carries the descriptor as a number in the seam's ctx pointer, so nothing is allocated.
// OpenPosixSeam fills the entries, the callbacks turn ctx back into the descriptor, and
// ClosePosixSeam closes it and zeroes the seam.
static int FdOf(void *ctx) { return (int)(intptr_t)ctx; }

static long PosixRead(void *ctx, void *buf, long want)
{
    long done = 0;
    while (done < want) {
        ssize_t got = read(FdOf(ctx), (char *)buf + done, (size_t)(want - done));
        if (got < 0 && errno == EINTR)
            continue;
        // Bytes read before the error are not reported, though the file position has moved past
        // them.
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

static long PosixWrite(void *ctx, const void *buf, long len)
{
    long done = 0;
    while (done < len) {
        ssize_t put = write(FdOf(ctx), (const char *)buf + done, (size_t)(len - done));
        if (put < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: retrying without progress could loop forever.
        if (put <= 0)
            return -1;
        done += put;
    }
    return len;
}

static long PosixSeek(void *ctx, long offset, int origin)
{
    int whence = origin == SEAM_SET ? SEEK_SET : origin == SEAM_CUR ? SEEK_CUR : SEEK_END;
    off_t at = lseek(FdOf(ctx), (off_t)offset, whence);
    return at < 0 ? -1 : (long)at;
}

int OpenPosixSeam(FileSeam *seam, const char *path, int mode)
{
    // Cleared before open, so a failed open leaves Read NULL for ClosePosixSeam, and BetweenBlocks
    // stays NULL.
    memset(seam, 0, sizeof *seam);
    int flags = mode == POSIX_SEAM_READ ? O_RDONLY
              : mode == POSIX_SEAM_UPDATE ? O_RDWR
              : O_RDWR | O_CREAT | O_TRUNC;
    int fd = open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    seam->ctx = (void *)(intptr_t)fd;
    seam->Read = PosixRead;
    seam->Seek = PosixSeek;
    seam->Write = mode == POSIX_SEAM_READ ? NULL : PosixWrite;
    return 1;
}

int ClosePosixSeam(FileSeam *seam)
{
    // Read marks an open seam; ctx cannot, because descriptor 0 is valid and looks like NULL.
    if (seam->Read == NULL)
        return 1;
    int ok = close(FdOf(seam->ctx)) == 0;
    memset(seam, 0, sizeof *seam);
    return ok;
}
