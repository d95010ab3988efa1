/*
 * banner_w32.cpp -- the BannerWindow: the full-screen gradient with the
 * BannerCaption behind the wizard, the owner of the fonts, and the place
 * where every run of the wizard ends.
 *
 * Every end of the wizard but a restart arrives here as WM_CLOSE.  The
 * close rolls back a cancelled or failed installation (when copying had
 * begun and "Uninstaller" is on) by playing the run's journal backwards,
 * which puts back what was there, or commits a completed run
 * (EndInstallation, which the silent run calls too); it destroys the
 * wizard and the window, and
 * the window's destruction posts the quit message with the run's exit code,
 * which ends RunWizard's loop.
 */
#include "wizard/wizard_frame_w32.h"

#include <string.h>

#include "package/loading_w32.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "resources/resource.h"
#include "startup/exit_codes.h"
#include "startup/startup_w32.h"
#include "uninstall/log.h"
#include "engine/undo_w32.h"
#include "wizard/banner_paint.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

#define FACE_NAME_SIZE  LF_FACESIZE   /* "BannerFontFace" and its NUL, as a font takes it */
#define CAPTION_LEFT    10            /* the white caption's corner; the grey shadow is 4 further */
#define SHADOW_OFFSET   4
#define FIT_RIGHT_SPACE 100           /* the caption must end left of the width minus this */
#define FIT_BOTTOM_SPACE 20

static HFONT BannerFont;       /* fitted at the first paint, deleted with the window */
static int Closing;            /* the close is running: a second WM_CLOSE waits for nothing */
static int ExitCode = -1;      /* chosen by the close */

static LRESULT CALLBACK BannerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int BannerExitCode(void)
{
    return ExitCode;
}

int RegisterBannerClass(void)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BannerWindowProc;
    wc.hInstance = ModuleInstance;
    wc.hIcon = LoadIconA(ModuleInstance, MAKEINTRESOURCEA(IDI_SETUP));
    wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = NULL;   /* the window paints every pixel itself */
    wc.lpszClassName = BANNER_CLASS;
    return RegisterClassA(&wc) != 0;
}

HWND CreateBannerWindow(void)
{
    DWORD style = WS_POPUP | WS_VISIBLE | WS_DISABLED;
    if (!BannerHasNoSize(BackColorText))
        style |= WS_MAXIMIZE;   /* maximized, a popup covers the screen */
    HWND banner = CreateWindowExA(0, BANNER_CLASS, BannerCaption, style, 0, 0, 0, 0, NULL, NULL,
                                  ModuleInstance, NULL);
    if (banner != NULL)
        UpdateWindow(banner);
    return banner;
}

void CenterWizardWindow(HWND window)
{
    RECT reference, own;
    if (BannerHasNoSize(BackColorText)) {
        reference.left = reference.top = 0;
        reference.right = GetSystemMetrics(SM_CXSCREEN);
        reference.bottom = GetSystemMetrics(SM_CYSCREEN);
    } else if (!GetWindowRect(BannerWindow, &reference)) {
        return;
    }
    if (!GetWindowRect(window, &own))
        return;
    int width = own.right - own.left, height = own.bottom - own.top;
    int left = reference.left + (reference.right - reference.left - width) / 2;
    int top = reference.top + (reference.bottom - reference.top - height) / 2;
    MoveWindow(window, left, top, width, height, TRUE);
}

/* Measuring a caption for FitBannerFontHeight. */
struct FontFit {
    HDC dc;
    const char *face;
    int width, height;   /* the client area */
};

static HFONT CreateBannerFont(int height, const char *face)
{
    return CreateFontA(height, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

static int CaptionFits(void *ctx, int height)
{
    FontFit *fit = (FontFit *)ctx;
    HFONT font = CreateBannerFont(height, fit->face);
    if (font == NULL)
        return 0;
    HGDIOBJ old = SelectObject(fit->dc, font);
    RECT r = { CAPTION_LEFT, CAPTION_LEFT, fit->width - FIT_RIGHT_SPACE, fit->height - FIT_BOTTOM_SPACE };
    DrawTextA(fit->dc, BannerCaption, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(fit->dc, old);
    DeleteObject(font);   /* the fitted height is created again for keeps */
    return r.right < fit->width - FIT_RIGHT_SPACE;
}

/* The BannerFont, fitted once: the largest height the caption fits in. */
static void FitBannerFont(HDC dc, int width, int height)
{
    char face[FACE_NAME_SIZE];
    LookupScriptKey("BannerFontFace", face, sizeof face);
    FontFit fit = { dc, face, width, height };
    BannerFont = CreateBannerFont(FitBannerFontHeight(CaptionFits, &fit), face);
}

/* The gradient, one row at a time with a brush of its own, then the
 * caption with its grey shadow. */
static void PaintBanner(HWND window)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = BeginPaint(window, &ps);
    if (dc == NULL)
        return;
    GetClientRect(window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    int channels = BackColorChannels(BackColorText);
    for (int y = 0; y < height; y++) {
        int level = GradientRowLevel(y, height);
        COLORREF colour = RGB(channels & BannerRed ? level : 0, channels & BannerGreen ? level : 0,
                              channels & BannerBlue ? level : 0);
        RECT row = { 0, y, width, y + 1 };
        HBRUSH brush = CreateSolidBrush(colour);
        if (brush != NULL) {
            FillRect(dc, &row, brush);
            DeleteObject(brush);
        }
    }
    if (BannerFont == NULL)
        FitBannerFont(dc, width, height);
    HGDIOBJ old = BannerFont != NULL ? SelectObject(dc, BannerFont) : NULL;
    SetBkMode(dc, TRANSPARENT);
    int length = lstrlenA(BannerCaption);
    SetTextColor(dc, RGB(127, 127, 127));
    TextOutA(dc, CAPTION_LEFT + SHADOW_OFFSET, CAPTION_LEFT + SHADOW_OFFSET, BannerCaption, length);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, CAPTION_LEFT, CAPTION_LEFT, BannerCaption, length);
    if (old != NULL)
        SelectObject(dc, old);
    EndPaint(window, &ps);
}

/*
 * The run's exit code, once the close knows what happened.  rolledBack is
 * RollBackRun's result when a roll-back ran, -1 when none did.
 *   - a code a part set already (a refusal in AutoMode, too little space);
 *   - a cancel before the copy page ever ran: EXIT_DECLINED;
 *   - a cancel or failure after it: EXIT_ROLLED_BACK when the roll-back ran
 *     every pass or the log holds no change at all, EXIT_LEFT_IN_PLACE when
 *     what was installed stays (the "Uninstaller" option is off, or the
 *     roll-back stopped part way);
 *   - a finished installation: EXIT_DONE_WITH_FAILURES when the sequence
 *     reported a failure and went on; else EXIT_RESTART_REQUIRED when a
 *     restart is due (a file in use waits for it, or the script says the
 *     driver needs it), also when the restart question was answered No or
 *     the unattended run asked none; else EXIT_DONE.
 */
static int ChooseExitCode(int rolledBack)
{
    if (WizardExitCode >= 0)
        return WizardExitCode;
    if (CancelRequested) {
        if (!CopyingStarted)
            return EXIT_DECLINED;
        int nothingLeft = rolledBack == 1 || SetupScript[LogStart] == 0;
        return nothingLeft ? EXIT_ROLLED_BACK : EXIT_LEFT_IN_PLACE;
    }
    if (FailurePassedOver)
        return EXIT_DONE_WITH_FAILURES;
    return RestartNeeded ? EXIT_RESTART_REQUIRED : EXIT_DONE;
}

int EndInstallation(HWND owner)
{
    int rolledBack = -1;
    if (CancelRequested && CopyingStarted && UninstallerOn) {
        rolledBack = RollBackRun();   /* the journal, last change first */
        ShowWizardMessage(owner, "MsgCancelling", MB_OK | MB_ICONINFORMATION);
    } else {
        /* Completed, or cancelled with "Uninstaller" off, where what was
         * installed stays: either way the run's changes are kept. */
        CommitRun();
    }
    return ChooseExitCode(rolledBack);
}

static void OnBannerClose(HWND window)
{
    if (Closing)
        return;
    Closing = 1;
    ExitCode = EndInstallation(window);
    if (WizardWindow != NULL && IsWindow(WizardWindow))
        DestroyWindow(WizardWindow);
    DestroyWindow(window);
}

static void OnBannerDestroy(void)
{
    if (DialogsFont != NULL) {
        DeleteObject(DialogsFont);
        DialogsFont = NULL;
    }
    if (BannerFont != NULL) {
        DeleteObject(BannerFont);
        BannerFont = NULL;
    }
    PostQuitMessage(ExitCode >= 0 ? ExitCode : ChooseExitCode(-1));
}

static LRESULT CALLBACK BannerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintBanner(window);
        return 0;
    case WM_CLOSE:
        OnBannerClose(window);
        return 0;
    case WM_DESTROY:
        OnBannerDestroy();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
