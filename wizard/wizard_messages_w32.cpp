/*
 * wizard_messages_w32.cpp -- install mode's message boxes, and their
 * closing by themselves in AutoMode.
 *
 * The automatic close uses a thread timer (no window), which the message
 * box's own modal loop dispatches.  When it fires it looks for the box among
 * the thread's windows (a visible "#32770" that holds the message text
 * control 0xFFFF and is not a page of the wizard) and presses its default
 * button.  Only one box is ever open at a time on this thread: the wizard
 * is disabled while a box is up.  Under "/S" no box is shown and no timer
 * started: message_log_w32.cpp answers with the same default button.
 */
#include "wizard/wizard_messages_w32.h"

#include <stdarg.h>
#include <string.h>

#include "package/core_types.h"
#include "package/message_log_w32.h"
#include "package/messages_w32.h"
#include "wizard/wizard_state.h"

#define MESSAGE_TEXT_ID 0xFFFF   /* the static that holds a message box's text */

static UINT_PTR AutoCloseTimer;  /* the thread timer of the box now shown, 0 for none */
static int AutoCloseButton;      /* the button it presses */

static BOOL CALLBACK PressIfMessageBox(HWND window, LPARAM found)
{
    char name[16];
    if (!IsWindowVisible(window) || GetClassNameA(window, name, sizeof name) == 0 ||
        strcmp(name, "#32770") != 0 || GetDlgItem(window, MESSAGE_TEXT_ID) == NULL)
        return TRUE;
    *(HWND *)found = window;
    return FALSE;
}

static void CALLBACK AutoClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = NULL;
    EnumThreadWindows(GetCurrentThreadId(), PressIfMessageBox, (LPARAM)&box);
    if (box == NULL)
        return;   /* not shown yet: try again at the next tick */
    KillTimer(NULL, timer);
    if (timer == AutoCloseTimer)
        AutoCloseTimer = 0;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(AutoCloseButton, BN_CLICKED),
                 (LPARAM)GetDlgItem(box, AutoCloseButton));
}

int ShowWizardMessage(HWND owner, const char *key, UINT flags, ...)
{
    va_list args;
    va_start(args, flags);
    int answer = ShowWizardMessageV(owner, key, flags, args);
    va_end(args);
    return answer;
}

int ShowWizardMessageV(HWND owner, const char *key, UINT flags, va_list args)
{
    char message[MESSAGE_TEXT_SIZE];
    FormatScriptTextV(key, message, args);
    return ShowInstallMessageBox(owner, message, BannerCaption, flags);
}

int ShowInstallMessageBox(HWND owner, const char *text, const char *caption, UINT flags)
{
    UINT_PTR timer = 0;
    if (AutoMode && !SilentMode) {
        AutoCloseButton = DefaultButtonOf(flags);
        timer = SetTimer(NULL, 0, AUTO_MESSAGE_MS, AutoClose);
        AutoCloseTimer = timer;
    }
    int answer = ShowMessageBox(owner, text, caption, flags);   /* under "/S": logged, not shown */
    if (timer != 0 && AutoCloseTimer == timer) {
        KillTimer(NULL, timer);   /* answered before it fired */
        AutoCloseTimer = 0;
    }
    return answer;
}
