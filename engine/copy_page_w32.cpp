/*
 * copy_page_w32.cpp -- the copy page and the installation sequence it runs.
 *
 * The first time the page becomes active it starts a one-shot timer; the
 * whole sequence then runs inside that one WM_TIMER message: the free-space
 * check, the target folder's missing levels, the item walk (directories,
 * files, shortcuts), the registry values, the driver, the uninstaller's
 * registration, and the completion of the page.  Every change is logged
 * right after it succeeded, and asked room for before it is made
 * (log_room_w32.h); every change is also journaled before it is made, and
 * registry values are written through the journal (undo_w32.h), so a
 * roll-back puts back what was there.  The sequence drains the message queue only through the
 * extraction's reads, so Cancel during copying only sets CancelRequested and
 * the next read asks.  While one file is written the next ones expand on
 * other threads (expansion_ahead_w32.h), started before the item walk and
 * ended after it.  The silent run ("/S") calls the same sequence
 * directly, with no page.
 *
 * Choices where the procedure leaves the outcome open:
 *  - A drive whose free space cannot be queried (a network path, a drive
 *    that reports nothing) is not refused: there are no figures to refuse
 *    it by, and a file that does not fit fails its write and rolls back.
 *  - Too little space ends the run with EXIT_REFUSED: nothing was changed.
 *  - The target folder's missing levels are made (and logged) before the
 *    first item, so a roll-back or an uninstall removes a folder the
 *    directory page accepted before it existed, and the log file can be
 *    written there even when no item lies directly inside it.
 *  - A failure reported and passed over (a folder, a shortcut, a registry
 *    value, the driver, the uninstaller's registration) sets
 *    FailurePassedOver, so the run's exit code tells a script of it.  An "n"
 *    record for a driver service that existed before is no failure.
 *  - A cancel clicked when no read followed (a package of shortcuts only, or
 *    a click during the last steps) is asked about before the completion;
 *    left pending it would roll a completed installation back at Finish.
 *  - Back refused in an upgrade answers -1, the property sheet's "stay on
 *    this page"; any other non-zero value names a page to go to.
 */
#include "engine/copy_page_w32.h"

#include <commctrl.h>
#include <string.h>

#include "engine/directories_w32.h"
#include "engine/drivers_w32.h"
#include "engine/expansion_ahead_w32.h"
#include "engine/extraction_w32.h"
#include "engine/log_room_w32.h"
#include "engine/sequence.h"
#include "engine/uninstaller_registration_w32.h"
#include "engine/undo_w32.h"
#include "package/items.h"
#include "package/loading_w32.h"
#include "package/messages_w32.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "package/text.h"
#include "resources/resource.h"
#include "startup/exit_codes.h"
#include "startup/known_folders.h"
#include "uninstall/log.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

#define KEY_PATH_SIZE   (REGISTRY_TEXT_SIZE + 48)   /* a fixed key prefix and an option's text */
#define STATUS_TEXT_SIZE 512                        /* a status or explanation text as looked up */

static const char VxdKeyPrefix[] = "System\\CurrentControlSet\\Services\\Vxd\\";

/* Put the script text of key into a control of the page. */
static void SetControlToKey(HWND page, int control, const char *key)
{
    char text[STATUS_TEXT_SIZE];
    LookupScriptKey(key, text, sizeof text);
    SetDlgItemTextA(page, control, text);
}

/* Answer a notification: its result, and TRUE (handled). */
static INT_PTR Answer(HWND page, LONG_PTR result)
{
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
    return TRUE;
}

static InstallFolders ItemFolders(void)
{
    InstallFolders folders = { SystemFolder, ProgramsFolder, TargetFolder, WindowsFolder };
    return folders;
}

/* A failed extraction, a confirmed cancel, a change the log could not
 * record: the end of the run (the BannerWindow's close, or the silent
 * run) rolls back what the log holds. */
static void StopSequence(void)
{
    CopyingActive = 0;
    CancelRequested = 1;
}

/* The free-space check.  Returns 1 to go on; 0 after "MsgNoSpace", with
 * the run's end asked for (CopyingActive stays set). */
static int CheckFreeSpace(HWND page)
{
    char text[STATUS_TEXT_SIZE];
    LookupScriptKey("NeededSpace", text, sizeof text);
    uint64_t needed = ReadNeededSpace(text);
    if (!FreeSpaceCheckWanted(needed, TargetFolder))
        return 1;
    char root[4];
    memcpy(root, TargetFolder, 3);   /* TargetFolder is not empty; a shorter one ends at its NUL */
    root[3] = 0;
    CharUpperA(root);
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return 1;
    if (EnoughFreeSpace(needed, sectorsPerCluster, bytesPerSector, freeClusters))
        return 1;
    CancelRequested = 1;
    WizardExitCode = EXIT_REFUSED;
    ShowWizardMessage(page, "MsgNoSpace", MB_ICONINFORMATION, (int)(unsigned char)root[0]);
    return 0;
}

/* "MsgCopying3" with the item's file name and folder. */
static void ShowItem(HWND page, const char *path)
{
    char name[INSTALL_PATH_SIZE], folder[INSTALL_PATH_SIZE], text[MESSAGE_TEXT_SIZE];
    SplitItemPath(path, name, sizeof name, folder, sizeof folder);
    FormatScriptText("MsgCopying3", text, name, folder);
    SetDlgItemTextA(page, IDC_CURRENT_ITEM, text);
}

/* Before the first file of a run of file items that go to one folder
 * (item's, whose folder now exists): journal the ones that are not there
 * yet as new, with one flush of the journal for all of them
 * (JournalNewFilesAhead).  A C item goes through a temporary and a version
 * test, and is journaled when it is placed; an item passed over on this
 * system or a shortcut does not end the run, another folder does. */
static uint32_t JournaledUpTo;   /* items before this one have been looked at */

static void JournalFolderAhead(const InstallItem *item, const char *path, const InstallFolders *folders, int isNT)
{
    static char paths[MAX_ITEMS][INSTALL_PATH_SIZE];
    const char *list[MAX_ITEMS];
    uint32_t i = (uint32_t)(item - ItemTable);
    const char *name = strrchr(path, '\\');
    if (i < JournaledUpTo || name == NULL)
        return;
    size_t folder = (size_t)(name - path) + 1;   /* the folder and its backslash */
    int n = 0;
    for (; i < ItemCount; i++) {
        char kind = ItemTable[i].pathSpec[0];
        if (ItemPassedOver(kind, isNT) || IsShortcutKind(kind) || kind == 'C')
            continue;
        if (!ExpandItemPath(paths[n], INSTALL_PATH_SIZE, ItemTable[i].pathSpec, folders) ||
            strncmp(paths[n], path, folder) != 0 || strchr(paths[n] + folder, '\\') != NULL)
            break;
        list[n] = paths[n];
        n++;
    }
    JournaledUpTo = i;
    JournalNewFilesAhead(list, n);
}

/* One item of the table.  Returns 1 to go on with the next item, 0 when the
 * sequence must stop (it has been stopped). */
static int InstallOneItem(HWND page, const InstallItem *item, const InstallFolders *folders, int isNT)
{
    char kind = item->pathSpec[0];
    char path[INSTALL_PATH_SIZE];
    if (!ExpandItemPath(path, sizeof path, item->pathSpec, folders)) {
        /* Cannot happen with folders of 127 and destinations of 125
         * characters; a cut path would name some other file. */
        ShowWizardMessage(page, "MsgErrCopyFile", MB_ICONINFORMATION, item->pathSpec);
        StopSequence();
        return 0;
    }
    ShowItem(page, path);
    if (!CreatePathDirectories(page, path)) {
        if (LogFullStop) {
            StopSequence();
            return 0;
        }
        FailurePassedOver = 1;   /* the item is passed over */
        return 1;
    }
    if (IsShortcutKind(kind)) {
        char target[INSTALL_PATH_SIZE];
        ExpandItemPath(target, sizeof target, item->source, folders);   /* fits as the path did */
        if (!CreateShortcut(page, target, item->segmentLength, path)) {
            if (LogFullStop) {
                StopSequence();
                return 0;
            }
            FailurePassedOver = 1;
        }
        return 1;
    }
    if (!ReserveLogRecord(page, "MsgErrCopyFile", path, strlen(path))) {
        StopSequence();
        return 0;
    }
    JournalFolderAhead(item, path, folders, isNT);
    switch (ExtractItemFile(page, kind, PackagePath, item->segmentOffset, item->segmentLength, path)) {
    case FileWritten:
        AppendLogRecord(FileRecordLetter(kind), path);   /* room reserved above */
        return 1;
    case FileKept:
        return 1;
    default:
        StopSequence();
        return 0;
    }
}

/* The item walk: every item not passed over on this system, in table
 * order.  Returns 1 when it ran to its end, 0 when it was stopped. */
static int InstallItems(HWND page, int isNT)
{
    InstallFolders folders = ItemFolders();
    for (uint32_t i = 0; i < ItemCount; i++) {
        if (ItemPassedOver(ItemTable[i].pathSpec[0], isNT))
            continue;
        if (!InstallOneItem(page, &ItemTable[i], &folders, isNT))
            return 0;
    }
    return 1;
}

/* A change the journal could not record was not made: say which, and
 * stop the sequence (it rolls back). */
static int StopForJournal(HWND page, const char *what)
{
    ShowWizardMessage(page, "MsgErrCopyFile", MB_ICONINFORMATION, what);
    return 0;
}

/* "Registry": the key Software\<text> under HKEY_CURRENT_USER with "Path"
 * set to the target folder; the R record whether or not that worked. */
static int WriteProductKey(HWND page)
{
    if (!RegistryOptionOn(RegistryText))
        return 1;
    if (!ReserveLogRecord(page, "MsgErrCopyFile", RegistryText, strlen(RegistryText)))
        return 0;
    char keyPath[KEY_PATH_SIZE];
    CopyText(keyPath, sizeof keyPath, "Software\\");
    AppendText(keyPath, sizeof keyPath, RegistryText);   /* 9 + 127 characters fit */
    if (!WriteRegistryValue(HKEY_CURRENT_USER, keyPath, "Path", REG_SZ, TargetFolder,
                            (DWORD)strlen(TargetFolder) + 1)) {
        if (LogFullStop)
            return StopForJournal(page, keyPath);
        FailurePassedOver = 1;
    }
    AppendLogRecord('R', RegistryText);
    return 1;
}

/* "RegistryX" and "RegistryY": records only, for the uninstaller. */
static int LogClassKey(HWND page, char letter, const char *text)
{
    if (!RegistryOptionOn(text))
        return 1;
    if (!ReserveLogRecord(page, "MsgErrCopyFile", text, strlen(text)))
        return 0;
    AppendLogRecord(letter, text);
    return 1;
}

/* 1 when a driver service of that name is known to the manager already:
 * its "n" record is then no failure. */
static int DriverServiceExists(SC_HANDLE manager, const char *name)
{
    if (manager == NULL)
        return 0;
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_STATUS);
    if (service == NULL)
        return 0;
    SERVICE_STATUS status;
    int driver = QueryServiceStatus(service, &status) && (status.dwServiceType & SERVICE_DRIVER) != 0;
    CloseServiceHandle(service);   /* nothing to do if close fails */
    return driver;
}

/* Windows NT: the boot-start driver service named by "RegistryNTSys". */
static int RegisterNtDriver(HWND page)
{
    if (!DriverOptionOn(RegistryNTSysText))
        return 1;
    if (!ReserveLogRecord(page, "MsgErrCopyFile", RegistryNTSysText, strlen(RegistryNTSysText)))
        return 0;
    char image[DRIVER_IMAGE_PATH_SIZE];
    BuildDriverImagePath(SystemFolder, RegistryNTSysText, image, sizeof image);   /* both texts fit, as sized */
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
    int existed = DriverServiceExists(manager, RegistryNTSysText);
    int result = RegisterDriverService(manager, RegistryNTSysText, image);
    if (LogFullStop) {   /* the journal could not record the service: nothing made, stop */
        if (manager != NULL)
            CloseServiceHandle(manager);   /* nothing to do if close fails */
        return StopForJournal(page, RegistryNTSysText);
    }
    AppendLogRecord(result == ServiceCreated ? 'N' : 'n', RegistryNTSysText);
    if (result != ServiceCreated && !existed)
        FailurePassedOver = 1;
    if (manager != NULL)
        CloseServiceHandle(manager);   /* nothing to do if close fails */
    return 1;
}

/* Windows 95/98: the static VxD named by "RegistryFsd"; the V record
 * whether or not its key could be written. */
static int RegisterStaticVxd(HWND page)
{
    if (!DriverOptionOn(RegistryFsdText))
        return 1;
    if (!ReserveLogRecord(page, "MsgErrCopyFile", RegistryFsdText, strlen(RegistryFsdText)))
        return 0;
    char keyPath[KEY_PATH_SIZE];
    char file[REGISTRY_TEXT_SIZE + 4];
    CopyText(keyPath, sizeof keyPath, VxdKeyPrefix);
    AppendText(keyPath, sizeof keyPath, RegistryFsdText);   /* 38 + 127 characters fit */
    CopyText(file, sizeof file, RegistryFsdText);
    AppendText(file, sizeof file, ".vxd");
    if (!WriteRegistryValue(HKEY_LOCAL_MACHINE, keyPath, "StaticVxd", REG_SZ, file, (DWORD)strlen(file) + 1)) {
        if (LogFullStop)
            return StopForJournal(page, keyPath);
        FailurePassedOver = 1;
    }
    AppendLogRecord('V', RegistryFsdText);
    return 1;
}

/* The uninstaller's registration, which appends the U record.  It checks
 * the room for that record itself, once the command is known, and sets
 * LogFullStop when there is none: the sequence then stops. */
static int RegisterTheUninstaller(HWND page)
{
    if (!UninstallerOn)
        return 1;
    if (!RegisterUninstaller(page)) {
        if (LogFullStop)
            return 0;
        FailurePassedOver = 1;
    }
    return 1;
}

/* Fill the bar, show the end texts, enable Back and Next (or, in AutoMode,
 * go on to the finish page by itself). */
static void CompleteCopyPage(HWND page)
{
    BarPosition = 100;
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETPOS, 100, 0);   /* one repaint, not one per step */
    SetDlgItemTextA(page, IDC_PERCENT_TEXT, "100%");
    SetDlgItemTextA(page, IDC_CURRENT_ITEM, "");
    SetControlToKey(page, IDC_STATUS_TEXT, "MsgStatus3a");
    CopyingActive = 0;
    PostMessageA(WizardWindow, PSM_SETWIZBUTTONS, 0, AutoMode ? 0 : PSWIZB_BACK | PSWIZB_NEXT);
    if (AutoMode)
        PostMessageA(WizardWindow, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
}

int RunInstallSequence(HWND page)
{
    if (!CheckFreeSpace(page))
        return 0;
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETSTEP, 1, 0);
    BytesDone = 0;

    if (TargetFolder[0] != 0 && !CreatePathDirectories(page, TargetFolder)) {
        if (LogFullStop) {
            StopSequence();
            return 0;
        }
        FailurePassedOver = 1;   /* each item there then reports its own folder */
    }

    int isNT = IsWindowsNT();
    StartExpansionAhead(PackagePath, isNT);
    int walked = InstallItems(page, isNT);
    StopExpansionAhead();   /* whatever it expanded that was not written goes */
    if (!walked)
        return 0;

    int going = WriteProductKey(page) && LogClassKey(page, 'X', RegistryXText) &&
                LogClassKey(page, 'Y', RegistryYText) &&
                (isNT ? RegisterNtDriver(page) : RegisterStaticVxd(page)) &&
                RegisterTheUninstaller(page);
    if (!going || (CancelRequested && ConfirmPendingCancel(page))) {
        StopSequence();
        return 0;
    }
    CopyingActive = 0;
    return 1;
}

static INT_PTR OnInitDialog(HWND page)
{
    if (DialogsFont != NULL) {
        SendMessageA(page, WM_SETFONT, (WPARAM)DialogsFont, 0);
        static const int controls[] = { IDC_EXPLANATION, IDC_CURRENT_ITEM, IDC_PERCENT_TEXT, IDC_STATUS_TEXT };
        for (int id : controls)
            SendDlgItemMessageA(page, id, WM_SETFONT, (WPARAM)DialogsFont, 0);
    } else {
        SendDlgItemMessageA(page, IDC_CURRENT_ITEM, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), 0);
    }
    SetControlToKey(page, IDC_EXPLANATION, "MsgExpl3");
    return TRUE;
}

static INT_PTR OnSetActive(HWND page)
{
    if (CopyingStarted) {
        SetControlToKey(page, IDC_STATUS_TEXT, "MsgStatus3b");
        return Answer(page, 0);
    }
    SetTimer(page, COPY_START_TIMER, COPY_START_MS, NULL);
    CopyingActive = 1;
    CopyingStarted = 1;
    PostMessageA(WizardWindow, PSM_SETWIZBUTTONS, 0, 0);   /* no button while the sequence runs */
    return Answer(page, 0);
}

static INT_PTR OnWizardBack(HWND page)
{
    if (!UpgradeOn)
        return Answer(page, 0);
    ShowWizardMessage(page, "MsgNoBackUpgrade", MB_ICONINFORMATION);
    return Answer(page, -1);
}

static INT_PTR OnQueryCancel(HWND page)
{
    if (UpgradeOn) {
        ShowWizardMessage(page, "MsgNoBackUpgrade", MB_ICONINFORMATION);
        return Answer(page, 1);
    }
    if (CopyingActive) {
        CancelRequested = 1;   /* the running extraction asks at its next read */
        return Answer(page, 1);
    }
    if (ShowWizardMessage(page, "MsgQueryCancel", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        CancelRequested = 1;
        return Answer(page, 0);
    }
    return Answer(page, 1);
}

static INT_PTR OnNotify(HWND page, const NMHDR *header)
{
    switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page);
    case PSN_WIZBACK: return OnWizardBack(page);
    case PSN_QUERYCANCEL: return OnQueryCancel(page);
    case PSN_WIZNEXT:
    case PSN_KILLACTIVE:
    case PSN_RESET: return Answer(page, 0);
    default: return FALSE;
    }
}

INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(page);
    case WM_NOTIFY:
        return OnNotify(page, (const NMHDR *)lParam);
    case WM_TIMER:
        if (wParam != COPY_START_TIMER)
            return FALSE;
        KillTimer(page, COPY_START_TIMER);   /* first, so that it fires once */
        if (RunInstallSequence(page))
            CompleteCopyPage(page);
        else
            PostMessageA(BannerWindow, WM_CLOSE, 0, 0);   /* its close rolls back */
        return TRUE;
    default:
        return FALSE;
    }
}
