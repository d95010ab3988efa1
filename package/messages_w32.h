/*
 * messages_w32.h -- show a script text in a message box, formatted only when
 * its placeholders fit the arguments passed.
 *
 * wsprintfA takes one argument per placeholder on trust: a "%s" where the
 * program passes a number reads memory at that number.  So every script
 * text with arguments goes through here: the text is formatted when its
 * placeholders fit the arguments the program passes with that key
 * (ScriptTextArguments), and shown as it stands otherwise.  A plain text is
 * never formatted, so its "%" signs stay as written.
 */
#ifndef MESSAGES_W32_H
#define MESSAGES_W32_H

#include <windows.h>

#include <stdarg.h>

#include "package/core_types.h"

/*
 * Look key up in the SetupScript and write the message into out
 * (MESSAGE_TEXT_SIZE bytes): formatted with the arguments that follow when
 * the key receives arguments and its placeholders fit them, else the text as
 * it stands (cut to fit).  The arguments must be the ones the key's table
 * entry lists, in order: a number (int) for 'd', a text (const char *) for
 * 's'.  Returns 1 when the text was formatted, 0 when it was not.
 */
int FormatScriptText(const char *key, char *out, ...);
int FormatScriptTextV(const char *key, char *out, va_list args);

/*
 * FormatScriptText, then show the message (ShowMessageBox: logged, and not
 * shown under "/S"), with no owner window, the caption and the flags
 * (buttons, icon, default button).
 * Returns MessageBoxA's result (IDYES, IDNO, IDOK; 0 if no box could be
 * shown).
 */
int ShowScriptMessage(const char *key, const char *caption, UINT flags, ...);

#endif
