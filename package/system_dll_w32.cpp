/*
 * system_dll_w32.cpp -- load the system DLLs outside the known set from
 * the System folder by full path (see system_dll_w32.h).
 *
 * Platform behaviour:
 *  - LoadLibraryExA with LOAD_WITH_ALTERED_SEARCH_PATH looks for the
 *    loaded DLL's own imports in its folder (the System folder) before the
 *    program's folder.  Should a system refuse the flag, the plain load of
 *    the same full path is tried.
 *  - A DLL already loaded is found again by its name, whoever asks for it
 *    later by name alone (shell32 importing comctl32, ole32 loading
 *    shell32 for the shell's link object), so each is loaded here before
 *    the ones that use it, and all before the wizard starts: version and
 *    lz32, which need only the known DLLs, then comctl32, ole32, shell32.
 *    Wine's own comctl32 and shell32 ask for version.dll by name.
 */
#include "package/system_dll_w32.h"

#include "package/text.h"
#include "startup/known_folders.h"

#define DLL_PATH_SIZE (FOLDER_TEXT_SIZE + 16)   /* the System folder and a DLL's 8.3 name */

SystemDllFunctions SystemDll;

HMODULE LoadSystemDll(const char *name)
{
    char path[DLL_PATH_SIZE];
    /* "C:\" or "\\server\": a folder text that is not a full path would
     * make the load search for the name after all. */
    int full = (SystemFolder[0] != 0 && SystemFolder[1] == ':' && SystemFolder[2] == '\\') ||
               (SystemFolder[0] == '\\' && SystemFolder[1] == '\\');
    if (!full || !CopyText(path, sizeof path, SystemFolder) || !AppendText(path, sizeof path, name))
        return NULL;
    HMODULE module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == NULL)
        module = LoadLibraryA(path);
    return module;
}

/* Take one function of module into *slot; 1 when it is there. */
template <typename Fn> static int Take(HMODULE module, const char *name, Fn *slot)
{
    *slot = module != NULL ? (Fn)(void *)GetProcAddress(module, name) : NULL;
    return *slot != NULL;
}

int LoadSystemDlls(void)
{
    SystemDllFunctions &f = SystemDll;
    HMODULE version = LoadSystemDll("version.dll");
    int ok = Take(version, "GetFileVersionInfoSizeA", &f.GetFileVersionInfoSizeA);
    ok = Take(version, "GetFileVersionInfoA", &f.GetFileVersionInfoA) && ok;
    ok = Take(version, "VerQueryValueA", &f.VerQueryValueA) && ok;
    HMODULE lz = LoadSystemDll("lz32.dll");
    ok = Take(lz, "LZOpenFileA", &f.LZOpenFileA) && ok;
    ok = Take(lz, "LZSeek", &f.LZSeek) && ok;
    ok = Take(lz, "LZRead", &f.LZRead) && ok;
    ok = Take(lz, "LZClose", &f.LZClose) && ok;
    HMODULE comctl = LoadSystemDll("comctl32.dll");
    ok = Take(comctl, "InitCommonControls", &f.InitCommonControls) && ok;
    ok = Take(comctl, "PropertySheetA", &f.PropertySheetA) && ok;
    HMODULE ole = LoadSystemDll("ole32.dll");
    ok = Take(ole, "CoInitialize", &f.CoInitialize) && ok;
    ok = Take(ole, "CoCreateInstance", &f.CoCreateInstance) && ok;
    ok = Take(ole, "CoUninitialize", &f.CoUninitialize) && ok;
    HMODULE shell = LoadSystemDll("shell32.dll");
    ok = Take(shell, "SHBrowseForFolderA", &f.SHBrowseForFolderA) && ok;
    ok = Take(shell, "SHGetPathFromIDListA", &f.SHGetPathFromIDListA) && ok;
    ok = Take(shell, "SHGetMalloc", &f.SHGetMalloc) && ok;
    return ok;
}
