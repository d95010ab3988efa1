/*
 * finish_page_w32.cpp -- the finish page: the installation is complete, a
 * details list of everything the log records, and on Finish the restart
 * question when a restart is due.  In an upgrade neither Back nor Cancel
 * is allowed here.
 *
 * The page is first created after the installation sequence has ended, so
 * its list, built once at creation, holds the whole log.
 */
#include <windows.h>
#include <commctrl.h>

#include "engine/undo_w32.h"
#include "engine/restart_w32.h"
#include "package/messages_w32.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "package/text.h"
#include "resources/resource.h"
#include "uninstall/log.h"
#include "wizard/details_text.h"
#include "wizard/pages_w32.h"
#include "wizard/wizard_frame_w32.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

static char DetailsText[DETAILS_TEXT_SIZE];
static int DetailsShown;   /* the list is in view instead of the picture and the explanation */

/* A FormatDetailLine over the script's texts. */
static void FormatFromScript(void *, const char *key, const char *value, const char *second,
                             char *line, size_t lineSize)
{
    char formatted[MESSAGE_TEXT_SIZE];
    FormatScriptText(key, formatted, value, second);
    CopyText(line, lineSize, formatted);   /* a longer line is cut to the line's 511 characters */
}

static void ToggleDetails(HWND page)
{
    DetailsShown = !DetailsShown;
    SetScriptText(page, IDC_DETAILS_BUTTON, DetailsShown ? "MsgUndetailButt4" : "MsgDetailButt4");
    ShowWindow(GetDlgItem(page, IDC_DETAILS_LIST), DetailsShown ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_SIDE_PICTURE), DetailsShown ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(page, IDC_EXPLANATION), DetailsShown ? SW_HIDE : SW_SHOW);
}

static INT_PTR OnFinishCreate(HWND page)
{
    static const int texts[] = { IDC_EXPLANATION, IDC_DETAILS_LIST, IDC_DETAILS_BUTTON, IDC_STATUS_TEXT };
    ApplyPageFonts(page, texts, 4, IDC_DETAILS_LIST);
    SetScriptText(page, IDC_EXPLANATION, "MsgExpl4");
    SetScriptText(page, IDC_STATUS_TEXT, "MsgStatus4");
    SetScriptText(page, IDC_DETAILS_BUTTON, "MsgDetailButt4");
    BuildDetailsText(SetupScript + LogStart, Title, FormatFromScript, NULL, DetailsText, sizeof DetailsText);
    SetDlgItemTextA(page, IDC_DETAILS_LIST, DetailsText);
    DetailsShown = 0;
    if (AutoMode) {
        StartAutoAdvance(page);
        EnableWindow(GetDlgItem(page, IDC_DETAILS_BUTTON), FALSE);
    }
    return TRUE;
}

/*
 * Finish: with a restart due (and someone to ask), Yes starts the restart
 * and keeps the wizard open while the system shuts down (or, if it could
 * not be started, on this page); No ends the program; Cancel stays.
 * Returns the notification's result: non-zero refuses the finish.
 */
static LONG_PTR OnFinish(HWND page)
{
    if (RestartNeeded && !AutoMode) {
        switch (ShowWizardMessage(page, "MsgQueryReboot", MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            CommitRun();       /* the run is complete: no close follows to finish its journal */
            RestartSystem();   /* its result changes nothing here */
            return TRUE;
        case IDNO:
            break;
        default:
            return TRUE;
        }
    }
    PostMessageA(BannerWindow, WM_CLOSE, 0, 0);
    return FALSE;
}

static INT_PTR OnFinishNotify(HWND page, const NMHDR *note)
{
    switch (note->code) {
    case PSN_SETACTIVE:
        PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        return TRUE;
    case PSN_KILLACTIVE:
        PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return TRUE;
    case PSN_WIZBACK:
        if (UpgradeOn) {
            ShowWizardMessage(page, "MsgNoBackUpgrade", MB_OK | MB_ICONINFORMATION);
            SetPageResult(page, -1);
        }
        return TRUE;
    case PSN_QUERYCANCEL:
        if (UpgradeOn) {
            ShowWizardMessage(page, "MsgNoBackUpgrade", MB_OK | MB_ICONINFORMATION);
            SetPageResult(page, TRUE);
        } else {
            SetPageResult(page, ConfirmCancel(page) ? FALSE : TRUE);
        }
        return TRUE;
    case PSN_WIZFINISH:
        SetPageResult(page, OnFinish(page));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK FinishPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnFinishCreate(page);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_DETAILS_BUTTON && HIWORD(wParam) == BN_CLICKED)
            ToggleDetails(page);
        return TRUE;
    case WM_NOTIFY:
        return OnFinishNotify(page, (const NMHDR *)lParam);
    case WM_TIMER:
        return OnAutoAdvance(page, wParam, PSBTN_FINISH);
    }
    return FALSE;
}
