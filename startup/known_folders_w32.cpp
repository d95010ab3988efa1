/*
 * known_folders_w32.cpp -- the folders and paths start-up resolves.
 *
 * The Windows folder gets a backslash only when it lacks one (it ends in one
 * at the root of a drive); the System folder, the Programs folder and the
 * Program Files folder always get one.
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

/* Read a text value of key under root into folder (FOLDER_TEXT_SIZE bytes),
 * creating the key if it is absent.  Returns 0 when the key cannot be opened;
 * an unreadable value leaves folder empty. */
static int ReadFolderValue(HKEY root, const char *key, const char *name, char *folder)
{
    HKEY opened;
    DWORD disposition;
    folder[0] = 0;
    if (RegCreateKeyExA(root, key, 0, NULL, 0, KEY_READ, NULL, &opened, &disposition) != ERROR_SUCCESS)
        return 0;
    DWORD size = FOLDER_TEXT_SIZE - 1;   /* keep room for the NUL a stored value may lack */
    DWORD type;
    if (RegQueryValueExA(opened, name, NULL, &type, (BYTE *)folder, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        size = 0;
    folder[size < FOLDER_TEXT_SIZE ? size : FOLDER_TEXT_SIZE - 1] = 0;
    RegCloseKey(opened);   /* nothing to do if close fails */
    return 1;
}

void ResolveWindowsFolders(void)
{
    UINT n = GetWindowsDirectoryA(WindowsFolder, FOLDER_TEXT_SIZE);
    if (n == 0 || n >= FOLDER_TEXT_SIZE)
        WindowsFolder[0] = 0;
    n = strlen(WindowsFolder);
    if (n == 0 || WindowsFolder[n - 1] != '\\')
        AppendText(WindowsFolder, FOLDER_TEXT_SIZE, "\\");

    n = GetSystemDirectoryA(SystemFolder, FOLDER_TEXT_SIZE);
    if (n == 0 || n >= FOLDER_TEXT_SIZE)
        SystemFolder[0] = 0;
    AppendText(SystemFolder, FOLDER_TEXT_SIZE, "\\");
}

void ResolveProgramFolders(void)
{
    const char *shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    if (IsWindowsNT())
        ReadFolderValue(HKEY_LOCAL_MACHINE, shellFolders, "Common Programs", ProgramsFolder);
    else
        ReadFolderValue(HKEY_CURRENT_USER, shellFolders, "Programs", ProgramsFolder);
    AppendText(ProgramsFolder, FOLDER_TEXT_SIZE, "\\");

    if (ReadFolderValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                        "ProgramFilesDir", ProgramFilesFolder))
        AppendText(ProgramFilesFolder, FOLDER_TEXT_SIZE, "\\");
}

void ResolveKnownFolders(void)
{
    ResolveWindowsFolders();
    ResolveProgramFolders();
}
