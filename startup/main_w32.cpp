/*
 * main_w32.cpp -- the entry point of setup.exe.
 *
 * Start-up runs in a fixed order: keep the instance, silence the system's
 * critical-error boxes, assemble the segment marker, let only one
 * installer wizard run, scan the command line, resolve the Windows and
 * System folders, load the system DLLs from the System folder, initialise
 * the common controls, resolve the other known folders and the
 * PackagePath, and build the codec's tables while this is the only thread
 * (codec/code_tables.h).  "/U:" runs uninstall mode; anything else loads the
 * package, takes the product's run lock and runs the wizard, or under
 * "/S" the silent installation.
 *
 * "/LOG=" is opened right after the scan, so that every message of the
 * run, the first included, can reach it.  A log that cannot be created
 * ends the run with EXIT_BAD_COMMAND before anything else: a deployment
 * that asked for one would otherwise learn nothing of what happened.
 */
#include <windows.h>
#include <commctrl.h>

#include "codec/code_tables.h"
#include "engine/undo_w32.h"
#include "package/container.h"
#include "package/loading_w32.h"
#include "package/message_log_w32.h"
#include "package/script.h"
#include "package/streams_w32.h"
#include "package/system_dll_w32.h"
#include "startup/command_line.h"
#include "startup/exit_codes.h"
#include "startup/known_folders.h"
#include "startup/product_lock_w32.h"
#include "wizard/wizard_state.h"
#include "startup/run_silent_w32.h"
#include "startup/run_wizard_w32.h"
#include "startup/startup_w32.h"
#include "uninstall/removal_plan.h"
#include "uninstall/uninstall_mode_w32.h"
#include "wizard/wizard_messages_w32.h"

HINSTANCE ModuleInstance;

#define RUNNING_CLASS   "ZQSu"   /* the BannerWindow's class: it exists only while a wizard runs */
#define RUNNING_WAIT_MS 3000     /* time given to a closing wizard before this one gives up */

/*
 * The single-instance rule.  Returns 1 when another installer's wizard is
 * still open after the wait; it has then been restored and brought to the
 * front.  A window that closes during the wait lets this installer go on.
 */
static int AnotherWizardRuns(void)
{
    HWND other = FindWindowA(RUNNING_CLASS, NULL);
    if (other == NULL)
        return 0;
    Sleep(RUNNING_WAIT_MS);
    other = FindWindowA(RUNNING_CLASS, NULL);
    if (other == NULL)
        return 0;
    BringWindowForward(other);
    return 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int)
{
    ModuleInstance = instance;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    AssembleSegmentMarker();
    if (AnotherWizardRuns())
        return EXIT_ALREADY_RUNNING;
    CommandLine switches;
    int mode = ScanCommandLineSwitches(cmdLine, &switches);
    AutoMode = switches.autoMode;
    SilentMode = switches.silentMode;
    if (switches.messageLog != NULL && !OpenMessageLog(switches.messageLog, switches.messageLogLength))
        return EXIT_BAD_COMMAND;
    if (switches.folder != NULL)
        TakeCommandLineFolder(switches.folder, switches.folderLength);   /* CheckCommandLineFolder refuses what it kept not */
    ResolveWindowsFolders();
    if (!LoadSystemDlls()) {
        /* A System folder without its own DLLs: nothing can run.  The
         * invalid-package message is the one text the program has. */
        ShowInstallMessageBox(NULL, InvalidPackageText, BannerCaption, MB_OK | MB_ICONERROR);   /* closes by itself under "/A" */
        return EXIT_NO_SYSTEM_DLL;
    }
    SystemDll.InitCommonControls();
    if (GetModuleFileNameA(instance, PackagePath, sizeof PackagePath) >= sizeof PackagePath)
        PackagePath[0] = 0;   /* a cut path names another file: fail to open it instead */
    ResolveProgramFolders();
    UseGlobalAllocWorkAreas();   /* both run modes expand a stream */
    PrepareCodeTables();         /* on this thread, before any other starts */

    if (mode == RunUninstall)
        return RunUninstallMode(switches.logPath);

    if (!LoadSetup())
        return LoadSetupEnd == LoadHandedOver ? EXIT_HANDED_OVER : EXIT_INVALID_PACKAGE;
    char keyName[TITLE_TEXT_SIZE];
    BuildUninstallKeyName(Title, keyName, sizeof keyName);   /* a Title always fits */
    if (!TakeProductLock(keyName))
        return EXIT_ALREADY_RUNNING;   /* another run of this product is under way */
    /* Before the first question or change, with the product's lock held:
     * undo what an interrupted run of this product left. */
    if (RecoverInterruptedRun(BannerCaption) == RecoveryStuck)
        return EXIT_LEFT_IN_PLACE;
    if (AutoMode && !CheckCommandLineFolder(switches.folder != NULL))
        return EXIT_REFUSED;
    if (SilentMode)
        return RunSilentInstall();
    return RunWizard();
}
