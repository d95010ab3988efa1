/*
 * copy_page_w32.h -- the copy page, which runs the installation sequence
 * inside one timer message the first time it becomes active.
 */
#ifndef COPY_PAGE_W32_H
#define COPY_PAGE_W32_H

#include <windows.h>

INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

/*
 * The installation sequence, once per process: the free-space check, the
 * target folder's missing levels, the items, the registry values, the
 * driver and the uninstaller's registration.  page shows the progress and
 * owns the messages; NULL in the silent run, where nothing is shown.
 * Returns 1 when it completed (CopyingActive cleared); 0 when it stopped
 * (too little space, a failed extraction, a confirmed cancel, a full log):
 * CancelRequested is then set and the caller ends the run, which rolls
 * back what the log holds.
 */
int RunInstallSequence(HWND page);

#endif
