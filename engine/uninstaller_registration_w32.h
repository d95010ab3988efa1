/*
 * uninstaller_registration_w32.h -- make the installation removable: the
 * uninstaller program, the registration in the system's list of installed
 * software, the U record and the UninstallLogFile.
 */
#ifndef UNINSTALLER_REGISTRATION_W32_H
#define UNINSTALLER_REGISTRATION_W32_H

#include <windows.h>

/* 1 when the uninstaller program and the log file were written, 0 after
 * showing "MsgErrCopyFile" (owner page).  When the log had no room for the
 * U record, nothing was written and LogFullStop is set: the installation
 * must stop. */
int RegisterUninstaller(HWND page);

#endif
