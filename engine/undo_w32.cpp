/*
 * undo_w32.cpp -- the journal file and the real calls behind the UndoSeam
 * (undo_w32.h, engine/undo.h).
 *
 * Each record is written and flushed (FlushFileBuffers) before the change
 * it names; a copy of the whole journal is kept in memory for the
 * roll-back.  The recovery reads the file back.
 *
 * Platform behaviour that forced a choice:
 *  - MoveFileExA is not implemented on Windows 95/98 (Wine implements it in
 *    98 mode too), so the platform is asked, not the call: on 95/98 a file
 *    is put in place by deleting the old one and renaming, and the journal
 *    names the moment between.
 *  - RegDeleteKeyA deletes a whole subtree on 95/98; a key the run made is
 *    deleted only when it has no value and no subkey, on both platforms,
 *    so nothing another program wrote under it goes with it.
 *  - A service deleted by DeleteService goes when its last handle closes;
 *    the undo closes its own at once.
 *
 * Choices:
 *  - The journal lives in the Windows folder, where the uninstaller
 *    program lives too.  A journal file that stops taking records (a full
 *    disk) stops the run before its next change, which then rolls back.
 *  - A recovery that cannot undo everything (a file in use) keeps the
 *    journal, undoes what it can, says so (a built-in text, also under
 *    "/A", closing by itself) and ends the run: installing over half an
 *    earlier run would mix two states no log describes.
 */
#include "engine/undo_w32.h"

#include <string.h>

#include "engine/log_room_w32.h"
#include "engine/undo.h"
#include "package/script.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "uninstall/removal_plan.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

#define RECOVERY_TEXT_SIZE 512
#define RESTART_LIST_SIZE  65536   /* the system's list of pending renames, or WININIT.INI */

static const char SessionManagerKey[] = "System\\CurrentControlSet\\Control\\Session Manager";
static const char PendingRenamesValue[] = "PendingFileRenameOperations";

static char JournalText[JOURNAL_SIZE];     /* this run's journal as written, or the one read back */
static size_t JournalLength;
static size_t JournalOffsets[JOURNAL_MAX_RECORDS];
static HANDLE JournalFile = INVALID_HANDLE_VALUE;   /* INVALID_HANDLE_VALUE when kept in memory only */
static char JournalPath[UNDO_PATH_SIZE];
static int JournalActive;                  /* this run has begun its journal */
static int JournalBroken;                  /* a write failed: no further change is made */
static int FlushDeferred;                  /* records of a batch: one flush at its end */
static char NewAhead[MAX_AHEAD_FILES][UNDO_PATH_SIZE];   /* files journaled as new ahead of their writes */
static int NewAheadCount;

/* ---------------------------------------------------------------- the seam */

static int SeamExists(void *, const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);   /* nothing to do if close fails */
    return 1;
}

static int SeamRemoveFile(void *, const char *path)
{
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);   /* a read-only file goes too: the run made it */
    if (DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND)
        return UndoDone;
    return UndoFailed;
}

/* 1 when the folder holds no entry but "." ones. */
static int FolderIsEmpty(const char *path)
{
    char pattern[UNDO_PATH_SIZE + 4];
    WIN32_FIND_DATAA found;
    if (!CopyText(pattern, sizeof pattern, path) || !AppendText(pattern, sizeof pattern, "\\*.*"))
        return 0;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    int empty = 1;
    do {
        if (found.cFileName[0] != '.')
            empty = 0;
    } while (empty && FindNextFileA(search, &found));
    FindClose(search);   /* nothing to do if close fails */
    return empty;
}

static int SeamRemoveFolder(void *, const char *path)
{
    if (!FolderIsEmpty(path))
        return UndoLeft;
    return RemoveDirectoryA(path) ? UndoDone : UndoFailed;
}

int PlaceFile(const char *temporary, const char *final)
{
    if (IsWindowsNT())
        return MoveFileExA(temporary, final, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (SeamExists(NULL, final)) {
        SetFileAttributesA(final, FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(final))
            return 0;
    }
    return MoveFileA(temporary, final) != 0;
}

/*
 * Put the kept copy back over path.  A program that is running cannot be
 * replaced or deleted, but on NT it can be renamed: the uninstaller that
 * undoes an interrupted run is itself the Unsu.exe that run wrote.  So on
 * NT the running file is moved aside, the earlier one put in its place,
 * and the moved one deleted at once or, while it runs, at the next
 * restart.  Windows 95/98 renames no running program: the undo fails, the
 * journal stays, and the product's package, run next, finishes it.
 */
static int SeamRestoreKept(void *, const char *kept, const char *path)
{
    char aside[UNDO_PATH_SIZE];
    if (SeamExists(NULL, path))
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);   /* the run's file, replaced by the earlier */
    if (PlaceFile(kept, path))
        return UndoDone;
    if (!IsWindowsNT() || !SeamExists(NULL, path))
        return UndoFailed;
    int n = MAX_KEPT_NUMBER;
    while (n >= 0 && (!BuildKeptPath(path, n, aside, sizeof aside) || SeamExists(NULL, aside)))
        n--;
    if (n < 0 || !MoveFileA(path, aside))
        return UndoFailed;
    if (!MoveFileA(kept, path)) {
        MoveFileA(aside, path);   /* back as it was; the undo is tried again next time */
        return UndoFailed;
    }
    if (!DeleteFileA(aside))
        MoveFileExA(aside, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);   /* nothing more to do if it fails */
    return UndoDone;
}

static HKEY RootKeyOf(char root)
{
    switch (root) {
    case UndoRootCurrentUser: return HKEY_CURRENT_USER;
    case UndoRootLocalMachine: return HKEY_LOCAL_MACHINE;
    default: return HKEY_CLASSES_ROOT;
    }
}

static char RootLetterOf(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return UndoRootCurrentUser;
    if (root == HKEY_LOCAL_MACHINE)
        return UndoRootLocalMachine;
    return UndoRootClassesRoot;
}

static char RestartList[RESTART_LIST_SIZE];   /* the pending renames or WININIT.INI, as read */

static int CancelPendingRenames(const char *destination, const char *temporary)
{
    HKEY key;
    LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, SessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return UndoDone;
    if (opened != ERROR_SUCCESS)
        return UndoFailed;
    DWORD type = 0, size = sizeof RestartList;
    int result = UndoFailed;
    LONG read = RegQueryValueExA(key, PendingRenamesValue, NULL, &type, (BYTE *)RestartList, &size);
    if (read == ERROR_FILE_NOT_FOUND) {
        result = UndoDone;
    } else if (read == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        size_t length = RemovePendingRenames(RestartList, size, destination, temporary);
        if (length == size)
            result = UndoDone;   /* none of ours */
        else if (length <= 1)
            result = RegDeleteValueA(key, PendingRenamesValue) == ERROR_SUCCESS ? UndoDone : UndoFailed;
        else
            result = RegSetValueExA(key, PendingRenamesValue, 0, REG_MULTI_SZ, (const BYTE *)RestartList,
                                    (DWORD)length) == ERROR_SUCCESS ? UndoDone : UndoFailed;
    }
    RegCloseKey(key);   /* nothing to do if close fails */
    return result;
}

/* WININIT.INI holds the short forms of both paths (it is read before
 * Windows 95/98 knows long names); both the short and the long form are
 * taken out. */
static int CancelWininitRenames(const char *destination, const char *temporary)
{
    char ini[UNDO_PATH_SIZE];
    char shortDestination[UNDO_PATH_SIZE], shortTemporary[UNDO_PATH_SIZE];
    if (!CopyText(ini, sizeof ini, WindowsFolder) || !AppendText(ini, sizeof ini, "WININIT.INI"))
        return UndoFailed;
    HANDLE file = CreateFileA(ini, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return UndoDone;   /* no list: nothing is replaced at the restart */
    DWORD size = 0;
    int whole = ReadFile(file, RestartList, sizeof RestartList, &size, NULL) && size < sizeof RestartList;
    CloseHandle(file);   /* nothing to do if close fails */
    if (!whole)
        return UndoFailed;
    DWORD n = GetShortPathNameA(destination, shortDestination, sizeof shortDestination);
    if (n == 0 || n >= sizeof shortDestination)
        CopyText(shortDestination, sizeof shortDestination, destination);
    n = GetShortPathNameA(temporary, shortTemporary, sizeof shortTemporary);
    if (n == 0 || n >= sizeof shortTemporary)
        CopyText(shortTemporary, sizeof shortTemporary, temporary);
    size_t length = RemoveWininitRenames(RestartList, size, shortDestination, shortTemporary);
    length = RemoveWininitRenames(RestartList, length, destination, temporary);
    if (length == size)
        return UndoDone;
    file = CreateFileA(ini, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return UndoFailed;
    DWORD written = 0;
    int ok = WriteFile(file, RestartList, (DWORD)length, &written, NULL) && written == length;
    CloseHandle(file);   /* nothing to do if close fails */
    return ok ? UndoDone : UndoFailed;
}

/*
 * The replacement at the next restart is taken back where the system keeps
 * it: on NT the entries of PendingFileRenameOperations that delete the
 * destination and rename the temporary; on 95/98 the WININIT.INI lines of
 * the destination.  The temporary itself goes through its own N record,
 * which comes earlier in the journal and so is undone after this one.
 */
static int SeamCancelRestartReplace(void *, const char *destination, const char *temporary)
{
    if (IsWindowsNT())
        return CancelPendingRenames(destination, temporary);
    return CancelWininitRenames(destination, temporary);
}

static int SeamDeleteKey(void *, char root, const char *key)
{
    HKEY handle;
    DWORD subkeys = 0, values = 0;
    LONG opened = RegOpenKeyExA(RootKeyOf(root), key, 0, KEY_READ, &handle);
    if (opened == ERROR_FILE_NOT_FOUND)
        return UndoDone;
    if (opened != ERROR_SUCCESS)
        return UndoFailed;
    LONG queried = RegQueryInfoKeyA(handle, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL,
                                    NULL, NULL);
    RegCloseKey(handle);   /* nothing to do if close fails */
    if (queried != ERROR_SUCCESS)
        return UndoFailed;
    if (subkeys != 0 || values != 0)
        return UndoLeft;
    return RegDeleteKeyA(RootKeyOf(root), key) == ERROR_SUCCESS ? UndoDone : UndoFailed;
}

static int SeamSetValue(void *, char root, const char *key, const char *name, uint32_t type,
                        const uint8_t *data, size_t size)
{
    HKEY handle;
    if (RegCreateKeyA(RootKeyOf(root), key, &handle) != ERROR_SUCCESS)
        return UndoFailed;
    LONG set = RegSetValueExA(handle, name, 0, type, data, (DWORD)size);
    RegCloseKey(handle);   /* nothing to do if close fails */
    return set == ERROR_SUCCESS ? UndoDone : UndoFailed;
}

static int SeamDeleteValue(void *, char root, const char *key, const char *name)
{
    HKEY handle;
    LONG opened = RegOpenKeyExA(RootKeyOf(root), key, 0, KEY_SET_VALUE, &handle);
    if (opened == ERROR_FILE_NOT_FOUND)
        return UndoDone;
    if (opened != ERROR_SUCCESS)
        return UndoFailed;
    LONG deleted = RegDeleteValueA(handle, name);
    RegCloseKey(handle);   /* nothing to do if close fails */
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? UndoDone : UndoFailed;
}

static int SeamDeleteService(void *, const char *name)
{
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
    if (manager == NULL)
        return UndoFailed;
    int result = UndoFailed;
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    if (service == NULL) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST)
            result = UndoDone;
    } else {
        SERVICE_STATUS status;
        ControlService(service, SERVICE_CONTROL_STOP, &status);   /* a driver that is not running is stopped */
        if (DeleteService(service) || GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE)
            result = UndoDone;
        CloseServiceHandle(service);   /* nothing to do if close fails */
    }
    CloseServiceHandle(manager);   /* nothing to do if close fails */
    return result;
}

static int SeamMoveFile(void *, const char *from, const char *to)
{
    return MoveFileA(from, to) != 0;
}

/* The copy is flushed before it counts: it is the only earlier copy left. */
static int SeamCopyFile(void *, const char *from, const char *to)
{
    if (!CopyFileA(from, to, TRUE))
        return 0;
    HANDLE copy = CreateFileA(to, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (copy == INVALID_HANDLE_VALUE)
        return 0;
    int flushed = FlushFileBuffers(copy) != 0;
    CloseHandle(copy);   /* nothing to do if close fails */
    return flushed;
}

static int SeamKeyExists(void *, char root, const char *key)
{
    HKEY handle;
    if (RegOpenKeyExA(RootKeyOf(root), key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(handle);   /* nothing to do if close fails */
    return 1;
}

static int SeamReadValue(void *, char root, const char *key, const char *name, uint32_t *type,
                         uint8_t *data, size_t *size, size_t capacity)
{
    HKEY handle;
    LONG opened = RegOpenKeyExA(RootKeyOf(root), key, 0, KEY_QUERY_VALUE, &handle);
    if (opened == ERROR_FILE_NOT_FOUND)
        return 0;
    if (opened != ERROR_SUCCESS)
        return -1;
    DWORD kind = 0, length = (DWORD)capacity;
    LONG read = RegQueryValueExA(handle, name, NULL, &kind, data, &length);
    RegCloseKey(handle);   /* nothing to do if close fails */
    if (read == ERROR_FILE_NOT_FOUND)
        return 0;
    if (read != ERROR_SUCCESS)
        return -1;   /* larger than the journal keeps, or unreadable */
    *type = kind;
    *size = length;
    return 1;
}

static int OpenJournal(void);

static int SeamAppend(void *, const char *record, size_t length)
{
    DWORD written = 0;
    if (JournalBroken || !OpenJournal() || JournalLength + length > sizeof JournalText) {
        JournalBroken = 1;
        return 0;
    }
    if (FlushDeferred < 2)
        FaultPoint();   /* right after the change before this record (a batch has one before it) */
    if (FlushDeferred)
        FlushDeferred = 2;
    if (JournalFile != INVALID_HANDLE_VALUE &&
        (!WriteFile(JournalFile, record, (DWORD)length, &written, NULL) || written != length ||
         (!FlushDeferred && !FlushFileBuffers(JournalFile)))) {
        JournalBroken = 1;
        return 0;
    }
    memcpy(JournalText + JournalLength, record, length);
    JournalLength += length;
    return 1;
}

static const UndoSeam Seam = {
    NULL, SeamExists, SeamRemoveFile, SeamRemoveFolder, SeamRestoreKept, SeamCancelRestartReplace,
    SeamDeleteKey, SeamSetValue, SeamDeleteValue, SeamDeleteService, SeamAppend, SeamMoveFile,
    SeamCopyFile, SeamKeyExists, SeamReadValue,
};

/* ---------------------------------------------------------------- the journal file */

static int ProductJournalPath(char *keyName, size_t keySize)
{
    BuildUninstallKeyName(Title, keyName, keySize);   /* a cut name still names one journal */
    return BuildJournalPath(WindowsFolder, keyName, JournalPath, sizeof JournalPath);
}

/*
 * Begin the journal at the first change of the run: its header names the
 * product's key.  A Windows folder that takes no new file (locked, or
 * read-only for this user) keeps the journal in memory only: the run's
 * roll-back still puts back what was there, and only a crash of this run
 * would go unrepaired.  Refusing the run instead would change what such a
 * run does (it installs, and reports its uninstaller's registration as
 * failed).
 */
static int OpenJournal(void)
{
    char keyName[TITLE_TEXT_SIZE];
    char record[JOURNAL_RECORD_SIZE];
    DWORD written = 0;
    if (JournalActive)
        return 1;
    ProductJournalPath(keyName, sizeof keyName);   /* an empty path makes no file: memory only */
    const char *fields[1] = { keyName };
    size_t length = FormatJournalRecord(record, sizeof record, 'J', fields, 1);
    if (length == 0)
        return 0;
    JournalFile = JournalPath[0] == 0 ? INVALID_HANDLE_VALUE :
        CreateFileA(JournalPath, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (JournalFile != INVALID_HANDLE_VALUE &&
        (!WriteFile(JournalFile, record, (DWORD)length, &written, NULL) || written != length ||
         !FlushFileBuffers(JournalFile))) {
        CloseHandle(JournalFile);   /* a full disk: nothing changed yet, so nothing may change */
        JournalFile = INVALID_HANDLE_VALUE;
        DeleteFileA(JournalPath);   /* it names nothing yet */
        return 0;
    }
    memcpy(JournalText, record, length);
    JournalLength = length;
    JournalActive = 1;
    return 1;
}

static void DeleteJournalFile(void)
{
    if (JournalPath[0] != 0)
        DeleteFileA(JournalPath);   /* nothing to do if it fails: a journal of nothing but its header undoes nothing */
}

static void CloseJournal(void)
{
    if (JournalFile != INVALID_HANDLE_VALUE)
        CloseHandle(JournalFile);   /* nothing to do if close fails */
    JournalFile = INVALID_HANDLE_VALUE;
}

/* The journal's verdict on a prepared change: 1 go, 0 not; a change the
 * journal could not record stops the sequence. */
static int Verdict(int prepared)
{
    if (prepared == ChangeUnrecorded)
        LogFullStop = 1;
    return prepared == ChangeReady;
}

/* ---------------------------------------------------------------- the changes */

int JournalFolderMade(const char *path)
{
    return Verdict(PrepareFolder(&Seam, path));
}

int JournalNewFile(const char *path)
{
    return Verdict(PrepareNewFile(&Seam, path));
}

int JournalReplaceFile(const char *path)
{
    char kept[UNDO_PATH_SIZE];
    return Verdict(KeepAside(&Seam, path, kept));
}

int JournalKeepCopy(const char *path)
{
    char kept[UNDO_PATH_SIZE];
    return Verdict(KeepCopy(&Seam, path, kept));
}

static int JournaledAhead(const char *path)
{
    for (int i = 0; i < NewAheadCount; i++)
        if (strcmp(NewAhead[i], path) == 0)
            return 1;
    return 0;
}

void JournalNewFilesAhead(const char *const *paths, int count)
{
    int n = NewAheadCount, ok = 1, recorded = 0;
    FlushDeferred = 1;
    for (int i = 0; i < count && n < MAX_AHEAD_FILES; i++) {
        if (GetFileAttributesA(paths[i]) != INVALID_FILE_ATTRIBUTES || JournaledAhead(paths[i]))
            continue;   /* there already: journaled when it is written */
        if (!JournalNewFile(paths[i])) {
            ok = 0;
            break;
        }
        recorded = 1;
        if (CopyText(NewAhead[n], UNDO_PATH_SIZE, paths[i]))
            n++;
    }
    FlushDeferred = 0;
    if (ok && !recorded)
        return;   /* nothing new: nothing to flush */
    if (!ok || (JournalFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(JournalFile))) {
        JournalBroken = 1;   /* the records may not be on the disk: the next change stops the run */
        return;
    }
    NewAheadCount = n;
}

int JournalFileWrite(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return JournaledAhead(path) ? 1 : JournalNewFile(path);
    /* A folder of that name is no file to replace: it stays where it is,
     * and the write that follows fails on it as it always did. */
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return 1;
    return JournalReplaceFile(path);
}

/* On 95/98 the replacement is a line of WININIT.INI: the file is
 * journaled first, kept as a copy when it exists (its other lines are
 * other programs'), so a roll-back gives back the file as it was, or
 * deletes the one this run made. */
int JournalRestartReplace(const char *destination, const char *temporary)
{
    char ini[UNDO_PATH_SIZE];
    if (!IsWindowsNT() && CopyText(ini, sizeof ini, WindowsFolder) && AppendText(ini, sizeof ini, "WININIT.INI") &&
        !(SeamExists(NULL, ini) ? JournalKeepCopy(ini) : JournalNewFile(ini)))
        return 0;
    return Verdict(PrepareRestartReplace(&Seam, destination, temporary));
}

int WriteRegistryValue(HKEY root, const char *key, const char *name, DWORD type, const void *data,
                       DWORD size)
{
    HKEY handle;
    if (!Verdict(PrepareValue(&Seam, RootLetterOf(root), key, name)))
        return 0;
    if (RegCreateKeyA(root, key, &handle) != ERROR_SUCCESS)
        return 0;
    LONG set = RegSetValueExA(handle, name, 0, type, (const BYTE *)data, size);
    RegCloseKey(handle);   /* nothing to do if close fails */
    return set == ERROR_SUCCESS;
}

int JournalServiceMade(const char *name)
{
    return Verdict(PrepareService(&Seam, name));
}

void CommitRun(void)
{
    if (!JournalActive)
        return;
    if (JournalCommit(&Seam) != ChangeReady) {
        /* No commit record: the journal cannot say the run completed.
         * Leaving it would undo a whole installation at the next start, so
         * the journal goes and the kept copies stay beside their files. */
        CloseJournal();
        DeleteJournalFile();
        JournalActive = 0;
        return;
    }
    FaultPoint();   /* committed, the kept copies not yet gone */
    CloseJournal();
    int count = IndexJournal(JournalText, JournalLength, NULL, JournalOffsets);
    if (FinishCommit(JournalText, JournalLength, JournalOffsets, count, &Seam) == 0)
        DeleteJournalFile();
    JournalActive = 0;
}

int RollBackRun(void)
{
    if (!JournalActive)
        return 1;
    CloseJournal();
    JournalActive = 0;
    int count = IndexJournal(JournalText, JournalLength, NULL, JournalOffsets);
    if (PlayJournal(JournalText, JournalLength, JournalOffsets, count, &Seam) != 0)
        return 0;
    DeleteJournalFile();
    return 1;
}

/* Read the journal file back into JournalText; 0 when there is none. */
static int ReadJournalFile(void)
{
    HANDLE file = CreateFileA(JournalPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD read = 0;
    if (!ReadFile(file, JournalText, sizeof JournalText, &read, NULL))
        read = 0;   /* unreadable: nothing whole in it */
    CloseHandle(file);   /* nothing to do if close fails */
    JournalLength = read;
    return 1;
}

static void TellRecovery(const char *format, const char *caption)
{
    char text[RECOVERY_TEXT_SIZE];
    wsprintfA(text, format, Title);   /* the Title has at most 63 characters */
    ShowInstallMessageBox(NULL, text, caption, MB_OK | MB_ICONINFORMATION);
}

int RecoverInterruptedRun(const char *caption)
{
    char keyName[TITLE_TEXT_SIZE];
    if (JournalActive || !ProductJournalPath(keyName, sizeof keyName) || !ReadJournalFile())
        return RecoveryNone;
    int count = IndexJournal(JournalText, JournalLength, keyName, JournalOffsets);
    if (count == 0) {
        /* Another product's journal of the same name is left alone; one cut
         * before its header was whole named no change. */
        if (IndexJournal(JournalText, JournalLength, NULL, JournalOffsets) == 0)
            DeleteJournalFile();
        JournalLength = 0;
        return RecoveryNone;
    }
    int committed = JournalCommitted(JournalText, JournalOffsets, count);
    if (!committed && !AutoMode)
        TellRecovery("The last installation of %s did not finish. What it changed is undone now, "
                     "before this one starts.", caption);
    int failed = PlayJournal(JournalText, JournalLength, JournalOffsets, count, &Seam);
    JournalLength = 0;
    if (failed == 0) {
        DeleteJournalFile();
        return RecoveryDone;
    }
    if (committed)
        return RecoveryDone;   /* only kept copies are left; the next run deletes them */
    TellRecovery("The last installation of %s could not be undone completely: some of its files are "
                 "in use. Close every program and start again.", caption);
    return RecoveryStuck;
}
