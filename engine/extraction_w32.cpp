/*
 * extraction_w32.cpp -- ExtractItemFile and the codec's callbacks that feed
 * it: one segment of the package, expanded straight into its file.
 *
 * The segment is read from the package in blocks of 64 KiB and explode's
 * requests of 2,048 bytes are served from the block; its output is
 * collected into blocks of 64 KiB before it is written (segment_io.h).  No
 * file is held in memory.  The read callback is where the copy page stays
 * alive: every REFRESH_INTERVAL_MS it brings the bar up to the bytes explode
 * has taken and drains the message queue, and it turns a pending cancel
 * into the question.  Doing that on every read of 2,048 bytes cost more
 * than the expansion itself: under Wine a drain costs 15 to 60 us even
 * when the queue is empty, and each new percentage repaints its text and
 * the bar at once; at the interval the page still moves smoothly and
 * answers a Cancel click within a fraction of a second.  The package is
 * opened by its PackagePath for each file, never by an item's
 * 127-character source field, which may hold a cut path.  A segment that
 * other threads have expanded already (expansion_ahead_w32.h) is written
 * from their memory instead, with the same refreshes and the same cancel
 * question while its pieces come.
 *
 * Every file written is journaled first (undo_w32.h): a file that was
 * there is renamed aside in its folder, so a roll-back or the next run
 * after a crash puts it back; a new one is removed.
 *
 * Mended where the plain procedure would go wrong:
 *  - A write that fails or falls short (a full disk) fails the extraction:
 *    a file written short must not count as installed.
 *  - A C item's installed file is tested for use with an open that does
 *    not truncate it.  It is then renamed aside and the temporary renamed
 *    into its place, rather than copied over it: a copy that failed half
 *    way would leave the installed file cut and no earlier copy to undo to.
 *  - The scheduling of a replacement at the next restart is checked
 *    (MoveFileExA needs the right to write the system's list of pending
 *    renames); when it fails the extraction fails rather than report the
 *    new version as installed.
 *  - WININIT.INI is processed before Windows 95/98 starts, where only short
 *    names are known, so both of its paths are written in their short form.
 *    Its lines are added as text, never through the profile functions,
 *    which keep one "NUL" line and drop the others: with two files in use
 *    only one would be replaced.
 *  - On NT the replacement is one pending rename over the old file, never
 *    a delete scheduled apart from it (ReplaceAtRestart).
 *  - The version functions come from the System folder's version.dll by
 *    its full path (SystemDll): an installer is often started from a
 *    download folder, and a version.dll planted there would otherwise be
 *    loaded into it.
 */
#include "engine/extraction_w32.h"

#include <commctrl.h>
#include <string.h>

#include "codec/pkware.h"
#include "engine/expansion_ahead_w32.h"
#include "engine/segment_io.h"
#include "engine/sequence.h"
#include "engine/undo_w32.h"
#include "engine/wininit_text.h"
#include "package/file_seam_w32.h"
#include "package/items.h"
#include "package/loading_w32.h"
#include "package/setup_options.h"
#include "package/system_dll_w32.h"
#include "package/text.h"
#include "resources/resource.h"
#include "startup/known_folders.h"
#include "uninstall/removal_plan.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

#define PRODUCT_WINDOW_WAIT_MS 3000   /* for a product program to close its window */
#define PRODUCT_CLOSE_PARAM    69     /* WM_CLOSE's wParam: the product's programs know it as the installer's */
#define PERCENT_TEXT_SIZE      8      /* "100%" and its NUL */
#define REFRESH_INTERVAL_MS    20     /* between two updates of the page while data flows */
#define WININIT_MAX_SIZE       65535  /* the most of WININIT.INI the 95/98 profile functions read */

/* Reader state, set before each expansion and shared with the callbacks;
 * the segment and the output themselves are in segment_io.cpp. */
static struct {
    HWND page;            /* owner of the cancel question, holder of the bar */
    int cancelled;        /* the user confirmed a cancel during this expansion */
} Reader;

static DWORD LastRefresh;   /* GetTickCount of the last update of the page */

static SegmentReader PackageReader;          /* the segment this thread expands itself */

static char ExplodeWork[EXP_BUFFER_SIZE];   /* one work area, reused for every file */

static const char *const ProductPrograms[2] = { "Lumo.exe", "LumoVD.exe" };
static const char *const ProductClasses[2] = { "ZQLUMO", "ZQLUMOVD" };

int FileExists(const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);   /* nothing to do if close fails */
    return 1;
}

int ConfirmPendingCancel(HWND page)
{
    if (ShowWizardMessage(page, "MsgQueryCancel", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return 1;
    CancelRequested = 0;
    return 0;
}

/* Advance the bar and the percentage text to the whole percentage done,
 * only when it has grown.  The bar (range 0 to 100) is set to the new
 * position in one message rather than stepped up to it: Wine repaints the
 * bar at once on every step (about 1.3 ms), 0.1 s or more per install. */
static void AdvanceBar(HWND page)
{
    uint16_t percent = ProgressPercent(BytesDone, TotalItemBytes);
    if (percent <= BarPosition)
        return;
    char text[PERCENT_TEXT_SIZE];
    wsprintfA(text, "%d%%", (int)percent);
    SetDlgItemTextA(page, IDC_PERCENT_TEXT, text);
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETPOS, percent, 0);
    BarPosition = percent;
}

/* When REFRESH_INTERVAL_MS have passed since the last time: bring the bar
 * and the percentage up to BytesDone, then drain the message queue, which
 * paints them and delivers a Cancel click.  GetTickCount moves in steps
 * of 10 ms or more, coarser on some systems, so the interval is at least
 * one step; still far below what a person notices. */
static void RefreshWhenDue(HWND page)
{
    DWORD now = GetTickCount();
    if (now - LastRefresh < REFRESH_INTERVAL_MS)   /* unsigned: right across the wrap */
        return;
    AdvanceBar(page);
    DrainMessageQueue();
    LastRefresh = GetTickCount();   /* what the dispatching took does not count */
}

/* explode's read callback: the next bytes of the segment, 0 at its end, on
 * a read error, or when a cancel was confirmed. */
static unsigned int ReadItemData(char *buf, unsigned int *size, void *)
{
    RefreshWhenDue(Reader.page);
    if (CancelRequested && ConfirmPendingCancel(Reader.page)) {
        Reader.cancelled = 1;
        return 0;
    }
    long got = ReadSegment(&PackageReader, (uint8_t *)buf, (long)*size);
    if (got <= 0)
        return 0;
    BytesDone += (uint32_t)got;   /* the bar follows at the next refresh */
    return (unsigned int)got;
}

/* explode's write callback.  It cannot stop the codec, so a failed or
 * short write is remembered and fails the extraction afterwards. */
static void WriteItemData(char *buf, unsigned int *size, void *)
{
    WriteOutput((const uint8_t *)buf, (long)*size);
}

/* Ask a running product program to close before its file is replaced.
 * Returns 0 when its window is still there after the wait. */
static int CloseProductWindows(const char *destination)
{
    for (int i = 0; i < 2; i++) {
        char program[INSTALL_PATH_SIZE];
        if (!CopyText(program, sizeof program, SystemFolder) ||
            !AppendText(program, sizeof program, ProductPrograms[i]) ||
            !SameTextIgnoringCase(destination, program))
            continue;
        HWND window = FindWindowA(ProductClasses[i], NULL);
        if (window == NULL)
            continue;
        PostMessageA(window, WM_CLOSE, PRODUCT_CLOSE_PARAM, 0);
        Sleep(PRODUCT_WINDOW_WAIT_MS);
        if (FindWindowA(ProductClasses[i], NULL) != NULL)
            return 0;
    }
    return 1;
}

/* The output seam's writes, with a fault point behind every whole block:
 * a test build stops there with the file half-written. */
static FileSeam OutputFile;

static long WriteOutputBlock(void *, const void *buf, long len)
{
    long written = OutputFile.Write(OutputFile.ctx, buf, len);
    if (len == SEGMENT_BLOCK_SIZE)
        FaultPoint();   /* more of the file may follow */
    return written;
}

/* Write a segment expanded ahead (expansion_ahead_w32.h) into the output
 * file, piece by piece as the workers hand them over, in the blocks the
 * output seam writes.  Between pieces, and while one is awaited, the page
 * is kept alive and a pending cancel asked, as during an expansion of its
 * own.  1 when the whole file was written. */
static int WriteSegmentAhead(HWND page)
{
    for (;;) {
        RefreshWhenDue(page);
        if (CancelRequested && ConfirmPendingCancel(page)) {
            Reader.cancelled = 1;
            return 0;
        }
        AheadPiece piece;
        if (!NextAheadPiece(&piece, REFRESH_INTERVAL_MS))
            continue;
        BytesDone += piece.consumed;   /* the bar follows at the next refresh */
        int ok = !piece.failed;
        if (ok)
            WriteOutput(piece.data, (long)piece.size);
        ReleaseAheadPiece();
        if (!ok || piece.last)
            return ok;
    }
}

/* Expand the segment into output.  1 when the stream ran to its end code,
 * every byte was written and no cancel was confirmed; the file is then
 * stamped with the PackageFileTime.  The output file is closed either way. */
static int ExpandSegment(HWND page, HANDLE package, uint32_t offset, uint32_t length,
                         HANDLE output)
{
    FileSeam in, out;
    LONG high = 0;   /* lets offsets up to 4 GB through */
    if (SetFilePointer(package, (LONG)offset, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        CloseHandle(output);
        return 0;
    }
    Reader.page = page;
    HandleSeam(&in, &package, 0);
    HandleSeam(&OutputFile, &output, 0);
    out = OutputFile;
    out.Write = WriteOutputBlock;
    StartOutputWrite(&out);
    int expanded;
    if (TakeSegmentAhead(offset, length)) {
        expanded = WriteSegmentAhead(page);
    } else {
        StartSegmentRead(&PackageReader, &in, length);
        expanded = explode(ReadItemData, WriteItemData, ExplodeWork, NULL) == CMP_NO_ERROR;
    }
    int ok = expanded && !Reader.cancelled && FinishOutputWrite();   /* a failed file is deleted unwritten */
    if (ok)
        SetFileTime(output, NULL, NULL, &PackageFileTime);   /* creation and access times stay the system's */
    if (!CloseHandle(output))
        ok = 0;   /* the last data did not reach the disk */
    return ok;
}

/*
 * Read the existing WININIT.INI (none yet is an empty text), add the
 * delete and the rename as lines of its "[Rename]" section
 * (AddWininitRename), write the whole text beside it and rename that over
 * it.  Returns 1 when the file holds the lines.  The file beside it is
 * flushed before the old one is deleted, so from then on it holds
 * everything; Windows 95/98 has no MoveFileExA, so the old file is deleted
 * and the new one renamed into its place (MoveFileA).  On a failure before
 * the deletion WININIT.INI is as it was.
 */
static int AppendWininitLines(const char *ini, const char *destination, const char *temporary)
{
    char beside[INSTALL_PATH_SIZE];
    int result = 0, existed = 0;
    HGLOBAL block = NULL;
    char *text = NULL;
    DWORD length = 0, done = 0;
    HANDLE file;
    if (!TemporaryPathOf(ini, beside, sizeof beside))
        return 0;
    file = CreateFileA(ini, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        /* A run stopped between the deletion and the rename left every line
         * in the file beside: it is the text to add to. */
        file = CreateFileA(beside, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        existed = 1;
        length = GetFileSize(file, NULL);
        if (length > WININIT_MAX_SIZE) {   /* also INVALID_FILE_SIZE */
            CloseHandle(file);
            return 0;
        }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return 0;   /* there but unreadable: its lines must not be lost */
    }
    size_t room = length + 2 * strlen(destination) + strlen(temporary) + WININIT_ADDED_FRAME;
    block = GlobalAlloc(GMEM_FIXED, room + length);   /* the old text, then the new */
    text = block != NULL ? (char *)block : NULL;
    if (text == NULL)
        goto done;
    if (existed && (!ReadFile(file, text, length, &done, NULL) || done != length))
        goto done;
    if (existed) {
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    {
        char *out = text + length;
        long n = AddWininitRename(text, length, destination, temporary, out, room);
        if (n < 0)
            goto done;
        HANDLE written = CreateFileA(beside, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (written == INVALID_HANDLE_VALUE)
            goto done;
        DWORD put = 0;
        int whole = WriteFile(written, out, (DWORD)n, &put, NULL) && put == (DWORD)n &&
                    FlushFileBuffers(written);
        if (!CloseHandle(written) || !whole) {
            DeleteFileA(beside);
            goto done;
        }
    }
    if (existed && FileExists(ini) && !DeleteFileA(ini)) {
        DeleteFileA(beside);   /* the old file stays as it was */
        goto done;
    }
    result = MoveFileA(beside, ini) != 0;   /* on failure the file beside holds every line */
done:
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (block != NULL)
        GlobalFree(block);
    return result;
}

/*
 * Schedule the temporary to replace destination at the next restart.
 * Returns 1 when the system holds the whole replacement.
 *
 * On NT one pending rename over the destination (MOVEFILE_REPLACE_EXISTING)
 * does it: the system deletes the old file only as it puts the new one in
 * its place.  A separate delete of the destination, scheduled first, would
 * stay scheduled if the rename then could not be, and the system would
 * lose the file at the restart.
 */
static int ReplaceAtRestart(const char *destination, const char *temporary)
{
    if (IsWindowsNT())
        return MoveFileExA(temporary, destination, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
    char ini[INSTALL_PATH_SIZE];
    char shortDestination[INSTALL_PATH_SIZE];
    char shortTemporary[INSTALL_PATH_SIZE];
    if (!CopyText(ini, sizeof ini, WindowsFolder) || !AppendText(ini, sizeof ini, "WININIT.INI"))
        return 0;
    DWORD n = GetShortPathNameA(destination, shortDestination, sizeof shortDestination);
    if (n == 0 || n >= sizeof shortDestination)
        CopyText(shortDestination, sizeof shortDestination, destination);
    n = GetShortPathNameA(temporary, shortTemporary, sizeof shortTemporary);
    if (n == 0 || n >= sizeof shortTemporary)
        CopyText(shortTemporary, sizeof shortTemporary, temporary);
    return AppendWininitLines(ini, shortDestination, shortTemporary);
}

/* Kind "C" after the temporary is written: keep, replace now, or replace
 * at the next restart.  Returns FileKept, FileWritten or ExtractFailed
 * (the temporary is then gone).  An installed file that is replaced now is
 * renamed aside first (kept until the run completes, so a roll-back puts it
 * back) and the temporary renamed into its place: the destination is never
 * half-written, and no copy is made. */
static int PlaceVersionedFile(const char *destination, const char *temporary)
{
    FileVersion installed, fresh;
    int exists = FileExists(destination);
    if (exists && GetFileVersionParts(destination, &installed) &&
        GetFileVersionParts(temporary, &fresh) && KeepInstalledVersion(&installed, &fresh)) {
        DeleteFileA(temporary);   /* nothing to do if it fails: a stale "$" file harms nothing */
        return FileKept;
    }
    if (exists) {
        /* In use, or read-only: an open for writing without sharing fails. */
        HANDLE probe = CreateFileA(destination, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
        if (probe == INVALID_HANDLE_VALUE) {
            if (!JournalRestartReplace(destination, temporary) || !ReplaceAtRestart(destination, temporary)) {
                DeleteFileA(temporary);
                return ExtractFailed;
            }
            RestartNeeded = 1;
            return FileWritten;   /* the temporary stays until the restart */
        }
        CloseHandle(probe);
        if (!JournalReplaceFile(destination)) {
            DeleteFileA(temporary);
            return ExtractFailed;
        }
    } else if (!JournalNewFile(destination)) {
        DeleteFileA(temporary);
        return ExtractFailed;
    }
    if (PlaceFile(temporary, destination))
        return FileWritten;
    DeleteFileA(temporary);   /* nothing to do if it fails: its journal record covers it */
    return ExtractFailed;
}

int ExtractItemFile(HWND page, char kind, const char *packagePath, uint32_t segmentOffset,
                    uint32_t segmentLength, const char *destination)
{
    char temporary[INSTALL_PATH_SIZE];
    const char *output = destination;
    int result = ExtractFailed;
    HANDLE out = INVALID_HANDLE_VALUE;
    Reader.cancelled = 0;
    HANDLE package = CreateFileA(packagePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, NULL);
    if (package == INVALID_HANDLE_VALUE)
        goto failed;
    if (!CloseProductWindows(destination))
        goto failed;
    if (kind == 'C') {
        if (!TemporaryPathOf(destination, temporary, sizeof temporary))
            goto failed;
        output = temporary;
    }
    /* An installed file is renamed aside, read-only or not, and the new one
     * written in its place: a roll-back puts the earlier one back.  A file
     * in use cannot be moved, and fails the extraction as before. */
    if (!JournalFileWrite(output))
        goto failed;
    out = CreateFileA(output, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (out == INVALID_HANDLE_VALUE)
        goto failed;
    if (!ExpandSegment(page, package, segmentOffset, segmentLength, out)) {
        DeleteFileA(output);   /* never leave a half-written file */
        goto failed;
    }
    CloseHandle(package);
    package = INVALID_HANDLE_VALUE;
    result = kind == 'C' ? PlaceVersionedFile(destination, temporary) : FileWritten;
    if (result != ExtractFailed)
        return result;
failed:
    if (package != INVALID_HANDLE_VALUE)
        CloseHandle(package);
    if (!Reader.cancelled)   /* after a confirmed cancel the user knows */
        ShowWizardMessage(page, "MsgErrCopyFile", MB_ICONINFORMATION, destination);
    return ExtractFailed;
}

int GetFileVersionParts(const char *path, FileVersion *version)
{
    DWORD handle = 0;
    int ok = 0;
    DWORD size = SystemDll.GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return 0;
    void *info = HeapAlloc(GetProcessHeap(), 0, size);   /* as large as the system reports */
    if (info == NULL)
        return 0;
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT fixedSize = 0;
    if (SystemDll.GetFileVersionInfoA(path, 0, size, info) &&
        SystemDll.VerQueryValueA(info, "\\", (LPVOID *)&fixed, &fixedSize) &&
        fixed != NULL && fixedSize >= sizeof *fixed) {
        version->part[0] = HIWORD(fixed->dwFileVersionMS);
        version->part[1] = LOWORD(fixed->dwFileVersionMS);
        version->part[2] = HIWORD(fixed->dwFileVersionLS);
        version->part[3] = LOWORD(fixed->dwFileVersionLS);
        ok = 1;
    }
    HeapFree(GetProcessHeap(), 0, info);   /* nothing to do if it fails */
    return ok;
}
