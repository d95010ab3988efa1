/*
 * loading_w32.cpp -- setup loading: the package's segments, the script, the
 * start-up notice, the sum, the floppy hand-over, the options and the
 * ItemTable.
 *
 * The marker searches share one LZ handle, kept open from the first search
 * to the last item; the script and the sum read through handles of their
 * own.  The portable decisions (option texts, the FileDateTime reading, the
 * floppy path) are in package/setup_options.cpp.  Every failure ends in one
 * place, FailLoading, which shows the invalid-package message.
 *
 * Choices where the format leaves the outcome open:
 *  - The explode adapter may write at most SCRIPT_BUFFER_SIZE - 1 bytes, so
 *    the last byte of the zero-filled buffer always stays a NUL and no
 *    lookup can run past the buffer.  A script segment that does not expand
 *    (-1: a bad stream, or a script that would fill the buffer) ends with the
 *    invalid-package message: carrying on would run the wizard on a cut or
 *    empty script and install part of the product, or none of it, silently.
 *  - A script that leaves no room for the "MS" line behind it (and the NUL)
 *    ends the same way: the installation could log nothing.
 *  - A 65th item line is a wrong line (the table holds 64): the message
 *    names it.  BuildItemTable decides this.
 *  - So is an item whose destination is no full path once its kind letter
 *    is expanded (a relative path, an unknown kind letter, a T item when
 *    no target folder can be set) or holds a name Windows refuses (a
 *    device name, "/"), and a registry key name that would name its
 *    parent key (empty, only backslashes, a backslash at either end, an
 *    empty part): the rules of package/name_rules.cpp, which the packaging
 *    tool applies too.  Installing would reach files and keys outside the
 *    product.  A key name's line is shown as "Key = value".
 *  - A "FileDateTime" that is neither missing nor "DEFAULT" and does not
 *    read as a valid date and time, or whose date the system cannot convert
 *    (31 February), gives the package file's own time, as "DEFAULT" does.
 *  - A face in "DialogsFontFace" with a "DialogsFontSize" that is missing
 *    or not a number gets 8 points, the size of the dialog templates'
 *    own font, converted to pixels for the screen.
 *  - The floppy program is started with its path in quotes: a package file
 *    name with a blank ("my setup.exe") would otherwise start "A:\my.exe".
 *  - Silent ("/S"): no notice (and so no wait for it), no dialogs font, and
 *    no hand-over to drive A: the program started there would run with a
 *    wizard, and the deployment that started this package would learn
 *    only that it handed over.
 *
 * A package signed after it was built is read as it was built: its
 * segments end at the certificate table and its sum leaves out what the
 * signer changed (package/package_signature.h).
 *
 * Long paths: the LZ interface cannot open a path of 128 characters or
 * more, so the marker searches open the package through OpenLzFile, which
 * falls back to its short path; a package in a deep download folder loads
 * like any other.  The script, the sum and the floppy file are opened with
 * CreateFileA and FindFirstFileA, which take every path that fits the
 * PackagePath.
 */
#include "package/loading_w32.h"

#include <lzexpand.h>
#include <string.h>

#include "package/container.h"
#include "package/file_seam_w32.h"
#include "package/items.h"
#include "package/message_log_w32.h"
#include "package/package_signature.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "package/streams.h"
#include "package/system_dll_w32.h"
#include "package/text.h"
#include "resources/resource.h"
#include "startup/known_folders.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"
#include "startup/startup_w32.h"
#include "uninstall/log.h"

HFONT DialogsFont;
FILETIME PackageFileTime;
int LoadSetupEnd;

const char InvalidPackageText[] =
    "The setup file is invalid, corrupted or a virus has modified it. "
    "The installer/uninstaller must abort.";

#define NOTICE_MIN_MS       2000   /* the notice stays at least this long */
#define FLOPPY_WAIT_MS      2000   /* "MsgStartingFloppy" is shown this long first */
#define FACE_TEXT_SIZE      64     /* a looked-up face name; CreateFontA uses 31 characters */
#define DEFAULT_FONT_POINTS 8      /* the templates' font size */

static HWND Notice;                /* the start-up notice, while it exists */
static INT PackageLz = -1;         /* the LZ handle of every marker search */

/* The notice handles only its creation: font and text.  The text comes as
 * the creation parameter. */
static INT_PTR CALLBACK NoticeProc(HWND hdlg, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg != WM_INITDIALOG)
        return 0;
    if (DialogsFont != NULL) {
        SendMessageA(hdlg, WM_SETFONT, (WPARAM)DialogsFont, 0);
        SendDlgItemMessageA(hdlg, IDC_NOTICE_TEXT, WM_SETFONT, (WPARAM)DialogsFont, 0);
    }
    SetDlgItemTextA(hdlg, IDC_NOTICE_TEXT, (const char *)lParam);
    return 1;
}

static void CloseLoadingHandles(void)
{
    if (Notice != NULL) {
        DestroyWindow(Notice);   /* nothing to do if it fails */
        Notice = NULL;
    }
    if (PackageLz >= 0) {
        SystemDll.LZClose(PackageLz);
        PackageLz = -1;
    }
}

/*
 * The error end: close everything, delete the DialogsFont, show the
 * invalid-package message (with the item line's value when wrongLine is not
 * NULL) and return 0.  The wrong line is script data, so it is only ever an
 * argument of the format, never the format.
 */
static int FailLoading(const char *wrongLine)
{
    char message[MESSAGE_TEXT_SIZE];
    CloseLoadingHandles();
    if (DialogsFont != NULL) {
        DeleteObject(DialogsFont);   /* nothing to do if it fails */
        DialogsFont = NULL;
    }
    CopyText(message, sizeof message, InvalidPackageText);
    if (wrongLine != NULL) {
        AppendText(message, sizeof message, "\n\nWrong line: ");
        AppendText(message, sizeof message, wrongLine);   /* a long line is cut to the message */
    }
    ShowInstallMessageBox(NULL, message, BannerCaption, MB_OK | MB_ICONERROR);   /* closes by itself under "/A" */
    LoadSetupEnd = LoadInvalidPackage;
    return 0;
}

static HANDLE OpenPackageForReading(void)
{
    return CreateFileA(PackagePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
}

/* Expand the script segment [start, start + length) into the zero-filled
 * SetupScript.  Returns 1, or 0 when the file cannot be read there or the
 * stream does not expand within the buffer. */
static int ExpandScript(long start, long length)
{
    int result = 0;
    HANDLE file = OpenPackageForReading();
    FileSeam seam;
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    HandleSeam(&seam, &file, 0);
    if (seam.Seek(seam.ctx, start, SEAM_SET) != start)
        goto done;
    result = ExplodeFileToMemory((uint8_t *)SetupScript, SCRIPT_BUFFER_SIZE - 1, &seam, length) >= 0;
done:
    CloseHandle(file);
    return result;
}

static void CreateDialogsFont(void)
{
    char face[FACE_TEXT_SIZE];
    char size[FACE_TEXT_SIZE];
    int height;
    LookupScriptKey("DialogsFontFace", face, sizeof face);
    if (IsDefaultValue(face))
        return;
    LookupScriptKey("DialogsFontSize", size, sizeof size);
    if (!ReadDialogsFontHeight(size, &height)) {
        HDC screen = GetDC(NULL);
        height = -MulDiv(DEFAULT_FONT_POINTS, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
        if (screen)
            ReleaseDC(NULL, screen);
    }
    DialogsFont = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, face);
}

/* Create the notice with the "MsgInit" text; a notice that cannot be made
 * is passed over (loading needs none). */
static void ShowNotice(void)
{
    char text[MESSAGE_TEXT_SIZE];
    LookupScriptKey("MsgInit", text, sizeof text);
    Notice = CreateDialogParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_STARTUP_NOTICE), NULL,
                                NoticeProc, (LPARAM)text);
    if (Notice != NULL)
        SetWindowTextA(Notice, BannerCaption);
}

/* Check the PackageSum, draining messages between blocks (the notice is
 * first painted there), and read the package's last-write time.  Returns 1
 * when the sum matches. */
static int CheckSumAndTime(FILETIME *written)
{
    int result = 0;
    HANDLE file = OpenPackageForReading();
    FileSeam seam;
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    HandleSeam(&seam, &file, 1);
    if (CheckPackageSum(&seam, VerifySum) && GetFileTime(file, NULL, NULL, written))
        result = 1;
    CloseHandle(file);
    return result;
}

/* The last-write time of the file at path, when it exists and opens for
 * reading.  Returns 1 with *written set, else 0. */
static int FloppyFileTime(const char *path, FILETIME *written)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    int result = GetFileTime(file, NULL, NULL, written) != 0;
    CloseHandle(file);
    return result;
}

/*
 * The floppy hand-over: when a file of the package's name in the root of
 * drive A was written later than the package, say so in the notice, start
 * it and return 1.  0: loading goes on.
 */
static int HandOverToFloppy(const FILETIME *own)
{
    char floppy[PATH_TEXT_SIZE + 2];
    char command[PATH_TEXT_SIZE + 4];
    char text[MESSAGE_TEXT_SIZE];
    FILETIME written;
    if (!FloppyHandOverWanted(FloppyCheck, PackagePath, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
        return 0;
    if (!BuildFloppyPath(PackagePath, floppy, sizeof floppy) || !FloppyFileTime(floppy, &written))
        return 0;
    if (CompareFileTime(own, &written) != -1)
        return 0;
    Beep(300, 300);
    SystemDll.LZClose(PackageLz);
    PackageLz = -1;
    LookupScriptKey("MsgStartingFloppy", text, sizeof text);
    if (Notice != NULL)
        SetDlgItemTextA(Notice, IDC_NOTICE_TEXT, text);
    Sleep(FLOPPY_WAIT_MS);
    /* Built with bounded copies rather than the C library's formatting,
     * which would bring its locale and wide-character code, and imports
     * that Windows 95 lacks, into the program. */
    if (CopyText(command, sizeof command, "\"") && AppendText(command, sizeof command, floppy) &&
        AppendText(command, sizeof command, "\""))
        WinExec(command, SW_SHOWNORMAL);   /* nothing more to do if it does not start */
    CloseLoadingHandles();
    return 1;
}

/* The time for every file the installation writes: "FileDateTime" as
 * local time, or the package's own. */
static void SetPackageFileTime(const FILETIME *own)
{
    char value[PATH_TEXT_SIZE];
    uint16_t dosDate, dosTime;
    FILETIME local;
    PackageFileTime = *own;
    LookupScriptKey("FileDateTime", value, sizeof value);
    if (ReadFileDateTime(value, &dosDate, &dosTime) == FileDateGiven &&
        DosDateTimeToFileTime(dosDate, dosTime, &local) &&
        !LocalFileTimeToFileTime(&local, &PackageFileTime))
        PackageFileTime = *own;
}

int LoadSetup(void)
{
    FileSeam lz;
    FILETIME own;
    char wrong[ITEM_VALUE_SIZE];

    LoadSetupEnd = 0;
    DialogsFont = NULL;
    memset(SetupScript, 0, sizeof SetupScript);
    PackageLz = OpenLzFile(PackagePath);   /* under its short path when the long one does not fit */
    if (PackageLz < 0)
        return FailLoading(NULL);
    LzSeam(&lz, &PackageLz);
    /* A signed package's segments end where its certificate table starts. */
    PackageSignature signature;
    LimitedSeam segments;
    long length = lz.Seek(lz.ctx, 0, SEAM_END);
    if (length < 0 || ReadPackageSignature(&lz, length, &signature) < 0)
        return FailLoading(NULL);
    LimitSeam(&segments, &lz, signature.tableAt >= 0 ? signature.tableAt : length);
    FileSeam *package = &segments.seam;

    long first = FindSegmentMarker(package, 0);
    if (first < 0)
        return FailLoading(NULL);
    ProgramImageLength = (uint32_t)first;
    long second = FindSegmentMarker(package, first + SEGMENT_MARKER_LENGTH);
    if (second < 0)
        return FailLoading(NULL);

    if (!ExpandScript(first + SEGMENT_MARKER_LENGTH, second - first - SEGMENT_MARKER_LENGTH))
        return FailLoading(NULL);
    if (!AppendLogMarker())
        return FailLoading(NULL);

    LookupScriptKey("Title", Title, sizeof Title);
    LookupScriptKey("Banner", BannerCaption, TITLE_TEXT_SIZE);
    if (!SilentMode) {   /* "/S": no window, and no wait for one to be read */
        CreateDialogsFont();
        ShowNotice();
    }
    DWORD shown = GetTickCount();

    ReadPackageOptions();
    if (!CheckSumAndTime(&own))
        return FailLoading(NULL);
    if (!SilentMode && HandOverToFloppy(&own)) {
        LoadSetupEnd = LoadHandedOver;
        return 0;
    }
    SetPackageFileTime(&own);
    ReadInstallOptions(IsWindowsNT(), ProgramFilesFolder);

    if (!CheckOptionKeyNames(wrong, sizeof wrong))
        return FailLoading(wrong);
    if (!BuildItemTable(package, second, PackagePath, ItemDestinationRule(), wrong, sizeof wrong))
        return FailLoading(wrong);
    SystemDll.LZClose(PackageLz);
    PackageLz = -1;

    DWORD elapsed = GetTickCount() - shown;   /* unsigned: right across the wrap */
    if (!SilentMode && elapsed < NOTICE_MIN_MS)
        Sleep(NOTICE_MIN_MS - elapsed);
    CloseLoadingHandles();
    return 1;
}
