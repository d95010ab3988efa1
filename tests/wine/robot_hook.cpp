/*
 * robot_hook.cpp -- the robot's probe, loaded into the process that shows a
 * message box.
 *
 * Which icon a message box shows cannot be read from another process under
 * Wine: STM_GETICON hands back a handle of the box's process, every process
 * gets its own handle for the same system icon (LoadIcon(NULL, IDI_ERROR)
 * differs between processes), and GetIconInfo on a foreign handle fails.
 * Inside the box's process, though, LoadIcon(NULL, IDI_...) returns the very
 * handle the box was given, because system icons are shared (cached) per
 * process.  So the robot installs this DLL's ProbeHook as a WH_CALLWNDPROC
 * hook on the box's thread and sends the box the registered message
 * ICON_PROBE_MESSAGE; the hook runs in the box's thread, compares the icon
 * control's handle with the four system icons and replies with the kind.
 *
 * The hook does nothing for any other message.  The system loads this DLL
 * by the path the robot loaded it from, so it must sit in a folder both
 * processes can reach (the test bed puts it beside robot.exe on C:).
 */
#include <windows.h>

#include "tests/wine/robot_hook.h"

static UINT ProbeMessage; /* ICON_PROBE_MESSAGE's number, registered on first use */

/* The icon kind of message box `box`, one of the ICON_KIND_ codes. */
static LRESULT IconKindOf(HWND box)
{
    HWND control = GetDlgItem(box, MSGBOX_ICON_ID);
    if (control == NULL)
        return ICON_KIND_NONE;
    HICON shown = (HICON)SendMessageA(control, STM_GETICON, 0, 0);
    if (shown == NULL)
        return ICON_KIND_NONE;
    if (shown == LoadIconA(NULL, IDI_ERROR))
        return ICON_KIND_ERROR;
    if (shown == LoadIconA(NULL, IDI_QUESTION))
        return ICON_KIND_QUESTION;
    if (shown == LoadIconA(NULL, IDI_WARNING))
        return ICON_KIND_WARNING;
    if (shown == LoadIconA(NULL, IDI_INFORMATION))
        return ICON_KIND_INFORMATION;
    return ICON_KIND_OTHER;
}

/*
 * The hook procedure.  Answers the probe message with ReplyMessage, which
 * hands the sender the kind while the message is still being dispatched;
 * the dialog's own result for the unknown message is then ignored.
 */
extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HC_ACTION) {
        const CWPSTRUCT *sent = (const CWPSTRUCT *)lparam;
        if (ProbeMessage == 0)
            ProbeMessage = RegisterWindowMessageA(ICON_PROBE_MESSAGE);
        if (sent->message == ProbeMessage && InSendMessage())
            ReplyMessage(IconKindOf(sent->hwnd));
    }
    return CallNextHookEx(NULL, code, wparam, lparam);
}
