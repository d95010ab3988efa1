/*
 * installed_copy_w32.cpp -- find the installation an upgrade package is
 * meant to upgrade: its uninstall registration names its log, the log's
 * first F record (or the F record naming the upgrade file) names its
 * folder, and the upgrade file must be there and replaceable.  Then that folder becomes the TargetFolder.
 *
 * The installed log is read into a buffer of its own; the SetupScript and
 * its LogStart stay as they are.  Detection shows no message: the welcome
 * page turns the result into one.
 *
 * Choices made here:
 *   - when the first F record's folder does not hold the upgrade file, the
 *     first F record that names it ("...\app.exe", or "...\bin\app.exe"
 *     for "bin\app.exe") locates it: an installation whose first item lies
 *     in a subfolder is found.  The folder is, as for the first record,
 *     the one that holds the upgrade file, so both ways give one folder
 *     for one installation;
 *   - a stored log that does not expand to its end (damaged, cut short, or
 *     longer than the buffer) counts as no installed copy, as does an older
 *     package whose first segment is longer than the buffer: a log read only
 *     in part is not trusted to name the installed folder;
 *   - a found folder longer than the 127 characters the TargetFolder holds
 *     counts as no installed copy: cut short it would name another folder;
 *   - the write test opens the upgrade file that was found, in the found
 *     folder, also when the UpgradeFileName reaches into a subfolder (the
 *     found folder then already ends in that subfolder).
 */
#include "uninstall/installed_copy_w32.h"

#include <windows.h>

#include <string.h>

#include "engine/uninstaller_registration.h"
#include "package/container.h"
#include "package/file_seam_w32.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "package/streams.h"
#include "package/system_dll_w32.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "uninstall/installed_copy.h"
#include "uninstall/log.h"
#include "uninstall/log_sum.h"
#include "uninstall/removal_plan.h"

/* The installed copy's script and log.  One byte beyond the 32,000 that are
 * read stays NUL, so a text that fills them still ends. */
static char InstalledText[SCRIPT_BUFFER_SIZE + 1];

char InstalledLogSum[LOG_SUM_TEXT_SIZE];

/* True when a directory search for the exact path finds an entry (a folder too). */
static int FileExists(const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);   /* nothing to do if close fails */
    return 1;
}

/*
 * Read the "UninstallString" of the registration named by the Title into
 * value (UNINSTALL_STRING_SIZE + 1 bytes).  Returns 0 when the Title gives
 * no key name (an empty name would be the Uninstall key itself), the key
 * cannot be opened or the value cannot be read in its 256 bytes.  A stored
 * value may lack its NUL; it gets one.
 */
static int ReadUninstallString(char *value)
{
    char key[UNINSTALL_KEY_SIZE];
    HKEY opened;
    if (!BuildUninstallKeyPath(Title, key, sizeof key))
        return 0;
    /* Query access is all detection needs; it is granted to every user. */
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return 0;
    DWORD size = UNINSTALL_STRING_SIZE;
    LONG rc = RegQueryValueExA(opened, "UninstallString", NULL, NULL, (BYTE *)value, &size);
    RegCloseKey(opened);   /* nothing to do if close fails */
    if (rc != ERROR_SUCCESS || size > UNINSTALL_STRING_SIZE)
        return 0;
    value[size] = 0;
    return 1;
}

/*
 * Expand the whole stored log file at path into the zeroed InstalledText.
 * Returns 1 when it expanded to its end within the buffer; 0 when the file
 * cannot be opened or measured, or the stream is damaged, cut short or too
 * long (the text is then not used).
 */
static int ExpandInstalledLog(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    FileSeam handle, seam;
    SummingSeamState summing;
    LogSum sum;
    HandleSeam(&handle, &file, 0);
    SummingSeam(&seam, &summing, &handle, &sum);
    InstalledLogSum[0] = 0;
    long length = seam.Seek(seam.ctx, 0, SEAM_END);
    long expanded = -1;
    if (length >= 0 && seam.Seek(seam.ctx, 0, SEAM_SET) == 0) {
        StartLogSum(&sum);   /* the very bytes expanded, from the start */
        expanded = ExplodeFileToMemory((uint8_t *)InstalledText, SCRIPT_BUFFER_SIZE, &seam, length);
        if (ReadToEnd(&seam))
            FinishLogSum(&sum, InstalledLogSum);
    }
    CloseHandle(file);   /* nothing to do if close fails */
    return expanded >= 0;
}

/*
 * Read the first segment of the older package at path, as stored, into the
 * zeroed InstalledText.  The package is opened through the LZ interface
 * (under its short path when the long one does not fit its buffer).
 * Returns 0 when it cannot be opened, either marker is missing, the segment
 * is longer than the buffer, or it cannot be read whole.
 */
static int ReadOlderSegment(const char *path)
{
    INT lz = OpenLzFile(path);
    if (lz < 0)
        return 0;
    FileSeam seam;
    LzSeam(&seam, &lz);
    int result = 0;
    long first = FindSegmentMarker(&seam, 0);
    long second = first < 0 ? -1 : FindSegmentMarker(&seam, first + SEGMENT_MARKER_LENGTH);
    long start = first + SEGMENT_MARKER_LENGTH;
    long length = second - start;
    long got = 0;
    if (second < 0 || length > SCRIPT_BUFFER_SIZE || seam.Seek(seam.ctx, start, SEAM_SET) != start)
        goto done;
    while (got < length) {
        long n = seam.Read(seam.ctx, InstalledText + got, length - got);
        if (n <= 0)
            goto done;
        got += n;
    }
    result = 1;
done:
    SystemDll.LZClose(lz);
    return result;
}

/*
 * The upgrade file of the installed log in InstalledText, into path (size
 * bytes): the first F record's folder followed by the UpgradeFileName
 * when that exists; else the first F record that names the
 * UpgradeFileName, when its file exists (an installation whose first item
 * lies in another folder, "T|bin\app.exe" before "T|app.exe").  Returns
 * 1, or 0 when neither is there.
 */
static int LocateUpgradeFile(const char *upgradeFileName, char *path, size_t size)
{
    char record[LOG_VALUE_SIZE];
    if (FirstFileRecord(InstalledText, record, sizeof record) &&
        BuildUpgradeFilePath(record, upgradeFileName, path, size) && FileExists(path))
        return 1;
    return FileRecordNaming(InstalledText, upgradeFileName, path, size) && FileExists(path);
}

int ReadInstalledFolder(const char *upgradeFileName, char *folder, size_t folderSize)
{
    char value[UNINSTALL_STRING_SIZE + 1];
    char path[UNINSTALL_STRING_SIZE];
    char upgradePath[UPGRADE_PATH_SIZE];
    if (folderSize > 0)
        folder[0] = 0;
    if (!ReadUninstallString(value))
        return 0;
    memset(InstalledText, 0, sizeof InstalledText);
    switch (ParseUninstallString(value, path, sizeof path)) {
    case UninstallStringCurrent:
        if (!ExpandInstalledLog(path))
            return 0;
        break;
    case UninstallStringOlder:
        if (!ReadOlderSegment(path))
            return 0;
        break;
    default:
        return 0;
    }
    if (!LocateUpgradeFile(upgradeFileName, upgradePath, sizeof upgradePath))
        return 0;
    return UpgradeFileFolder(upgradePath, folder, folderSize);
}

const char *ReadRegisteredLog(char *logPath, size_t size)
{
    char value[UNINSTALL_STRING_SIZE + 1];
    char path[UNINSTALL_STRING_SIZE];
    if (size > 0)
        logPath[0] = 0;
    if (!ReadUninstallString(value))
        return NULL;
    memset(InstalledText, 0, sizeof InstalledText);
    if (ParseUninstallString(value, path, sizeof path) != UninstallStringCurrent ||
        !ExpandInstalledLog(path) || FindLogStart(InstalledText) < 0 || !CopyText(logPath, size, path)) {
        if (size > 0)
            logPath[0] = 0;
        return NULL;
    }
    return InstalledText;
}

int FindInstalledCopy(void)
{
    char folder[INSTALLED_FOLDER_SIZE];
    char upgradePath[INSTALLED_FOLDER_SIZE + UPGRADE_NAME_SIZE];
    if (!ReadInstalledFolder(UpgradeFileName, folder, sizeof folder))
        return NoInstalledCopy;
    if (!FolderFitsTarget(folder))
        return NoInstalledCopy;
    if (!BuildLockCheckPath(folder, UpgradeFileName, upgradePath, sizeof upgradePath))
        return NoInstalledCopy;
    HANDLE file = CreateFileA(upgradePath, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return InstalledCopyLocked;
    CloseHandle(file);   /* nothing to do if close fails */
    CopyText(TargetFolder, FOLDER_TEXT_SIZE, folder);
    return InstalledCopyFound;
}
