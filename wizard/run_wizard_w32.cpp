/*
 * run_wizard_w32.cpp -- RunWizard: the BannerWindow, the page list and the
 * modal wizard, then the message loop until the BannerWindow is gone.
 *
 * The run's exit code travels with the quit message: the BannerWindow's
 * close chooses it (wizard/banner_w32.cpp), and its destruction posts it.
 */
#include "startup/run_wizard_w32.h"

#include <windows.h>
#include <commctrl.h>

#include "engine/copy_page_w32.h"
#include "package/loading_w32.h"
#include "package/setup_options.h"
#include "package/system_dll_w32.h"
#include "resources/resource.h"
#include "startup/exit_codes.h"
#include "startup/startup_w32.h"
#include "wizard/pages_w32.h"
#include "wizard/wizard_frame_w32.h"
#include "wizard/wizard_state.h"

#define MAX_PAGES 4

static PROPSHEETPAGEA Pages[MAX_PAGES];

static void AddPage(int *count, int templateId, DLGPROC proc)
{
    PROPSHEETPAGEA *page = &Pages[(*count)++];
    ZeroMemory(page, sizeof *page);
    page->dwSize = sizeof *page;
    page->dwFlags = PSP_USETITLE;
    page->hInstance = ModuleInstance;
    page->pszTemplate = MAKEINTRESOURCEA(templateId);
    page->pfnDlgProc = proc;
    page->pszTitle = BannerCaption;   /* the sheet shows a page's title as its own */
}

/* Welcome, directory (only with a DefaultTargetFolder and no upgrade;
 * the A form of "Upgrade" has it, and the welcome page passes it over when
 * it finds the installed copy), copy, finish.  Returns the number of pages. */
static int BuildPageList(void)
{
    int count = 0;
    AddPage(&count, IDD_WELCOME_PAGE, WelcomePageProc);
    if (DefaultTargetFolder[0] != 0 && !UpgradeOn)
        AddPage(&count, IDD_DIRECTORY_PAGE, DirectoryPageProc);
    AddPage(&count, IDD_COPY_PAGE, CopyPageProc);
    AddPage(&count, IDD_FINISH_PAGE, FinishPageProc);
    return count;
}

static void RunPropertySheet(void)
{
    PROPSHEETHEADERA sheet;
    ZeroMemory(&sheet, sizeof sheet);
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_USEHICON;
    sheet.hwndParent = BannerWindow;
    sheet.hInstance = ModuleInstance;
    sheet.hIcon = LoadIconA(ModuleInstance, MAKEINTRESOURCEA(IDI_SETUP));
    sheet.pszCaption = NULL;
    sheet.nPages = BuildPageList();
    sheet.nStartPage = 0;
    sheet.ppsp = Pages;
    INT_PTR shown = SystemDll.PropertySheetA(&sheet);   /* its result is not used: the pages ended the run */
    /*
     * Nothing may leave the loop below waiting behind a disabled banner: a
     * wizard that could not be shown (or whose first page was never made)
     * posted no close, and one that ended some other way may not have
     * either.  Ask for the close when none is waiting; a second close
     * after the first has destroyed the window goes nowhere.
     */
    MSG pending;
    if (shown == -1 || WizardWindow == NULL) {
        if (WizardExitCode < 0)
            WizardExitCode = EXIT_NO_WIZARD;
    }
    if (IsWindow(BannerWindow) && !PeekMessageA(&pending, BannerWindow, WM_CLOSE, WM_CLOSE, PM_NOREMOVE))
        PostMessageA(BannerWindow, WM_CLOSE, 0, 0);
}

int RunWizard(void)
{
    if (!RegisterBannerClass() || (BannerWindow = CreateBannerWindow()) == NULL) {
        if (DialogsFont != NULL) {   /* no BannerWindow will delete it */
            DeleteObject(DialogsFont);
            DialogsFont = NULL;
        }
        return EXIT_NO_WIZARD;
    }
    RunPropertySheet();
    MSG msg;
    BOOL got;
    while ((got = GetMessageA(&msg, NULL, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (got == 0)
        return (int)msg.wParam;   /* the code the BannerWindow's close chose */
    return BannerExitCode() >= 0 ? BannerExitCode() : EXIT_NO_WIZARD;   /* the loop itself failed */
}
