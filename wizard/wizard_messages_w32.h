/*
 * wizard_messages_w32.h -- the message boxes of install mode: a script
 * text, the BannerCaption as caption, an owner window.
 *
 * An unattended run ("/A") must never wait for a person, so in AutoMode
 * every such box closes by itself after AUTO_MESSAGE_MS with its default
 * button (OK, or the button the flags make the default: No for the cancel
 * question).  The texts are the script's, formatted as
 * package/messages_w32.h describes.
 */
#ifndef WIZARD_MESSAGES_W32_H
#define WIZARD_MESSAGES_W32_H

#include <windows.h>

#include <stdarg.h>

#include "package/message_log_w32.h"   /* DefaultButtonOf, SilentMode */

#define AUTO_MESSAGE_MS 5000   /* how long an unattended run shows a message */

/*
 * Show the script text of key, formatted with the arguments that follow
 * (the ones its ScriptTextArguments entry lists), owned by owner (may be
 * NULL), captioned BannerCaption, with flags (buttons, icon, default).
 * Returns MessageBoxA's result: the button pressed, or the default button
 * when AutoMode closed the box; 0 if no box could be shown.
 */
int ShowWizardMessage(HWND owner, const char *key, UINT flags, ...);
int ShowWizardMessageV(HWND owner, const char *key, UINT flags, va_list args);

/* Show text as it stands, captioned caption, with the same closing by
 * itself in AutoMode: for the messages that are no script text (the
 * invalid-package message, shown before any script is read). */
int ShowInstallMessageBox(HWND owner, const char *text, const char *caption, UINT flags);


#endif
