/*
 * directories_w32.cpp -- directory levels and shell links of the copy
 * sequence.
 *
 * Which prefixes of a path are its levels is decided in sequence.cpp
 * (NextDirectoryLevel); here they are created.  A level that exists already
 * is not logged, so an uninstall never removes a folder this installation
 * did not make.  Each level and each link is journaled before it is made
 * (undo_w32.h), so a roll-back, or the next run after a crash, removes it
 * and puts back a link of that name that was there.  The link is the
 * shell's own object (IShellLinkA), saved
 * through its IPersistFile under exactly the path given.
 */
#include "engine/directories_w32.h"

#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>
#include <string.h>

#include "engine/extraction_w32.h"
#include "engine/log_room_w32.h"
#include "engine/sequence.h"
#include "engine/undo_w32.h"
#include "package/system_dll_w32.h"
#include "uninstall/log.h"
#include "wizard/wizard_messages_w32.h"

#define LINK_PATH_WCHARS 260   /* the wide form of the link's path */

/* The shell link's class and the two interfaces used, as the system
 * registers them.  Defined here rather than taken from libuuid, whose one
 * object file holds every GUID of the SDK (some 30 KB in the program). */
static const GUID ShellLinkClass = { 0x00021401, 0, 0, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
static const GUID ShellLinkInterface = { 0x000214EE, 0, 0, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
static const GUID PersistFileInterface = { 0x0000010B, 0, 0, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

int CreatePathDirectories(HWND page, const char *path)
{
    char level[INSTALL_PATH_SIZE];
    if (strlen(path) < 3)
        return 0;
    for (size_t end = NextDirectoryLevel(path, 3); end != 0; end = NextDirectoryLevel(path, end + 1)) {
        if (end >= sizeof level) {   /* longer than any path the sequence builds */
            ShowWizardMessage(page, "MsgErrCreateDir", MB_ICONINFORMATION, path);
            return 0;
        }
        memcpy(level, path, end);
        level[end] = 0;
        if (FileExists(level))
            continue;   /* nothing to make, nothing to log */
        if (!ReserveLogRecord(page, "MsgErrCreateDir", level, end))
            return 0;
        if (!JournalFolderMade(level)) {   /* the journal failed: the sequence stops (LogFullStop) */
            ShowWizardMessage(page, "MsgErrCreateDir", MB_ICONINFORMATION, level);
            return 0;
        }
        if (CreateDirectoryA(level, NULL)) {
            AppendLogRecord('D', level);   /* room reserved above */
            continue;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS)
            continue;
        ShowWizardMessage(page, "MsgErrCreateDir", MB_ICONINFORMATION, level);
        return 0;
    }
    return 1;
}

/* Save the link; 1 when it was written.  Uninitialises the component
 * library on every way out once it was initialised. */
static int SaveShellLink(const char *target, const char *linkPath)
{
    IShellLinkA *link = NULL;
    IPersistFile *file = NULL;
    WCHAR wide[LINK_PATH_WCHARS];
    int saved = 0;
    if (FAILED(SystemDll.CoInitialize(NULL)))
        return 0;
    if (FAILED(SystemDll.CoCreateInstance(ShellLinkClass, NULL, CLSCTX_INPROC_SERVER, ShellLinkInterface,
                                          (void **)&link)))
        goto done;
    link->SetPath(target);        /* results not tested: Save tells */
    link->SetDescription("");
    if (FAILED(link->QueryInterface(PersistFileInterface, (void **)&file)))
        goto done;
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, LINK_PATH_WCHARS) == 0)
        goto done;   /* does not convert, or longer than a path can be */
    saved = SUCCEEDED(file->Save(wide, TRUE));
done:
    if (file != NULL)
        file->Release();
    if (link != NULL)
        link->Release();
    SystemDll.CoUninitialize();
    return saved;
}

int CreateShortcut(HWND page, const char *target, uint32_t nominalLength, const char *linkPath)
{
    if (!ReserveLogRecord(page, "MsgErrShortcut", linkPath, strlen(linkPath)))
        return 0;
    /* A link of that name that exists is kept aside, so a roll-back puts it back. */
    if (!JournalFileWrite(linkPath) || !SaveShellLink(target, linkPath)) {
        ShowWizardMessage(page, "MsgErrShortcut", MB_ICONINFORMATION, linkPath);
        return 0;
    }
    BytesDone += nominalLength;   /* the bar catches up at the next read */
    AppendLogRecord('P', linkPath);
    return 1;
}
