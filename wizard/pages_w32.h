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

/* The welcome page's preconditions, in order (for an upgrade the installed
 * copy, which sets the TargetFolder; then the edition checks).  Returns
 * NULL when all passed, else the script key of the refusal's text. */
const char *FailedPrecondition(void);

/* The directory page's folder test on text (wizard/folder_test.h decides,
 * a test file is created and deleted).  Returns 1 when the folder became
 * the TargetFolder, 0 when it is refused (TargetFolder unchanged). */
int TestTargetFolder(const char *text);

#endif
