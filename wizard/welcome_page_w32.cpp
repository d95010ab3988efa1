/*
 * welcome_page_w32.cpp -- the welcome page: the greeting, and on Next the
 * preconditions, in order: the installed copy an upgrade needs (or, for
 * "Upgrade" in its A form, may find), then the edition checks of
 * "InstallLumo".  The first that fails shows its text
 * and keeps the page; every Next repeats all of them.
 *
 * At its creation the page also records the WizardWindow and centres it,
 * and it is the page that asks the BannerWindow to close when the wizard
 * is cancelled (the property sheet tells every page created so far, and
 * this one always is).
 */
#include <windows.h>
#include <commctrl.h>

#include "package/setup_options.h"
#include "resources/resource.h"
#include "startup/known_folders.h"
#include "uninstall/installed_copy.h"
#include "uninstall/installed_copy_w32.h"
#include "package/text.h"
#include "wizard/pages_w32.h"
#include "wizard/wizard_frame_w32.h"
#include "wizard/wizard_state.h"

#define WINDOW_TITLE_SIZE 256   /* a window title read by FindDirectCDWindow, and its NUL */

/* The product's files, each behind the System folder. */
static const char ProductProgram[] = "Lumo.exe";
static const char UdfDriver[] = "ZrUDF.vxd";
static const char IoDriver[] = "IoSubSys\\ZrLumo.vxd";

/* True when a directory search for the exact path finds an entry (folders too). */
static int FileExists(const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return 1;
}

static int SystemFileExists(const char *name)
{
    char path[PATH_TEXT_SIZE];
    CopyText(path, sizeof path, SystemFolder);
    if (!AppendText(path, sizeof path, name))
        return 0;   /* a cut path would name another file */
    return FileExists(path);
}

static int FullProductPresent(void)
{
    return SystemFileExists(ProductProgram) && SystemFileExists(UdfDriver) && SystemFileExists(IoDriver);
}

static int ReaderDriversPresent(void)
{
    return !SystemFileExists(ProductProgram) && SystemFileExists(UdfDriver) && SystemFileExists(IoDriver);
}

static BOOL CALLBACK StopAtDirectCD(HWND window, LPARAM found)
{
    char title[WINDOW_TITLE_SIZE];
    if (window == BannerWindow || window == WizardWindow)
        return TRUE;   /* our own, titled with the BannerCaption, which may name DirectCD */
    if (GetWindowTextA(window, title, sizeof title) <= 0)
        return TRUE;
    CharUpperA(title);
    if (strstr(title, "DIRECTCD") == NULL)
        return TRUE;
    *(int *)found = 1;
    return FALSE;
}

/* True when a top-level window, shown or hidden, has "DIRECTCD" in its
 * title in any case: another vendor's packet-writing software runs.  The
 * banner and the wizard are passed over: they show the BannerCaption. */
static int FindDirectCDWindow(void)
{
    int found = 0;
    EnumWindows(StopAtDirectCD, (LPARAM)&found);
    return found;
}

const char *FailedPrecondition(void)
{
    if (UpgradeOn || UpgradeIfInstalled) {
        /* found: the TargetFolder is the installed folder */
        const char *refusal = DecideUpgrade(UpgradeIfInstalled, FindInstalledCopy(), &UpgradeOn);
        if (refusal != NULL)
            return refusal;
    }
    if (EditionLetter == 'R') {
        if (FullProductPresent())
            return "MsgNoKXOnLumo";
    } else if (EditionLetter == 'Y') {
        if (IsWindowsNT())
            return "MsgNoOnNT";
        if (FindDirectCDWindow())
            return "MsgDirectCDHere";
        if (ReaderDriversPresent())
            return "MsgNoLumoOnKX";
    }
    return NULL;
}

static INT_PTR OnWelcomeCreate(HWND page)
{
    static const int texts[] = { IDC_EXPLANATION, IDC_STATUS_TEXT };
    WizardWindow = GetParent(page);
    ApplyPageFonts(page, texts, 2, 0);
    SetScriptText(page, IDC_EXPLANATION, "MsgExpl1");
    CenterWizardWindow(WizardWindow);
    if (AutoMode) {
        StartAutoAdvance(page);
        EnableWindow(GetDlgItem(WizardWindow, IDCANCEL), FALSE);
    }
    return TRUE;
}

static INT_PTR OnWelcomeNotify(HWND page, const NMHDR *note)
{
    switch (note->code) {
    case PSN_SETACTIVE:
        PostWizardButtons(PSWIZB_NEXT);
        SetScriptText(page, IDC_STATUS_TEXT, CopyingStarted ? "MsgStatus1b" : "MsgStatus1a");
        return TRUE;
    case PSN_KILLACTIVE:
        PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return TRUE;
    case PSN_WIZNEXT: {
        const char *refusal = FailedPrecondition();
        if (refusal != NULL) {
            RefuseNext(page, refusal);
            SetPageResult(page, -1);
        } else if (UpgradeOn && UpgradeIfInstalled) {
            /* An installed copy found for the A form: on to the copy page
             * as a Y upgrade goes, past the directory page the list holds
             * for a fresh install. */
            SetPageResult(page, IDD_COPY_PAGE);
        }
        return TRUE;
    }
    case PSN_QUERYCANCEL:
        /* Once copying has begun a cancel rolls the installation back, so
         * it is asked here as on every other page, also in a wizard
         * without a directory page (Back from the finished copy). */
        if (DirectoryPageSeen || CopyingStarted) {
            SetPageResult(page, ConfirmCancel(page) ? FALSE : TRUE);
        } else {
            CancelRequested = 1;   /* nothing chosen or changed yet: no question */
            SetPageResult(page, FALSE);
        }
        return TRUE;
    case PSN_RESET:
        PostMessageA(BannerWindow, WM_CLOSE, 0, 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnWelcomeCreate(page);
    case WM_NOTIFY:
        return OnWelcomeNotify(page, (const NMHDR *)lParam);
    case WM_TIMER:
        return OnAutoAdvance(page, wParam, PSBTN_NEXT);
    case WM_COMMAND:
        return TRUE;   /* the page's controls send nothing it acts on */
    }
    return FALSE;
}
