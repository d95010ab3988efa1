/*
 * uninstall_mode_w32.cpp -- uninstall mode: "/U:" followed by the path of an
 * UninstallLogFile.
 *
 * The log file holds the product's script and its installation log,
 * imploded as one stream.  Expanded into the SetupScript, it gives the
 * engine its records and the messages their texts, so the uninstaller
 * speaks with the product's own words.  The uninstaller copy carries no
 * payload; its own file is never read.
 *
 * A log path longer than the 127 characters its buffer holds is refused
 * with EXIT_BAD_COMMAND and no message: cut short it could name another
 * file, and no script is loaded yet whose text could say so.
 *
 * A damaged log file, one that does not expand to its end (the stream is
 * cut or corrupt, or its text would pass the buffer), removes nothing.
 * Its text ends wherever the damage fell, so later records, and whole
 * directories and keys among them, may be missing, and the uninstall it
 * would run could not be trusted.  The user is told with the program's own
 * message, the invalid-package text (it speaks of the uninstaller too),
 * under the "UninstallTitle" caption and with its error icon, and the run
 * ends with EXIT_LOG_DAMAGED before the confirmation is asked.  A damaged
 * file whose text holds no "MS" line is no recognisable log and ends
 * silently like any other text without one.  Within a whole log, a line
 * that is no complete record is passed over (FindLogRecord).
 */
#include "uninstall/uninstall_mode_w32.h"

#include <windows.h>

#include <string.h>

#include "engine/undo_w32.h"
#include "package/file_seam_w32.h"
#include "package/loading_w32.h"
#include "package/messages_w32.h"
#include "package/script.h"
#include "package/streams.h"
#include "package/text.h"
#include "startup/exit_codes.h"
#include "uninstall/log.h"
#include "uninstall/uninstall_engine_w32.h"

/* What ExpandLogFile found. */
#define LogFileMissing 0   /* the file cannot be opened */
#define LogFileWhole   1   /* the stream expanded to its end within the buffer */
#define LogFileDamaged 2   /* it did not: the text holds what came before the damage */

/*
 * Expand the whole log file into the zeroed SetupScript.  The adapter may
 * write at most SCRIPT_BUFFER_SIZE - 1 bytes, so the last byte stays a NUL
 * and nothing is cut off behind the adapter's back: the installer never
 * stores more text than that.  Returns one of the LogFile codes.
 */
static int ExpandLogFile(void)
{
    int result = LogFileDamaged;
    HANDLE file = CreateFileA(LogPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return LogFileMissing;
    memset(SetupScript, 0, sizeof SetupScript);
    DWORD length = GetFileSize(file, NULL);
    if (length != INVALID_FILE_SIZE && length <= 0x7fffffff) {
        FileSeam seam;
        HandleSeam(&seam, &file, 0);
        if (ExplodeFileToMemory((uint8_t *)SetupScript, SCRIPT_BUFFER_SIZE - 1, &seam, (long)length) >= 0)
            result = LogFileWhole;
    }
    CloseHandle(file);   /* nothing to do if close fails */
    return result;
}

/* The exit code for an engine that stopped. */
static int StoppedExitCode(void)
{
    switch (RemoveStopReason) {
    case RemoveDeclined:
        return EXIT_FILES_MISSING;
    case RemoveFilesInUse:
    case RemoveWindowOpen:
        return EXIT_FILES_IN_USE;
    default:
        return EXIT_DECLINED;
    }
}

int RunUninstallMode(const char *logPath)
{
    if (!CopyText(LogPath, sizeof LogPath, logPath)) {
        LogPath[0] = 0;
        return EXIT_BAD_COMMAND;
    }
    int expanded = ExpandLogFile();
    if (expanded == LogFileMissing)
        return EXIT_DONE;
    long start = FindLogStart(SetupScript);
    if (start < 0)
        return EXIT_DONE;
    LogStart = (size_t)start;

    LookupScriptKey("Title", Title, sizeof Title);
    LookupScriptKey("UninstallTitle", UninstallCaption, sizeof UninstallCaption);
    /* An interrupted run of the product is undone first.  It may have put
     * back an earlier log under this very name: read the log again. */
    switch (RecoverInterruptedRun(UninstallCaption)) {
    case RecoveryStuck:
        return EXIT_LEFT_IN_PLACE;
    case RecoveryDone:
        expanded = ExpandLogFile();
        if (expanded == LogFileMissing || (start = FindLogStart(SetupScript)) < 0)
            return EXIT_DONE;
        LogStart = (size_t)start;
        break;
    default:
        break;
    }
    if (expanded == LogFileDamaged) {
        MessageBoxA(NULL, InvalidPackageText, UninstallCaption, MB_OK | MB_ICONERROR);
        return EXIT_LOG_DAMAGED;
    }
    if (ShowScriptMessage("UninstallConfirm", UninstallCaption,
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return EXIT_DECLINED;
    if (!RemoveInstallation(UserUninstall))
        return StoppedExitCode();
    ShowScriptMessage("UnistallFinish", UninstallCaption, MB_OK | MB_ICONINFORMATION);
    return EXIT_DONE;
}
