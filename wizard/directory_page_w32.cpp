/*
 * directory_page_w32.cpp -- the directory page: the folder field, the
 * default-folder and browse buttons, and on Next the WritableFolderTest
 * that makes the folder the TargetFolder.
 *
 * The test creates a file of a name that does not exist yet (CREATE_NEW:
 * "UMBA.TST", else "UMBA1.TST" and on), so a file of the user's with that
 * name is never replaced, and deletes it again.  A folder that does not
 * exist yet is accepted when its nearest existing parent takes the test
 * file and the rest of its path is made of valid names: the copy sequence
 * creates the missing levels and logs them (wizard/folder_test.h decides).
 * A folder typed without its drive or share is refused: relative to the
 * current folder, it would not name the same place for the uninstaller.
 * The field takes at most 111 characters (EM_LIMITTEXT), and a longer
 * folder chosen in the browse dialog is refused with "MsgBadDirName", as
 * the folder test refuses any longer text: a cut folder would be another
 * folder, created and installed into without a word.
 * Once copying has begun the page only shows the folder.  A folder given
 * with "/D=" is the field's first text instead of the default folder, and
 * the silent run tests it with the same TestTargetFolder.
 */
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "package/messages_w32.h"
#include "package/setup_options.h"
#include "package/system_dll_w32.h"
#include "package/text.h"
#include "resources/resource.h"
#include "startup/known_folders.h"
#include "wizard/folder_test.h"
#include "wizard/pages_w32.h"
#include "wizard/wizard_frame_w32.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

#define FIELD_TEXT_SIZE 1024   /* the folder field as read, and its NUL */

static char FieldText[FIELD_TEXT_SIZE];   /* the field's text, read at each change */

/* 1 when something of that name exists. */
static int NameTaken(const char *path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

/* A FolderProbe: create and delete a test file in folder. */
static int ProbeFolder(void *, const char *folder)
{
    char path[FOLDER_TEXT_SIZE];
    char name[TEST_NAME_SIZE];
    for (int n = 0; TestFileName(n, name, sizeof name); n++) {
        CopyText(path, sizeof path, folder);
        if (!AppendText(path, sizeof path, name))
            return FolderRefused;   /* cannot arise: the folder is at most 111 characters */
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            DeleteFileA(path);   /* a test file left behind is not reported */
            return FolderWritable;
        }
        DWORD error = GetLastError();
        if (NameTaken(path))
            continue;   /* the user's file (or folder) of that name: try the next name */
        if (error == ERROR_PATH_NOT_FOUND && folder[0] != 0 && !NameTaken(folder))
            return FolderMissing;
        return FolderRefused;
    }
    return FolderRefused;   /* every test name is taken */
}

int TestTargetFolder(const char *text)
{
    return DecideTargetFolder(text, ProbeFolder, NULL, TargetFolder, sizeof TargetFolder);
}

/* On Next: test the field's folder; returns 1 when it became the TargetFolder. */
static int WritableFolderTest(HWND page)
{
    GetDlgItemTextA(page, IDC_FOLDER_FIELD, FieldText, sizeof FieldText);
    return TestTargetFolder(FieldText);
}

/*
 * The shell's folder browser.  A chosen folder's file-system path goes into
 * the field; a folder that has none (a virtual folder such as the Control
 * Panel) leaves the field as it was, as a cancel does, rather than put a
 * stale or empty text there.
 */
static void BrowseForFolder(HWND page)
{
    char instruction[MESSAGE_TEXT_SIZE];
    char display[MAX_PATH];
    char path[MAX_PATH];
    FormatScriptText("MsgExpl2b", instruction);
    BROWSEINFOA browse;
    ZeroMemory(&browse, sizeof browse);
    browse.hwndOwner = page;
    browse.pszDisplayName = display;
    browse.lpszTitle = instruction;
    LPITEMIDLIST chosen = SystemDll.SHBrowseForFolderA(&browse);
    if (chosen == NULL)
        return;
    path[0] = 0;
    if (SystemDll.SHGetPathFromIDListA(chosen, path) && path[0] != 0) {
        if (FolderFieldTakes(path))
            SetDlgItemTextA(page, IDC_FOLDER_FIELD, path);
        else   /* longer than the field holds: refused as the folder test refuses, never cut */
            ShowWizardMessage(page, "MsgBadDirName", MB_ICONINFORMATION);
    }
    IMalloc *shellMemory;
    if (SUCCEEDED(SystemDll.SHGetMalloc(&shellMemory))) {
        shellMemory->Free(chosen);
        shellMemory->Release();
    }
}

static void OnFolderChanged(HWND page)
{
    GetDlgItemTextA(page, IDC_FOLDER_FIELD, FieldText, sizeof FieldText);
    PostWizardButtons(FieldText[0] != 0 ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    EnableWindow(GetDlgItem(page, IDC_DEFAULT_BUTTON), lstrcmpiA(FieldText, DefaultTargetFolder) != 0);
}

static INT_PTR OnDirectoryCreate(HWND page)
{
    static const int texts[] = { IDC_EXPLANATION, IDC_FOLDER_LABEL, IDC_FOLDER_FIELD,
                                 IDC_DEFAULT_BUTTON, IDC_BROWSE_BUTTON, IDC_STATUS_TEXT };
    ApplyPageFonts(page, texts, 6, IDC_FOLDER_FIELD);
    /* Typing stops at the characters the folder test takes, so no folder
     * is ever tested or created under a cut name. */
    SendDlgItemMessageA(page, IDC_FOLDER_FIELD, EM_LIMITTEXT, FOLDER_FIELD_LIMIT, 0);
    SetScriptText(page, IDC_EXPLANATION, "MsgExpl2a");
    SetScriptText(page, IDC_FOLDER_LABEL, "MsgGetDir2");
    SetDlgItemTextA(page, IDC_FOLDER_FIELD, CommandLineFolderGiven ? CommandLineFolder : DefaultTargetFolder);
    SetScriptText(page, IDC_BROWSE_BUTTON, "MsgBrowseButt");
    SetScriptText(page, IDC_DEFAULT_BUTTON, "MsgDefDirButt");
    DirectoryPageSeen = 1;
    if (AutoMode) {
        StartAutoAdvance(page);
        EnableWindow(GetDlgItem(page, IDC_FOLDER_FIELD), FALSE);
        EnableWindow(GetDlgItem(page, IDC_BROWSE_BUTTON), FALSE);
    }
    return TRUE;
}

static INT_PTR OnDirectoryCommand(HWND page, WPARAM wParam)
{
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_FOLDER_FIELD && code == EN_CHANGE)
        OnFolderChanged(page);
    else if (id == IDC_BROWSE_BUTTON && code == BN_CLICKED)
        BrowseForFolder(page);
    else if (id == IDC_DEFAULT_BUTTON && code == BN_CLICKED)
        SetDlgItemTextA(page, IDC_FOLDER_FIELD, DefaultTargetFolder);
    return TRUE;
}

static INT_PTR OnDirectoryNotify(HWND page, const NMHDR *note)
{
    switch (note->code) {
    case PSN_SETACTIVE:
        SendDlgItemMessageA(page, IDC_FOLDER_FIELD, EM_SETREADONLY, CopyingStarted, 0);
        SetScriptText(page, IDC_STATUS_TEXT, CopyingStarted ? "MsgStatus2b" : "MsgStatus2a");
        if (CopyingStarted) {
            EnableWindow(GetDlgItem(page, IDC_DEFAULT_BUTTON), FALSE);
            EnableWindow(GetDlgItem(page, IDC_BROWSE_BUTTON), FALSE);
        }
        return TRUE;
    case PSN_WIZNEXT:
        if (!CopyingStarted && !WritableFolderTest(page)) {
            RefuseNext(page, "MsgBadDirName");
            SetFocus(GetDlgItem(page, IDC_FOLDER_FIELD));
            SetPageResult(page, -1);
        }
        return TRUE;
    case PSN_QUERYCANCEL:
        SetPageResult(page, ConfirmCancel(page) ? FALSE : TRUE);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK DirectoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnDirectoryCreate(page);
    case WM_COMMAND:
        return OnDirectoryCommand(page, wParam);
    case WM_NOTIFY:
        return OnDirectoryNotify(page, (const NMHDR *)lParam);
    case WM_TIMER:
        return OnAutoAdvance(page, wParam, PSBTN_NEXT);
    }
    return FALSE;
}
