/*
 * messages_w32.cpp -- script texts formatted safely and shown.
 *
 * wvsprintfA writes at most 1,024 bytes, its NUL included, so a long list
 * passed as "%s" is cut there and never runs past the message buffer.
 */
#include "package/messages_w32.h"

#include "package/message_log_w32.h"
#include "package/messages.h"
#include "package/script.h"
#include "package/text.h"

int FormatScriptTextV(const char *key, char *out, va_list args)
{
    char text[VALUE_WORK_SIZE];
    LookupScriptKey(key, text, sizeof text);
    if (ScriptTextFormatted(key, text)) {
        wvsprintfA(out, text, args);
        return 1;
    }
    CopyText(out, MESSAGE_TEXT_SIZE, text);
    return 0;
}

int FormatScriptText(const char *key, char *out, ...)
{
    va_list args;
    va_start(args, out);
    int formatted = FormatScriptTextV(key, out, args);
    va_end(args);
    return formatted;
}

int ShowScriptMessage(const char *key, const char *caption, UINT flags, ...)
{
    char message[MESSAGE_TEXT_SIZE];
    va_list args;
    va_start(args, flags);
    FormatScriptTextV(key, message, args);
    va_end(args);
    return ShowMessageBox(NULL, message, caption, flags);
}
