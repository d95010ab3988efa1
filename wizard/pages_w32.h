/*
 * pages_w32.h -- the dialog procedures of the wizard's pages, for the page
 * list RunWizard builds.  The copy page's is engine/copy_page_w32.h.
 */
#ifndef PAGES_W32_H
#define PAGES_W32_H

#include <windows.h>

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DirectoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FinishPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

#endif
