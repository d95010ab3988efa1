/*
 * wizard_state.h -- the state the wizard's pages, the copy sequence and the
 * BannerWindow share.  All of it lives for the whole process and is read
 * and written on the one GUI thread.
 *
 * The options that loading reads and the wizard only looks at stay with
 * the other options in package/setup_options.h: RestartNeeded (set by
 * loading from "NeededRestartNT"/"NeededRestart95" and by a file replaced
 * at the next restart; read by the finish page), UninstallerOn (loading;
 * read by the BannerWindow's close and the copy sequence) and UpgradeOn
 * (loading; read by the page list, the welcome, copy and finish pages).
 */
#ifndef WIZARD_STATE_H
#define WIZARD_STATE_H

#include <windows.h>

#include "package/core_types.h"

/* "/A": the wizard runs unattended.  Set by start-up's command-line scan;
 * read by every page, the copy sequence and every message the wizard shows. */
extern int AutoMode;

/* "Banner" once the script is loaded, "Setup" before.  Set by loading; the
 * banner's text, the wizard's title and every install-mode message caption. */
extern char BannerCaption[TITLE_TEXT_SIZE];

/* The property sheet.  Set by the welcome page at its creation (its parent);
 * read by every page that posts buttons and by the BannerWindow's close. */
extern HWND WizardWindow;

/* The full-screen banner behind the wizard.  Set by RunWizard; the owner of
 * the wizard and of "MsgCancelling"; every end of the wizard but a restart
 * posts WM_CLOSE to it. */
extern HWND BannerWindow;

/* A cancel was confirmed, or the copying failed or was refused.  Set by
 * every page's cancel confirmation (Yes) and by the copy sequence; cleared
 * by the extraction's cancel question answered No; read by the
 * BannerWindow's close and by the extraction's reads. */
extern int CancelRequested;

/* The copy page has become active once.  Set by the copy page, never
 * cleared; read by the status texts, the directory page's read-only view
 * and the BannerWindow's close. */
extern int CopyingStarted;

/* The copy sequence is running.  Set by the copy page when it starts
 * copying, cleared when the sequence ends; read by its cancel handling. */
extern int CopyingActive;

/* The directory page has been created.  Set by the directory page, never
 * cleared; read by the welcome page's cancel confirmation. */
extern int DirectoryPageSeen;

/* A failure the installation sequence reports and then passes over (a
 * directory, a shortcut, a registry value, the driver, the uninstaller
 * registration).  Set by the engine; read by the BannerWindow's close, which
 * then ends a completed installation with EXIT_DONE_WITH_FAILURES. */
extern int FailurePassedOver;

/* "/D=": a folder was given on the command line, and its text (at most
 * 127 characters).  Set by start-up; read by the directory page (its
 * field's first text) and by the silent run, which tests it. */
extern int CommandLineFolderGiven;
extern char CommandLineFolder[FOLDER_TEXT_SIZE];

/* The exit code the run ends with when a part already knows it (a
 * refusal in AutoMode, too little disk space); -1 until then, and the
 * BannerWindow's close then derives it from the flags above. */
extern int WizardExitCode;

#endif
