/*
 * main_w32.cpp -- the entry point of setup.exe.
 *
 * Start-up keeps the module instance, assembles the segment marker and
 * looks for the package behind the program image.  The bare program image
 * carries no package and so ends with the invalid-package message.
 */
#include <windows.h>
#include <lzexpand.h>

#include "package/container.h"
#include "package/file_seam_w32.h"
#include "startup/command_line.h"
#include "startup/exit_codes.h"
#include "startup/known_folders.h"
#include "uninstall/uninstall_mode_w32.h"

HINSTANCE ModuleInstance;         /* the instance passed to WinMain */

static const char InvalidPackageText[] =
    "The setup file is invalid, corrupted or a virus has modified it. "
    "The installer/uninstaller must abort.";

static int PackageHasSegments(void)
{
    OFSTRUCT of;
    INT lz = LZOpenFileA(PackagePath, &of, OF_READ);
    if (lz < 0)
        return 0;
    FileSeam seam;
    LzSeam(&seam, &lz);
    long first = FindSegmentMarker(&seam, 0);
    long second = first < 0 ? -1 : FindSegmentMarker(&seam, first + SEGMENT_MARKER_LENGTH);
    LZClose(lz);
    return second >= 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int)
{
    ModuleInstance = instance;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    AssembleSegmentMarker();
    GetModuleFileNameA(instance, PackagePath, sizeof PackagePath);
    const char *logPath;
    if (ScanCommandLine(cmdLine, &AutoMode, &logPath) == RunUninstall)
        return RunUninstallMode(logPath);
    if (!PackageHasSegments()) {
        MessageBoxA(NULL, InvalidPackageText, "Setup", MB_ICONERROR);
        return EXIT_INVALID_PACKAGE;
    }
    return EXIT_DONE;
}
