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
 */
#include "uninstall/uninstall_mode_w32.h"

#include <windows.h>

#include <string.h>

#include "package/file_seam_w32.h"
#include "package/messages_w32.h"
#include "package/script.h"
#include "package/streams.h"
#include "package/text.h"
#include "startup/exit_codes.h"
#include "uninstall/log.h"
#include "uninstall/uninstall_engine_w32.h"

/*
 * Expand the whole log file into the zeroed SetupScript (limit: the whole
 * buffer).  The result is not examined: a damaged file leaves less text.
 * The last byte is kept NUL, so a text that fills the buffer still ends.
 * Returns 0 when the file cannot be opened.
 */
static int ExpandLogFile(void)
{
    HANDLE file = CreateFileA(LogPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    memset(SetupScript, 0, sizeof SetupScript);
    DWORD length = GetFileSize(file, NULL);
    if (length != INVALID_FILE_SIZE && length <= 0x7fffffff) {
        FileSeam seam;
        HandleSeam(&seam, &file, 0);
        ExplodeFileToMemory((uint8_t *)SetupScript, SCRIPT_BUFFER_SIZE, &seam, (long)length);
    }
    CloseHandle(file);   /* nothing to do if close fails */
    SetupScript[SCRIPT_BUFFER_SIZE - 1] = 0;
    return 1;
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
    if (!ExpandLogFile())
        return EXIT_DONE;
    long start = FindLogStart(SetupScript);
    if (start < 0)
        return EXIT_DONE;
    LogStart = (size_t)start;

    LookupScriptKey("Title", Title, sizeof Title);
    LookupScriptKey("UninstallTitle", UninstallCaption, sizeof UninstallCaption);
    if (ShowScriptMessage("UninstallConfirm", UninstallCaption,
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return EXIT_DECLINED;
    if (!RemoveInstallation(UserUninstall))
        return StoppedExitCode();
    ShowScriptMessage("UnistallFinish", UninstallCaption, MB_OK | MB_ICONINFORMATION);
    return EXIT_DONE;
}
