/*
 * run_silent_w32.h -- the silent installation ("/S") and the folder given
 * with "/D=".
 *
 * The silent run is the wizard's installation without the wizard: the
 * welcome page's preconditions, the directory page's folder test, the
 * copy sequence and the end of the run (the roll-back and the exit code),
 * each called directly, with no page and no timer.  Its messages go where
 * ShowMessageBox sends them under "/S": to the message log, or nowhere.
 */
#ifndef RUN_SILENT_W32_H
#define RUN_SILENT_W32_H

#include <stddef.h>

/*
 * Keep the "/D=" folder (length characters at folder, not NUL-terminated)
 * as CommandLineFolder and set CommandLineFolderGiven.  Returns 0, and
 * keeps nothing, when it is empty or longer than the directory page's
 * field tests (its 111 characters and one trailing backslash): cut short
 * it would name another folder.  A run by hand then shows the default
 * folder; an unattended one is refused (CheckCommandLineFolder).
 */
int TakeCommandLineFolder(const char *folder, size_t length);

/*
 * Before an unattended run ("/A" or "/S"): a "/D=" folder that was given
 * must be one the run can use.  A package without a directory page (no
 * "DirTarget", or an upgrade, which installs over the installed copy)
 * cannot take one, and a folder that TakeCommandLineFolder did not keep is
 * no folder.  given: "/D=" was on the command line.  Returns 1 when the
 * run may go on; 0 after "MsgBadDirName" (nothing was changed: the run
 * ends with EXIT_REFUSED).  Whether the folder takes files is the folder
 * test's to say, when the directory page's Next is pressed.
 */
int CheckCommandLineFolder(int given);

/* The silent installation.  Returns the process exit code, the same as
 * "/A" would end with. */
int RunSilentInstall(void);

#endif
