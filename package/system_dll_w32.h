/*
 * system_dll_w32.h -- the system DLLs outside the set every process has,
 * taken from the System folder by their full path.
 *
 * An installer is often started from a download folder, and the loader
 * looks for an imported DLL in the program's own folder first unless the
 * system counts it among its known DLLs.  kernel32, user32, gdi32 and
 * advapi32 are known (and loaded into every process) on Windows 95/98 and
 * NT 4.0, so they stay imported.  The others the program uses (comctl32,
 * ole32, shell32, lz32, version) are loaded here by full path at start-up,
 * before anything else could ask for them by name, and called through
 * SystemDll; a DLL of the same name beside the package is never loaded.
 */
#ifndef SYSTEM_DLL_W32_H
#define SYSTEM_DLL_W32_H

#include <windows.h>
#include <commctrl.h>
#include <lzexpand.h>
#include <objbase.h>
#include <shlobj.h>

/* The functions taken from those DLLs, with the SDK's own declarations;
 * all filled by LoadSystemDlls. */
struct SystemDllFunctions {
    decltype(&::InitCommonControls) InitCommonControls;          /* comctl32 */
    decltype(&::PropertySheetA) PropertySheetA;
    decltype(&::CoInitialize) CoInitialize;                      /* ole32 */
    decltype(&::CoCreateInstance) CoCreateInstance;
    decltype(&::CoUninitialize) CoUninitialize;
    decltype(&::SHBrowseForFolderA) SHBrowseForFolderA;          /* shell32 */
    decltype(&::SHGetPathFromIDListA) SHGetPathFromIDListA;
    decltype(&::SHGetMalloc) SHGetMalloc;
    decltype(&::LZOpenFileA) LZOpenFileA;                        /* lz32 */
    decltype(&::LZSeek) LZSeek;
    decltype(&::LZRead) LZRead;
    decltype(&::LZClose) LZClose;
    decltype(&::GetFileVersionInfoSizeA) GetFileVersionInfoSizeA;  /* version */
    decltype(&::GetFileVersionInfoA) GetFileVersionInfoA;
    decltype(&::VerQueryValueA) VerQueryValueA;
};
extern SystemDllFunctions SystemDll;   /* set by LoadSystemDlls, before any call */

/*
 * Load name (a file name such as "comctl32.dll") from the System folder
 * by its full path, with the DLLs it imports looked for in the System
 * folder too.  Returns the module, or NULL when the System folder is not
 * known as a full path or the DLL cannot be loaded.  The module stays
 * loaded for the rest of the process.
 */
HMODULE LoadSystemDll(const char *name);

/*
 * Load every DLL of SystemDll, each before the ones that import it
 * (version before comctl32, comctl32 before shell32), and take their
 * functions.  Needs the
 * SystemFolder (ResolveWindowsFolders).  Returns 1 when every function is
 * there, else 0: the program cannot run and ends.
 */
int LoadSystemDlls(void);

#endif
