/*
 * message_log_w32.h -- the one place where setup.exe shows a message box,
 * and the silent mode that shows none.
 *
 * Every message of both run modes comes here.  When "/LOG=file" named a
 * message log, the text is written to it first, in the same words, each
 * message followed by CR LF, as soon as it arises (a run that is killed
 * still leaves what it said so far).  In SilentMode ("/S") no box is
 * shown: the answer is the box's default button, the one an unattended run
 * would take when its box closes by itself, so a silent run takes the same
 * way as "/A" and never waits.  The log is written with the system's file
 * calls only.
 */
#ifndef MESSAGE_LOG_W32_H
#define MESSAGE_LOG_W32_H

#include <windows.h>

#include <stddef.h>

/* "/S": no window at all.  Set by start-up's command-line scan; read here,
 * by setup loading (no notice), by start-up (the silent run instead of the
 * wizard) and by uninstall mode (no confirmation). */
extern int SilentMode;

/*
 * Create (or empty) the message log named by the length characters at
 * name, not NUL-terminated.  Returns 1 when it is open; 0 when the name is
 * empty, longer than a path holds, or the file cannot be created (nothing
 * is written then).
 */
int OpenMessageLog(const char *name, size_t length);

/*
 * Show text in a message box with the caption and flags (buttons, icon,
 * default button), owned by owner (may be NULL), after writing it to the
 * message log when one is open.  Returns the button pressed, or in
 * SilentMode the default button without showing anything; 0 when no box
 * could be shown.
 */
int ShowMessageBox(HWND owner, const char *text, const char *caption, UINT flags);

/* The button of a box of these flags that is pressed when nobody answers:
 * the default button (OK, or the one MB_DEFBUTTONn names). */
int DefaultButtonOf(UINT flags);

#endif
