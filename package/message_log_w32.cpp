/*
 * message_log_w32.cpp -- message boxes, the message log and silent mode
 * (message_log_w32.h).
 */
#include "package/message_log_w32.h"

#include <string.h>

#include "package/core_types.h"

int SilentMode;

static HANDLE MessageLog = INVALID_HANDLE_VALUE;   /* the "/LOG=" file while open */

int OpenMessageLog(const char *name, size_t length)
{
    char path[PATH_TEXT_SIZE];
    if (length == 0 || length >= sizeof path)
        return 0;
    memcpy(path, name, length);
    path[length] = 0;
    MessageLog = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    return MessageLog != INVALID_HANDLE_VALUE;
}

/* Append the text and CR LF; a write that fails is passed over (the run
 * must not change its course for its log). */
static void LogMessage(const char *text)
{
    DWORD written;
    if (MessageLog == INVALID_HANDLE_VALUE)
        return;
    WriteFile(MessageLog, text, (DWORD)strlen(text), &written, NULL);
    WriteFile(MessageLog, "\r\n", 2, &written, NULL);
}

int DefaultButtonOf(UINT flags)
{
    UINT buttons = flags & MB_TYPEMASK;
    UINT second = (flags & MB_DEFMASK) == MB_DEFBUTTON2;
    UINT third = (flags & MB_DEFMASK) == MB_DEFBUTTON3;
    switch (buttons) {
    case MB_YESNO:
        return second ? IDNO : IDYES;
    case MB_YESNOCANCEL:
        return third ? IDCANCEL : second ? IDNO : IDYES;
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    case MB_RETRYCANCEL:
        return second ? IDCANCEL : IDRETRY;
    default:
        return IDOK;
    }
}

int ShowMessageBox(HWND owner, const char *text, const char *caption, UINT flags)
{
    LogMessage(text);
    if (SilentMode)
        return DefaultButtonOf(flags);
    return MessageBoxA(owner, text, caption, flags);
}
