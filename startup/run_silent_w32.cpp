/*
 * run_silent_w32.cpp -- the silent installation, and the "/D=" folder.
 *
 * The order is the wizard's under "/A": the preconditions (the welcome
 * page's Next), the folder test when the package has a directory page (its
 * Next, on the "/D=" folder or the default one), then the installation
 * sequence and the end of the run.  A refusal shows its text (logged) and
 * ends with EXIT_REFUSED, as "/A" does; a stopped sequence is rolled back
 * by EndInstallation.  No timer runs and nothing waits for a person: the
 * pages' timers exist for someone to see them.  The finish page's restart
 * question is not asked, as under "/A".
 */
#include "startup/run_silent_w32.h"

#include <windows.h>

#include <string.h>

#include "engine/copy_page_w32.h"
#include "package/setup_options.h"
#include "startup/exit_codes.h"
#include "wizard/folder_test.h"
#include "wizard/pages_w32.h"
#include "wizard/wizard_frame_w32.h"
#include "wizard/wizard_messages_w32.h"
#include "wizard/wizard_state.h"

int TakeCommandLineFolder(const char *folder, size_t length)
{
    size_t tested = length;
    if (tested > 0 && folder[tested - 1] == '\\')
        tested--;   /* the folder test removes one trailing backslash */
    if (length == 0 || tested > FOLDER_FIELD_LIMIT || length >= sizeof CommandLineFolder)
        return 0;
    memcpy(CommandLineFolder, folder, length);
    CommandLineFolder[length] = 0;
    CommandLineFolderGiven = 1;
    return 1;
}

/* The package shows the directory page: a default folder, no upgrade. */
static int HasDirectoryPage(void)
{
    return DefaultTargetFolder[0] != 0 && !UpgradeOn;
}

int CheckCommandLineFolder(int given)
{
    if (!given || (CommandLineFolderGiven && HasDirectoryPage()))
        return 1;
    ShowWizardMessage(NULL, "MsgBadDirName", MB_OK | MB_ICONINFORMATION);
    return 0;
}

/* A refusal before anything changed: its text, and EXIT_REFUSED. */
static int Refuse(const char *key)
{
    ShowWizardMessage(NULL, key, MB_OK | MB_ICONINFORMATION);
    return EXIT_REFUSED;
}

int RunSilentInstall(void)
{
    const char *refusal = FailedPrecondition();
    if (refusal != NULL)
        return Refuse(refusal);
    if (HasDirectoryPage() &&
        !TestTargetFolder(CommandLineFolderGiven ? CommandLineFolder : DefaultTargetFolder))
        return Refuse("MsgBadDirName");
    CopyingStarted = 1;
    CopyingActive = 1;
    RunInstallSequence(NULL);   /* a stop has set CancelRequested: the end rolls back */
    return EndInstallation(NULL);
}
