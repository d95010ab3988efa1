/*
 * uninstaller_registration_w32.cpp -- RegisterUninstaller: write the
 * uninstaller program, register it in the system's list of installed
 * software, append the U record and store the script with its log as the
 * UninstallLogFile.
 *
 * The names (log path, command, key) come from uninstaller_registration.cpp.
 * The uninstaller program is this executable without its payload: the first
 * ProgramImageLength bytes of the package, without the certificate entry
 * and header CheckSum a signer wrote (the signature stays with the package).
 * Both files get the package file time.
 *
 * Choices where the behaviour is left open or would lose data:
 *  - Room in the log for the U record, the command exactly as it will be
 *    logged, is checked before anything is written: an installation whose U
 *    record would not fit could be registered but never removed.  It shows
 *    "MsgErrCopyFile" and sets LogFullStop; the copy sequence then stops and
 *    rolls back as after a failed extraction.
 *  - When "Unsu.su" and all of Unsu01.su to Unsu98.su exist, the last is an
 *    earlier installation's log; it is not overwritten.  The registration
 *    ends at its error end instead, before anything is written.
 *  - When the key cannot be created (or its values cannot be set), the
 *    U record still holds the uninstall command: the log file is written,
 *    so the command removes the installation when started by hand, and the
 *    finish page shows it.  No message is shown, but FailurePassedOver is
 *    set: the product is missing from the list of installed software, and
 *    an unattended caller learns that from the exit code.
 *  - The package's program image must be read whole: a failed open or a
 *    short read would otherwise write a zero-filled "Unsu.exe" and report
 *    success.  It ends at the error end.
 *  - All or nothing, and last: "Unsu.exe" and the log are each written
 *    beside their final names, flushed, and put in place by a rename
 *    (PlaceFile); the key is written only once both are in place.  The
 *    earlier "Unsu.exe", which every product of this kind shares, is kept
 *    as a copy and replaced in one rename, so it is never missing on NT;
 *    everything is journaled, so a roll-back puts the earlier one back.
 *  - A log that cannot be written (a full disk, no access) shows
 *    "MsgErrCopyFile" with the log's path and sets LogFullStop: the
 *    sequence stops and rolls back, and the run ends with 7.  Registered
 *    without its log, the product could never be removed.
 *  - The registration holds the SHA-256 of the log file as written
 *    (LOG_SUM_VALUE, uninstall/log_sum.h), set once the file is complete;
 *    the uninstaller refuses a log that no longer adds up to it.  Writing
 *    the key's values removes an earlier installation's sum first, and the
 *    new one is set only in a registration this run wrote: a sum in a key
 *    whose command names another log would lock that log out.  A sum that
 *    cannot be set sets FailurePassedOver.  The log is complete before the
 *    key is written, so the sum is written with the command (an earlier
 *    one journaled and overwritten, not deleted), right after it.
 *  - A re-install or upgrade over a registered installation of the same
 *    product stores one log naming what both installed (earlier_log_w32.h),
 *    and the earlier log goes once the new registration is complete
 *    (renamed aside through the journal: a roll-back brings it back); when
 *    the key's values could not be set, the earlier registration may still
 *    name it, and it stays.
 */
#include "engine/uninstaller_registration_w32.h"

#include <string.h>

#include "engine/earlier_log_w32.h"
#include "engine/log_room_w32.h"
#include "engine/uninstaller_registration.h"
#include "engine/sequence.h"
#include "engine/undo_w32.h"
#include "package/file_seam_w32.h"
#include "package/loading_w32.h"
#include "package/package_signature.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "package/streams.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "uninstall/log.h"
#include "uninstall/log_sum.h"
#include "uninstall/uninstall_engine_w32.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

#define RECORD_FRAME_LENGTH 4   /* a record's letter, "=", and CR LF around its value */

static char WrittenLogSum[LOG_SUM_TEXT_SIZE];   /* the sum of the log file as written */

/* FileExists: a directory search for the exact path finds an entry. */
static int PathExists(void *, const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);   /* nothing to do if close fails */
    return 1;
}

/* The error end: "MsgErrCopyFile" with the uninstaller's path; the
 * sequence goes on. */
static int ReportFailure(HWND page, const char *uninstaller)
{
    ShowWizardMessage(page, "MsgErrCopyFile", MB_OK | MB_ICONINFORMATION, uninstaller);
    FailurePassedOver = 1;
    return 0;
}

/* The log has no room for the U record: LogFullStop tells the copy
 * sequence to stop, which closes the wizard and rolls back.  The close is
 * left to the sequence: posted here, it would reach the BannerWindow inside
 * the next message box's loop, while the sequence still runs. */
static int StopForFullLog(HWND page, const char *uninstaller)
{
    ShowWizardMessage(page, "MsgErrCopyFile", MB_OK | MB_ICONINFORMATION, uninstaller);
    LogFullStop = 1;
    return 0;
}

/*
 * Copy the package's program image into path (journaled first).  Returns 1 when the whole
 * image was written (the file has the package file time); 0 when the image
 * could not be read (nothing written), the file could not be created, or
 * the write failed (the file is deleted).
 */
static int WriteUninstallerProgram(const char *path)
{
    int result = 0;
    HANDLE out = INVALID_HANDLE_VALUE;
    HGLOBAL block = ProgramImageLength != 0 ?
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ProgramImageLength) : NULL;
    void *image = block != NULL ? GlobalLock(block) : NULL;
    if (image == NULL)
        goto done;

    {
        HANDLE package = CreateFileA(PackagePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, NULL);
        DWORD read = 0;
        int whole = package != INVALID_HANDLE_VALUE &&
                    ReadFile(package, image, ProgramImageLength, &read, NULL) && read == ProgramImageLength;
        if (package != INVALID_HANDLE_VALUE)
            CloseHandle(package);   /* nothing to do if close fails */
        if (!whole)
            goto done;
        ClearSignatureFields((uint8_t *)image, ProgramImageLength, ClearIfSigned);   /* no entry naming a table it lacks */
    }

    if (!JournalFileWrite(path))
        goto done;
    out = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (out == INVALID_HANDLE_VALUE)
        goto done;
    {
        DWORD written = 0;
        if (!WriteFile(out, image, ProgramImageLength, &written, NULL) || written != ProgramImageLength) {
            CloseHandle(out);
            out = INVALID_HANDLE_VALUE;
            DeleteFileA(path);   /* never leave a half-written program */
            goto done;
        }
    }
    SetFileTime(out, NULL, NULL, &PackageFileTime);   /* a time left unset harms nothing */
    result = FlushFileBuffers(out) != 0;   /* whole on disk before it is renamed into place */
done:
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);   /* nothing to do if close fails */
    if (image != NULL)
        GlobalUnlock(block);
    if (block != NULL)
        GlobalFree(block);
    return result;
}

static int SetTextValue(const char *keyPath, const char *name, const char *text)
{
    return WriteRegistryValue(HKEY_LOCAL_MACHINE, keyPath, name, REG_SZ, text, (DWORD)strlen(text) + 1);
}

/* The registration: "DisplayName" (the Title), "UninstallString" (the
 * command) and, for deployment tools, "QuietUninstallString" (the same
 * command with "/S"; the key is deleted whole by the uninstall), each with
 * and the sum of the log as written (LOG_SUM_VALUE), each with its earlier
 * value journaled.  Returns 1 when all four were set. */
static int RegisterInUninstallList(const char *command, const char *uninstaller, const char *logPath)
{
    char keyPath[UNINSTALL_KEY_SIZE];
    char quiet[UNINSTALL_COMMAND_SIZE];
    if (!BuildUninstallKeyPath(Title, keyPath, sizeof keyPath) ||
        !BuildQuietUninstallCommand(uninstaller, logPath, quiet, sizeof quiet))
        return 0;
    /* The command first: once it names this run's log, that log's sum
     * follows at once, over an earlier installation's. */
    if (!SetTextValue(keyPath, "DisplayName", Title) || !SetTextValue(keyPath, "UninstallString", command))
        return 0;
    int sum = SetTextValue(keyPath, LOG_SUM_VALUE, WrittenLogSum);
    int set = SetTextValue(keyPath, "QuietUninstallString", quiet) && sum;
    return set;
}

/* Implode text (the whole text buffer, or it with an earlier log's
 * records carried in) into the open log file; 1 when it was all written. */
static int WriteLogFile(HANDLE log, const char *text)
{
    FileSeam file, seam;
    SummingSeamState summing;
    LogSum sum;
    HandleSeam(&file, &log, 0);
    StartLogSum(&sum);
    SummingSeam(&seam, &summing, &file, &sum);   /* the sum of the bytes as stored */
    int written = ImplodeMemoryToFile(&seam, (const uint8_t *)text, (long)strlen(text)) >= 0;
    FinishLogSum(&sum, WrittenLogSum);
    return written;
}

/*
 * Write text (the whole text buffer, or it with an earlier log's records
 * carried in), imploded, beside the log's final name and rename it into
 * place.  Returns 1 when the log is there, whole.
 */
static int StoreLogFile(const char *logPath, const char *text)
{
    char temporary[UNINSTALL_LOG_PATH_SIZE + 1];
    if (!TemporaryPathOf(logPath, temporary, sizeof temporary) || !JournalFileWrite(temporary))
        return 0;
    HANDLE log = CreateFileA(temporary, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (log == INVALID_HANDLE_VALUE)
        return 0;
    int written = WriteLogFile(log, text);
    if (written) {
        SetFileTime(log, NULL, NULL, &PackageFileTime);   /* a time left unset harms nothing */
        written = FlushFileBuffers(log) != 0;
    }
    CloseHandle(log);   /* nothing to do if close fails */
    if (written && JournalFileWrite(logPath) && PlaceFile(temporary, logPath))
        return 1;
    DeleteFileA(temporary);   /* never leave a half-written log; its journal record covers a failure */
    return 0;
}

/* The log could not be stored: the sequence stops and rolls back. */
static int StopForLogFailure(HWND page, const char *logPath)
{
    ShowWizardMessage(page, "MsgErrCopyFile", MB_OK | MB_ICONINFORMATION, logPath);
    LogFullStop = 1;
    return 0;
}

int RegisterUninstaller(HWND page)
{
    char uninstaller[PATH_TEXT_SIZE];
    char temporary[PATH_TEXT_SIZE];
    char logPath[UNINSTALL_LOG_PATH_SIZE];
    char command[UNINSTALL_COMMAND_SIZE];

    CopyText(uninstaller, sizeof uninstaller, WindowsFolder);
    AppendText(uninstaller, sizeof uninstaller, "Unsu.exe");   /* 127 + 8 characters always fit */
    TemporaryPathOf(uninstaller, temporary, sizeof temporary);   /* "Unsu.ex$": fits as the path did */
    if (BuildUninstallLogPath(TargetFolder, WindowsFolder, PathExists, NULL, logPath) != LogNameFound ||
        !BuildUninstallCommand(uninstaller, logPath, command, sizeof command))
        return ReportFailure(page, uninstaller);
    if (LogRoomLeft() < strlen(command) + RECORD_FRAME_LENGTH)
        return StopForFullLog(page, uninstaller);
    char earlierLog[EARLIER_LOG_PATH_SIZE];
    const char *stored = CarryEarlierLog(command, logPath, earlierLog);   /* NULL: the SetupScript alone */

    /* The uninstaller program, beside its name, then in place. */
    if (!WriteUninstallerProgram(temporary)) {
        DeleteFileA(temporary);   /* nothing to do if it fails: its journal record covers it */
        return LogFullStop ? StopForFullLog(page, uninstaller) : ReportFailure(page, uninstaller);
    }
    int kept = PathExists(NULL, uninstaller) ? JournalKeepCopy(uninstaller) : JournalNewFile(uninstaller);
    if (!kept || !PlaceFile(temporary, uninstaller)) {
        DeleteFileA(temporary);
        return LogFullStop ? StopForFullLog(page, uninstaller) : ReportFailure(page, uninstaller);
    }
    AppendLogRecord('U', command);   /* its room was checked above */

    /* The log's text is complete here: the script, "MS", every record (and
     * an earlier log's records carried in). */
    if (!StoreLogFile(logPath, stored != NULL ? stored : SetupScript))
        return StopForLogFailure(page, logPath);
    CopyText(LogPath, sizeof LogPath, logPath);

    /* Last, once both files are in place: the registration. */
    int registered = RegisterInUninstallList(command, uninstaller, logPath);
    if (!registered) {
        if (LogFullStop)
            return StopForFullLog(page, uninstaller);
        FailurePassedOver = 1;
    }
    /* The new log names all the earlier one named: it goes, aside until the
     * run completes, so a roll-back puts it back. */
    if (earlierLog[0] != 0 && registered && !JournalReplaceFile(earlierLog) && LogFullStop)
        return StopForFullLog(page, uninstaller);
    return 1;
}
