/*
 * file_seam_w32.cpp -- FileSeams over an LZ handle and over a file HANDLE.
 *
 * The seam's context points at the caller's handle variable, so the caller
 * keeps owning, and closing, the handle.
 */
#include "package/file_seam_w32.h"

#include <lzexpand.h>
#include <string.h>

#include "package/system_dll_w32.h"
// Adapts two Windows file interfaces to the callbacks of a FileSeam. LzSeam and HandleSeam only
// fill in the seam; the file is touched when a caller goes through its Read, Seek or Write
// pointer. Those callbacks fetch the handle through ctx on each call, so the caller's handle
// variable must outlive the seam. Failures of either interface come back as -1.
INT OpenLzFile(const char *path)
{
    OFSTRUCT of;
    // With OFS_MAXPATHNAME at 128, a path of 127 characters still fits with its NUL; one of 128
    // takes the short form.
    if (strlen(path) < OFS_MAXPATHNAME)
        return SystemDll.LZOpenFileA((LPSTR)path, &of, OF_READ);
    char shortPath[OFS_MAXPATHNAME];
    DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
    // A buffer that is too small makes the call return the size it needs, not 0, so both results
    // must be tested.
    if (n == 0 || n >= sizeof shortPath)
        return LZERROR_BADINHANDLE;   /* no short form that fits: nothing to open */
    return SystemDll.LZOpenFileA(shortPath, &of, OF_READ);
}

static long LzReadSeam(void *ctx, void *buf, long want)
{
    INT got = SystemDll.LZRead(*(INT *)ctx, (LPSTR)buf, (INT)want);
    return got < 0 ? -1 : (long)got;
}

static long LzSeekSeam(void *ctx, long offset, int origin)
{
    // The origin goes through untranslated, so the SEAM_ values must equal LZSeek's own 0, 1 and
    // 2.
    LONG at = SystemDll.LZSeek(*(INT *)ctx, offset, origin);
    return at < 0 ? -1 : (long)at;
}

void LzSeam(FileSeam *seam, INT *lzHandle)
{
    seam->ctx = lzHandle;
    seam->Read = LzReadSeam;
    seam->Seek = LzSeekSeam;
    seam->Write = NULL;
    seam->BetweenBlocks = NULL;
}

static long HandleRead(void *ctx, void *buf, long want)
{
    DWORD got = 0;
    if (!ReadFile(*(HANDLE *)ctx, buf, (DWORD)want, &got, NULL))
        return -1;
    // At the end of the file ReadFile succeeds with got at 0, so the caller sees 0 there and not
    // -1.
    return (long)got;
}

static long HandleWrite(void *ctx, const void *buf, long len)
{
    DWORD put = 0;
    // A partial write counts as a failure: 300 of 512 bytes written gives -1, not 300.
    if (!WriteFile(*(HANDLE *)ctx, buf, (DWORD)len, &put, NULL) || put != (DWORD)len)
        return -1;
    return len;
}

static long HandleSeek(void *ctx, long offset, int origin)
{
    DWORD method = origin == SEAM_SET ? FILE_BEGIN : origin == SEAM_CUR ? FILE_CURRENT : FILE_END;
    DWORD at = SetFilePointer(*(HANDLE *)ctx, offset, NULL, method);
    return at == INVALID_SET_FILE_POINTER ? -1 : (long)at;
}

void DrainMessageQueue(void)
{
    MSG msg;
    // PeekMessageA returns at once when the queue is empty, so the loop ends instead of waiting as
    // GetMessageA would.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

static void DrainBetweenBlocks(void *) { DrainMessageQueue(); }

void HandleSeam(FileSeam *seam, HANDLE *file, int drainMessages)
{
    seam->ctx = file;
    seam->Read = HandleRead;
    seam->Seek = HandleSeek;
    seam->Write = HandleWrite;
    seam->BetweenBlocks = drainMessages ? DrainBetweenBlocks : NULL;
}
