/*
 * uninstall_engine_w32.cpp -- the uninstall engine's passes over the log.
 *
 * Each pass walks the records from LogStart in log order; nothing is taken
 * in reverse, except that logged directories are removed innermost first
 * before any is reported (directory_removal.cpp), so only a folder that
 * holds something other than the installation's own empty folders is
 * reported and kept.  The decisions that need no system (companions, key
 * names, the registry keys of a record, the listing rules, the order of
 * the directories) are in removal_plan.cpp, file_list.cpp and
 * directory_removal.cpp.  The engine pumps no messages: it blocks the one GUI
 * thread for its whole run, waits included.  Its message boxes have no
 * owner window.
 *
 * A record whose value is longer than the 511 characters a reader holds is
 * passed over in every pass: cut short, it would name some other file.
 */
#include "uninstall/uninstall_engine_w32.h"

#include <windows.h>

#include <stdarg.h>
#include <string.h>

#include "engine/uninstaller_registration.h"
#include "package/message_log_w32.h"
#include "package/messages_w32.h"
#include "package/script.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "wizard/wizard_state.h"
#include "uninstall/directory_removal.h"
#include "uninstall/file_list.h"
#include "uninstall/log.h"
#include "uninstall/removal_plan.h"

int RemoveStopReason;
int RemoveLeftForRestart;
int RemoveFailedFiles;
char UninstallCaption[UNINSTALL_CAPTION_SIZE];
char LogPath[FOLDER_TEXT_SIZE];

#define PRODUCT_WINDOW_WAIT_MS  3000   /* for a product program to close its window */
#define FINAL_WAIT_MS           1000   /* before returning, as the system settles */
#define PRODUCT_CLOSE_PARAM     69     /* WM_CLOSE's wParam: the product's programs know it as the installer's */

/* State of one run. */
static int FullRemoval;
static char ProductPrograms[2][ENGINE_PATH_SIZE];
static const char *const ProductClasses[2] = { "ZQLUMO", "ZQLUMOVD" };

/* True when a directory search for the exact path finds an entry (files
 * and folders alike). */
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
 * Show the engine's message key, formatted with the arguments that follow,
 * with no owner and the UninstallCaption.
 */
static int EngineMessage(const char *key, UINT flags, ...)
{
    va_list args;
    va_start(args, flags);
    char message[MESSAGE_TEXT_SIZE];
    FormatScriptTextV(key, message, args);
    va_end(args);
    return ShowMessageBox(NULL, message, UninstallCaption, flags);
}

/* The first complete record at or after at whose value fits whole, with
 * its letter and value stored; NULL at the end of the log.  Lines that are
 * no complete record are passed over in every pass. */
static char *ReadRecord(char *at, char *letter, char *value)
{
    for (at = (char *)FindLogRecord(at); at != NULL;
         at = (char *)FindLogRecord(at + CompleteRecordLength(at))) {
        NextLogRecord(at, letter, value, LOG_VALUE_SIZE);
        if (RecordValueFits(at, LOG_VALUE_SIZE))
            return at;
    }
    return NULL;
}

static char *AfterRecord(char *at)
{
    return at + CompleteRecordLength(at);
}

#define FOR_EACH_RECORD(at, letter, value) \
    for (char *at = ReadRecord(SetupScript + LogStart, &letter, value); at != NULL; \
         at = ReadRecord(AfterRecord(at), &letter, value))

static int IsFileRecord(char letter)
{
    return letter == 'F' || letter == 'P';
}

/* Which of the two product programs path is, or -1. */
static int ProductProgramOf(const char *path)
{
    for (int i = 0; i < 2; i++)
        if (ProductPrograms[i][0] != 0 && SameTextIgnoringCase(path, ProductPrograms[i]))
            return i;
    return -1;
}

int ListDirectoryEntries(const char *pattern)
{
    ResetFileList();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int counted = 0;
    do {
        if (!AddListingEntry(found.cFileName, &counted))
            break;
    } while (FindNextFileA(search, &found));
    FindClose(search);   /* nothing to do if close fails */
    return ListingResult(counted);
}

/* Pattern of a folder's entries: folder + "\*.*"; 0 when it does not fit. */
static int FolderPattern(const char *folder, char *pattern)
{
    return CopyText(pattern, ENGINE_PATH_SIZE, folder) &&
           AppendText(pattern, ENGINE_PATH_SIZE, "\\*.*");
}

/*
 * Files missing: under full removal S and Q records become F records first.
 * Returns 1 to go on, 0 when the user answered No to "UnistalErr1".
 */
static int CheckMissingFiles(void)
{
    char letter;
    char value[LOG_VALUE_SIZE];
    int count = 0;
    ResetFileList();
    FOR_EACH_RECORD(at, letter, value) {
        if (FullRemoval && (letter == 'Q' || letter == 'S')) {
            at[0] = 'F';
            letter = 'F';
        }
        if (IsFileRecord(letter) && !FileExists(value)) {
            count++;
            AddToFileList(value);
        }
    }
    if (count == 0)
        return 1;
    return EngineMessage("UnistalErr1", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1,
                             count, FileList) != IDNO;
}

/*
 * Files in use: every existing file of an F or P record and its companions
 * must open for writing with no sharing.  The product's programs are left
 * out; their windows are closed when they are removed.  Returns 1 to go on,
 * 0 after "UnistalErr2".
 */
static int CheckFilesInUse(void)
{
    char letter;
    char value[LOG_VALUE_SIZE];
    char path[ENGINE_PATH_SIZE];
    int count = 0;
    ResetFileList();
    FOR_EACH_RECORD(at, letter, value) {
        if (!IsFileRecord(letter) || ProductProgramOf(value) >= 0)
            continue;
        CopyText(path, sizeof path, value);
        do {
            if (!FileExists(path))
                continue;
            HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, NULL);
            if (file == INVALID_HANDLE_VALUE) {
                count++;
                AddToFileList(path);
            } else {
                CloseHandle(file);   /* nothing to do if close fails */
            }
        } while (NextCompanionPath(path));
    }
    if (count == 0)
        return 1;
    EngineMessage("UnistalErr2", MB_OK | MB_ICONINFORMATION, count, FileList);
    return 0;
}

/* The log file and "LogEvnts.dat" beside it; results not tested. */
static void DeleteLogFile(void)
{
    char events[ENGINE_PATH_SIZE];
    if (LogPath[0] == 0 || !FileExists(LogPath))
        return;
    DeleteFileA(LogPath);
    if (BuildLogEventsPath(LogPath, events, sizeof events))
        DeleteFileA(events);
}

/* Ask the product program's window, if one is open, to close.  Returns 1
 * when none is left, 0 after "UnistalErr2" naming the program. */
static int CloseProductWindow(int program, const char *path)
{
    HWND window = FindWindowA(ProductClasses[program], NULL);
    if (window == NULL)
        return 1;
    PostMessageA(window, WM_CLOSE, PRODUCT_CLOSE_PARAM, 0);
    Sleep(PRODUCT_WINDOW_WAIT_MS);
    if (FindWindowA(ProductClasses[program], NULL) == NULL)
        return 1;
    ResetFileList();
    AddToFileList(path);
    EngineMessage("UnistalErr2", MB_OK | MB_ICONINFORMATION, 1, FileList);
    return 0;
}

/* Remove path's folder when the path's deletion left it empty. */
static void RemoveFolderIfEmpty(const char *path)
{
    char folder[ENGINE_PATH_SIZE];
    char pattern[ENGINE_PATH_SIZE];
    if (!FolderOfPath(path, folder, sizeof folder) || !FolderPattern(folder, pattern))
        return;
    if (ListDirectoryEntries(pattern) == 1)
        RemoveDirectoryA(folder);   /* result not tested: a folder in use stays */
}

/*
 * Have the system delete path at the next restart, for an uninstall whose
 * file is still in use when its turn comes (a product program whose window
 * closed while its process runs on, which the in-use check leaves out).
 * On NT the system keeps the request (MoveFileExA, which needs the right
 * to write the machine's settings).  On 95/98 it is a "NUL=" line in the
 * [Rename] section of WININIT.INI, under the file's short name, since that
 * section is read before Windows starts.  The profile calls keep one value
 * per name, so a second "NUL=" line would replace the first, whoever wrote
 * it: while one is there, nothing is written and the file counts as not
 * deleted.  Returns 1 when the deletion was scheduled.
 */
static int DeleteAtRestart(const char *path)
{
    if (IsWindowsNT())
        return MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT) ? 1 : 0;
    char ini[ENGINE_PATH_SIZE];
    char shortPath[ENGINE_PATH_SIZE];
    char existing[8];
    if (!CopyText(ini, sizeof ini, WindowsFolder) || !AppendText(ini, sizeof ini, "WININIT.INI"))
        return 0;
    if (GetPrivateProfileStringA("Rename", "NUL", "", existing, sizeof existing, ini) != 0)
        return 0;
    DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
    if (n == 0 || n >= sizeof shortPath)
        return 0;
    return WritePrivateProfileStringA("Rename", "NUL", shortPath, ini) ? 1 : 0;
}

/* Delete the files of F and P records with their companions.  Returns 1,
 * or 0 when a product window stayed open.  A file that cannot be deleted
 * is deleted at the next restart when the system takes that
 * (RemoveLeftForRestart); otherwise it is reported with "UnistalErr3"
 * (RemoveFailedFiles). */
static int RemoveFiles(void)
{
    char letter;
    char value[LOG_VALUE_SIZE];
    char path[ENGINE_PATH_SIZE];
    FOR_EACH_RECORD(at, letter, value) {
        if (!IsFileRecord(letter))
            continue;
        int program = ProductProgramOf(value);
        if (program >= 0 && !CloseProductWindow(program, value))
            return 0;
        CopyText(path, sizeof path, value);
        do {
            if (!FileExists(path))
                continue;
            if (!DeleteFileA(path)) {
                if (DeleteAtRestart(path)) {
                    RemoveLeftForRestart = 1;
                } else {
                    RemoveFailedFiles = 1;
                    EngineMessage("UnistalErr3", MB_OK | MB_ICONINFORMATION, path);
                }
            }
            RemoveFolderIfEmpty(path);
        } while (NextCompanionPath(path));
    }
    return 1;
}

/* The directory calls of RemoveLoggedDirectories over the system. */
static int DirectoryExists(void *, const char *folder)
{
    return FileExists(folder);
}

static int ListDirectory(void *, const char *folder)
{
    char pattern[ENGINE_PATH_SIZE];
    return FolderPattern(folder, pattern) ? ListDirectoryEntries(pattern) : 0;
}

static int RemoveEmptyFolder(void *, const char *folder)
{
    return RemoveDirectoryA(folder) ? 1 : 0;
}

static void ReportDirectory(void *, const char *folder)
{
    EngineMessage("UnistalErr4", MB_OK | MB_ICONINFORMATION, folder, FileList);
}

/*
 * Remove every logged directory that is empty, innermost first, then
 * report the others.  Taken in log order, outermost first, a folder whose
 * logged subfolder is empty but still there would be reported as holding
 * "other files" (the subfolder, made by this installation) and kept,
 * although the subfolder goes a moment later; and passes repeated until
 * none removes a folder cost the square of the depth.
 */
static void RemoveDirectories(void)
{
    DirectoryOps ops = { NULL, DirectoryExists, ListDirectory, RemoveEmptyFolder, ReportDirectory };
    RemoveLoggedDirectories(SetupScript + LogStart, &ops);
}

/* Stop the driver service and, only if it is stopped, delete it.  The
 * result is not reported: a driver that refuses to stop keeps its service.
 * A driver that is not running is stopped already: ControlService answers
 * it with ERROR_SERVICE_NOT_ACTIVE, and taking that for a refusal would
 * keep the service of every driver that was never loaded or was unloaded
 * before the uninstall, which a full removal is meant to delete. */
static void StopAndDeleteService(SC_HANDLE manager, const char *name)
{
    SERVICE_STATUS status;
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    if (service == NULL)
        return;
    if (ControlService(service, SERVICE_CONTROL_STOP, &status) ||
        GetLastError() == ERROR_SERVICE_NOT_ACTIVE)
        DeleteService(service);   /* result not tested */
    CloseServiceHandle(service);  /* nothing to do if close fails */
}

static HKEY RootKey(int root)
{
    switch (root) {
    case KeyRootCurrentUser:  return HKEY_CURRENT_USER;
    case KeyRootLocalMachine: return HKEY_LOCAL_MACHINE;
    default:                  return HKEY_CLASSES_ROOT;
    }
}

#define KEY_TREE_PATH_SIZE 1024   /* a key and the subkeys below it, with the NUL */
#define SUBKEY_NAME_SIZE   256    /* one subkey's name, with the NUL (the system's limit is 255) */

/*
 * Delete the key name under root with all its subkeys, deepest first.  On
 * Windows 95/98 RegDeleteKeyA deletes a whole subtree itself; on NT it
 * deletes only a key without subkeys, so a product's settings key with
 * subkeys stayed.  Walking down to a key without subkeys and deleting it,
 * again and again, gives NT the same result.  Every deletion removes a key
 * or ends the walk: a subkey that cannot be opened or deleted (no access),
 * or whose path would not fit the buffer, stops it, and what is left
 * stays.  Results are not reported.
 */
static void DeleteKeyTree(HKEY root, const char *name)
{
    char path[KEY_TREE_PATH_SIZE];
    char subkey[SUBKEY_NAME_SIZE];
    if (!CopyText(path, sizeof path, name))
        return;
    size_t top = strlen(path);
    while (top > 0 && path[top - 1] == '\\')
        path[--top] = 0;   /* "Vendor\Product\" names the key "Vendor\Product" */
    for (;;) {
        HKEY key;
        if (RegOpenKeyExA(root, path, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
            return;   /* no such key, or no access */
        DWORD size = sizeof subkey;
        LONG found = RegEnumKeyExA(key, 0, subkey, &size, NULL, NULL, NULL, NULL);
        RegCloseKey(key);   /* nothing to do if close fails */
        if (found == ERROR_SUCCESS) {
            if (!AppendText(path, sizeof path, "\\") || !AppendText(path, sizeof path, subkey))
                return;
            continue;
        }
        if (RegDeleteKeyA(root, path) != ERROR_SUCCESS || strlen(path) <= top)
            return;
        *strrchr(path, '\\') = 0;   /* back to the parent: it was below the top key */
    }
}

/* Registry keys and, under full removal, driver services.  Records with an
 * empty value are passed over.  Failures are silent.  Every key goes with
 * its subkeys, on NT as on 95/98 (DeleteKeyTree). */
static void RemoveKeysAndServices(void)
{
    char letter;
    char value[LOG_VALUE_SIZE];
    RecordKey keys[MAX_RECORD_KEYS];
    FOR_EACH_RECORD(at, letter, value) {
        if (value[0] == 0)
            continue;
        if (letter == 'N' || letter == 'n') {
            if (!FullRemoval)
                continue;
            SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
            if (manager == NULL)
                continue;
            StopAndDeleteService(manager, value);
            CloseServiceHandle(manager);   /* nothing to do if close fails */
            continue;
        }
        int n = RecordKeys(letter, value, keys);
        for (int i = 0; i < n; i++)
            DeleteKeyTree(RootKey(keys[i].root), keys[i].name);
    }
}

/*
 * The uninstall registration under UninstallKeyName.  An empty key name (a
 * Title of blanks only) would name the Uninstall key itself, which holds
 * every product's registration: nothing is deleted then.
 */
static void RemoveRegistration(void)
{
    char key[UNINSTALL_KEY_SIZE];
    if (!BuildUninstallKeyPath(Title, key, sizeof key))
        return;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);   /* result not tested */
}

int RemoveInstallation(void)
{
    RemoveStopReason = RemoveCompleted;
    RemoveLeftForRestart = 0;
    RemoveFailedFiles = 0;
    int shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    FullRemoval = shift && control;
    BuildProductProgramPath(SystemFolder, "Lumo.exe", ProductPrograms[0], ENGINE_PATH_SIZE);
    BuildProductProgramPath(SystemFolder, "LumoVD.exe", ProductPrograms[1], ENGINE_PATH_SIZE);

    if (!CheckMissingFiles()) {
        RemoveStopReason = RemoveDeclined;
        return 0;
    }
    if (!CheckFilesInUse()) {
        RemoveStopReason = RemoveFilesInUse;
        return 0;
    }
    DeleteLogFile();
    if (!RemoveFiles()) {
        RemoveStopReason = RemoveWindowOpen;
        return 0;
    }
    RemoveDirectories();
    RemoveKeysAndServices();
    RemoveRegistration();
    Sleep(FINAL_WAIT_MS);
    return 1;
}
