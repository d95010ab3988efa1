/*
 * messages.h -- whether a script text is formatted with its arguments.
 *
 * The Win32 layer (messages_w32.cpp) formats with wsprintfA, which cannot
 * check its arguments; this is the check it makes first.
 */
#ifndef MESSAGES_H
#define MESSAGES_H

/*
 * 1 when text, the value of key, is to be formatted with the arguments the
 * program passes with key: key receives arguments (ScriptTextArguments) and
 * text's placeholders fit them.  0 for a plain text (shown as written, "%"
 * signs included) and for a text whose placeholders do not fit (shown as
 * written rather than read arguments that are not there).
 */
int ScriptTextFormatted(const char *key, const char *text);

#endif
