/*
 * wizard_frame_w32.h -- what the wizard's pages share: the BannerWindow's
 * class and window, the centring of the wizard, and the page protocol's
 * common steps (fonts, texts, buttons, the AutoAdvanceTimer, the cancel
 * confirmation, a refusal in AutoMode).
 *
 * Every page answers a property-sheet notification through its result
 * (SetPageResult): -1 keeps the page on Next or Back, non-zero refuses a
 * Finish or a cancel, 0 lets the move happen.
 */
#ifndef WIZARD_FRAME_W32_H
#define WIZARD_FRAME_W32_H

#include <windows.h>

#define BANNER_CLASS "ZQSu"   /* start-up looks for it to find a running wizard */

/* Register the BannerWindow's class.  1 on success, 0 when it failed. */
int RegisterBannerClass(void);

/* Create the BannerWindow (full screen, or of no size for "BackColor" "N"),
 * shown, disabled and painted.  NULL when it could not be created. */
HWND CreateBannerWindow(void);

/* The exit code the BannerWindow's close chose; -1 until it has run. */
int BannerExitCode(void);

/*
 * The end of every installation run: a cancelled or failed installation
 * is rolled back when copying had begun and "Uninstaller" is on (the
 * run's journal played backwards; any other end commits it), and
 * "MsgCancelling" shown (owned by owner; NULL in the silent run).  Returns
 * the run's exit code (startup/exit_codes.h).  Called once, by the
 * BannerWindow's close or at the end of the silent run.
 */
int EndInstallation(HWND owner);

/*
 * Move window to the middle of the reference rectangle, keeping its size:
 * the whole screen for "BackColor" "N", else the BannerWindow's rectangle.
 * Each halving is truncated toward zero.
 */
void CenterWizardWindow(HWND window);

/* Post PSM_SETWIZBUTTONS with flags to the WizardWindow; no button at all in
 * AutoMode, where only the timers move the wizard. */
void PostWizardButtons(DWORD flags);

/*
 * The common part of a page's creation: with a DialogsFont, the page and
 * each of its count text-bearing controls get it (no redraw); without one,
 * only the control guiControl (0 for none) gets DEFAULT_GUI_FONT.
 */
void ApplyPageFonts(HWND page, const int *controls, int count, int guiControl);

/* Put the script text of key into control id of the page. */
void SetScriptText(HWND page, int id, const char *key);

/* AutoMode: start the AutoAdvanceTimer on the page. */
void StartAutoAdvance(HWND page);

/* The AutoAdvanceTimer fired: stop it and press button (PSBTN_NEXT or
 * PSBTN_FINISH) of the WizardWindow.  Returns 1 when it was that timer. */
int OnAutoAdvance(HWND page, WPARAM timer, int button);

/* The notification result of the page (DWL_MSGRESULT). */
void SetPageResult(HWND page, LONG_PTR result);

/*
 * Ask "MsgQueryCancel" (Yes, No, No the default).  On Yes sets
 * CancelRequested and returns 1 (let the cancel happen); otherwise returns
 * 0 (refuse it).
 */
int ConfirmCancel(HWND page);

/*
 * A page refused Next: show key (information icon, owned by the page).  In
 * AutoMode nobody could correct anything and press Next again, so the run
 * ends instead: the exit code is EXIT_REFUSED, CancelRequested is set and
 * the BannerWindow is asked to close (nothing has been changed).
 */
void RefuseNext(HWND page, const char *key);

#endif
