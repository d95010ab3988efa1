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
 * file whose text holds no "MS" line is no recognisable log, and is
 * treated like any other text without one (below).  Within a whole log, a line
 * that is no complete record is passed over (FindLogRecord).
 *
 * A log whose registration stores its sum (uninstall/log_sum_w32.h) and
 * that no longer adds up to it has been changed since its installer wrote
 * it: it is refused as damaged, before the question, and nothing is
 * removed.  A log that no registration names with a sum reads as before.
 *
 * The removal ends with EXIT_DONE, or EXIT_RESTART_REQUIRED when a file
 * in use is left for the system to delete at the next restart, or
 * EXIT_DONE_WITH_FAILURES when a file could not be deleted at all: ending
 * with EXIT_DONE then would report the product removed while a file of it
 * stays.
 *
 * Silent ("/S" before "/U:"): the confirmation is not asked, the person who
 * deploys having asked for the removal, and every other message goes to
 * the message log instead of a box, answered with its default button:
 * missing files are passed over (the removal goes on), files in use or a
 * product window that stays open end the run with EXIT_FILES_IN_USE.  The
 * removal and the exit codes are those of the uninstall by hand.
 *
 * The product's run lock (startup/product_lock_w32.h) is taken as soon as
 * the Title is known, before the log is judged or the question asked: an
 * installation of the same product started meanwhile ends with
 * EXIT_ALREADY_RUNNING, so the uninstall never removes a fresh one, and
 * the log is never read while an installation rewrites it.
 *
 * A log file that does not exist, is empty or holds no "MS" line leaves
 * the product's entry in the list of installed software with a command
 * that can do nothing: when an entry names this very command, the user is
 * offered to take it off (stale_entry_w32.cpp); with none, the run ends
 * silently with EXIT_DONE.
 */
#include "uninstall/uninstall_mode_w32.h"

#include <windows.h>

#include <string.h>

#include "engine/undo_w32.h"
#include "package/file_seam_w32.h"
#include "package/loading_w32.h"
#include "package/message_log_w32.h"
#include "package/messages_w32.h"
#include "package/script.h"
#include "package/streams.h"
#include "package/text.h"
#include "startup/exit_codes.h"
#include "startup/product_lock_w32.h"
#include "uninstall/log.h"
#include "uninstall/log_sum.h"
#include "uninstall/log_sum_w32.h"
#include "uninstall/removal_plan.h"
#include "uninstall/stale_entry_w32.h"
#include "uninstall/uninstall_engine_w32.h"

static char LogFileSum[LOG_SUM_TEXT_SIZE];   /* the log file's sum; empty when it could not be read whole */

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
        FileSeam handle, seam;
        SummingSeamState summing;
        LogSum sum;
        HandleSeam(&handle, &file, 0);
        StartLogSum(&sum);
        SummingSeam(&seam, &summing, &handle, &sum);   /* the very bytes expanded, while no one may write them */
        if (ExplodeFileToMemory((uint8_t *)SetupScript, SCRIPT_BUFFER_SIZE - 1, &seam, (long)length) >= 0)
            result = LogFileWhole;
        if (ReadToEnd(&seam))
            FinishLogSum(&sum, LogFileSum);
    }
    CloseHandle(file);   /* nothing to do if close fails */
    return result;
}

/* 1 when no file or folder of the log path exists: a log that exists but
 * cannot be opened (held, no access) is not gone. */
static int LogFileGone(void)
{
    if (GetFileAttributesA(LogPath) != INVALID_FILE_ATTRIBUTES)
        return 0;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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
        return LogFileGone() ? HandleStaleEntry(LogPath) : EXIT_DONE;
    long start = FindLogStart(SetupScript);
    if (start < 0)
        return HandleStaleEntry(LogPath);   /* empty, or no log in it */
    LogStart = (size_t)start;

    LookupScriptKey("Title", Title, sizeof Title);
    LookupScriptKey("UninstallTitle", UninstallCaption, sizeof UninstallCaption);
    char keyName[TITLE_TEXT_SIZE];
    BuildUninstallKeyName(Title, keyName, sizeof keyName);   /* a Title always fits */
    if (!TakeProductLock(keyName))
        return EXIT_ALREADY_RUNNING;   /* an install or uninstall of the product is under way */
    /* An interrupted run of the product is undone first.  It may have put
     * back an earlier log under this very name: read the log again. */
    switch (RecoverInterruptedRun(UninstallCaption)) {
    case RecoveryStuck:
        return EXIT_LEFT_IN_PLACE;
    case RecoveryDone:
        expanded = ExpandLogFile();
        if (expanded == LogFileMissing)
            return LogFileGone() ? HandleStaleEntry(LogPath) : EXIT_DONE;
        if ((start = FindLogStart(SetupScript)) < 0)
            return HandleStaleEntry(LogPath);
        LogStart = (size_t)start;
        break;
    default:
        break;
    }
    if (expanded == LogFileDamaged || LogSumDiffers(LogPath, LogFileSum)) {
        ShowMessageBox(NULL, InvalidPackageText, UninstallCaption, MB_OK | MB_ICONERROR);
        return EXIT_LOG_DAMAGED;
    }
    if (!SilentMode && ShowScriptMessage("UninstallConfirm", UninstallCaption,
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return EXIT_DECLINED;
    if (!RemoveInstallation())
        return StoppedExitCode();
    ShowScriptMessage("UnistallFinish", UninstallCaption, MB_OK | MB_ICONINFORMATION);
    if (RemoveFailedFiles)
        return EXIT_DONE_WITH_FAILURES;   /* a file stays: said by "UnistalErr3" */
    return RemoveLeftForRestart ? EXIT_RESTART_REQUIRED : EXIT_DONE;
}
