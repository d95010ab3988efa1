/*
 * known_folders_w32.cpp -- the folders and paths start-up resolves.
 *
 * The Windows folder gets a backslash only when it lacks one (it ends in one
 * at the root of a drive); the System folder, the Programs folder and the
 * Program Files folder always get one.  Each text is read whole, up to 127
 * characters; one that cannot take its backslash within them is replaced by
 * its short path (GetShortPathNameA), and one that has none that fits
 * becomes "\" like a folder that cannot be read (known_folders.cpp).
 */
#include <windows.h>

#include <string.h>

#include "package/text.h"
#include "startup/known_folders.h"

char WindowsFolder[FOLDER_TEXT_SIZE];
char SystemFolder[FOLDER_TEXT_SIZE];
char ProgramsFolder[FOLDER_TEXT_SIZE];
char ProgramFilesFolder[FOLDER_TEXT_SIZE];
char TargetFolder[FOLDER_TEXT_SIZE];
char PackagePath[PATH_TEXT_SIZE];

int IsWindowsNT(void)
{
    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

/* Finish the folder text that folder holds as the system gave it: its
 * backslash by rule, or its short path when the backslash does not fit. */
static void FinishFolder(char *folder, int rule)
{
    char value[FOLDER_TEXT_SIZE];
    char shortForm[FOLDER_TEXT_SIZE];
    CopyText(value, sizeof value, folder);
    shortForm[0] = 0;
    if (!FolderTextFits(value, rule)) {
        DWORD n = GetShortPathNameA(value, shortForm, sizeof shortForm);
        if (n == 0 || n >= sizeof shortForm)
            shortForm[0] = 0;   /* no short form, or none that fits */
    }
    MakeFolderText(value, shortForm, rule, folder);
}

/*
 * Read a text value of key under root into folder (FOLDER_TEXT_SIZE bytes),
 * creating the key if it is absent.  The value is read with the whole
 * buffer, so one of 127 characters and its NUL fits; a longer one (or one
 * stored without its NUL that fills the buffer) does not fit and leaves
 * folder empty, as an unreadable value does.  Returns 0 when the key
 * cannot be opened.
 */
static int ReadFolderValue(HKEY root, const char *key, const char *name, char *folder)
{
    HKEY opened;
    DWORD disposition;
    char value[FOLDER_TEXT_SIZE + 1];   /* one more for the NUL a stored value may lack */
    folder[0] = 0;
    if (RegCreateKeyExA(root, key, 0, NULL, 0, KEY_READ, NULL, &opened, &disposition) != ERROR_SUCCESS)
        return 0;
    DWORD size = FOLDER_TEXT_SIZE;
    DWORD type;
    if (RegQueryValueExA(opened, name, NULL, &type, (BYTE *)value, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > FOLDER_TEXT_SIZE)
        size = 0;
    value[size] = 0;
    if (strlen(value) < FOLDER_TEXT_SIZE)
        CopyText(folder, FOLDER_TEXT_SIZE, value);
    RegCloseKey(opened);   /* nothing to do if close fails */
    return 1;
}

void ResolveWindowsFolders(void)
{
    UINT n = GetWindowsDirectoryA(WindowsFolder, FOLDER_TEXT_SIZE);
    if (n == 0 || n >= FOLDER_TEXT_SIZE)
        WindowsFolder[0] = 0;
    FinishFolder(WindowsFolder, BackslashIfAbsent);

    n = GetSystemDirectoryA(SystemFolder, FOLDER_TEXT_SIZE);
    if (n == 0 || n >= FOLDER_TEXT_SIZE)
        SystemFolder[0] = 0;
    FinishFolder(SystemFolder, BackslashAlways);
}

void ResolveProgramFolders(void)
{
    const char *shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    if (IsWindowsNT())
        ReadFolderValue(HKEY_LOCAL_MACHINE, shellFolders, "Common Programs", ProgramsFolder);
    else
        ReadFolderValue(HKEY_CURRENT_USER, shellFolders, "Programs", ProgramsFolder);
    FinishFolder(ProgramsFolder, BackslashAlways);

    if (ReadFolderValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                        "ProgramFilesDir", ProgramFilesFolder))
        FinishFolder(ProgramFilesFolder, BackslashAlways);
}

void ResolveKnownFolders(void)
{
    ResolveWindowsFolders();
    ResolveProgramFolders();
}
