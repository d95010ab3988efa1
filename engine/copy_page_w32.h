/*
 * copy_page_w32.h -- the copy page, which runs the installation sequence
 * inside one timer message the first time it becomes active.
 */
#ifndef COPY_PAGE_W32_H
#define COPY_PAGE_W32_H

#include <windows.h>

INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

#endif
