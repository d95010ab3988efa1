/*
 * page_frame_w32.cpp -- the page protocol's common steps
 * (wizard_frame_w32.h).
 */
#include "wizard/wizard_frame_w32.h"

#include <commctrl.h>

#include "package/core_types.h"
#include "package/loading_w32.h"
#include "package/messages_w32.h"
#include "resources/resource.h"
#include "startup/exit_codes.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

void PostWizardButtons(DWORD flags)
{
    // Moving between pages posts twice, PSN_KILLACTIVE of the page left and then PSN_SETACTIVE of
    // the page entered; the queue keeps that order, so the entered page's buttons win.
    PostMessageA(WizardWindow, PSM_SETWIZBUTTONS, 0, AutoMode ? 0 : (LPARAM)flags);
}

void ApplyPageFonts(HWND page, const int *controls, int count, int guiControl)
{
    if (DialogsFont != NULL) {
        SendMessageA(page, WM_SETFONT, (WPARAM)DialogsFont, FALSE);
        // A dialog does not hand its font on to its controls, so each one is sent its own.
        for (int i = 0; i < count; i++)
            SendDlgItemMessageA(page, controls[i], WM_SETFONT, (WPARAM)DialogsFont, FALSE);
    } else if (guiControl != 0) {
        SendDlgItemMessageA(page, guiControl, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    }
}

void SetScriptText(HWND page, int id, const char *key)
{
    char text[MESSAGE_TEXT_SIZE];
    FormatScriptText(key, text);
    SetDlgItemTextA(page, id, text);
}

void StartAutoAdvance(HWND page)
{
    SetTimer(page, AUTO_ADVANCE_TIMER, AUTO_ADVANCE_MS, NULL);
}

int OnAutoAdvance(HWND page, WPARAM timer, int button)
{
    if (timer != AUTO_ADVANCE_TIMER)
        return 0;
    // A timer repeats until killed; left running, it would press again while a refusal's message
    // box is open.
    KillTimer(page, AUTO_ADVANCE_TIMER);
    PostMessageA(WizardWindow, PSM_PRESSBUTTON, (WPARAM)button, 0);
    return 1;
}

void SetPageResult(HWND page, LONG_PTR result)
{
    // Takes effect only when the dialog procedure then returns TRUE, as the pages' notification
    // handlers do.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
}

int ConfirmCancel(HWND page)
{
    if (ShowWizardMessage(page, "MsgQueryCancel", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    // Only a flag here: the close is posted later, by the welcome page on PSN_RESET.
    CancelRequested = 1;
    return 1;
}

void RefuseNext(HWND page, const char *key)
{
    ShowWizardMessage(page, key, MB_OK | MB_ICONINFORMATION);
    if (!AutoMode)
        return;
    WizardExitCode = EXIT_REFUSED;
    CancelRequested = 1;
    PostMessageA(BannerWindow, WM_CLOSE, 0, 0);
}
