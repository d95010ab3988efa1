/*
 * uninstall_engine_w32.h -- RemoveInstallation: undo what the installation
 * log in the SetupScript records.
 *
 * Called by uninstall mode ("/U:", after the user confirmed); a cancelled
 * or failed installation is rolled back from its journal instead
 * (engine/undo_w32.h).  The engine first checks, changing nothing, for
 * missing files and files in use; then it deletes the log file, the logged
 * files with their companions, the directories, the registry keys, (in full
 * removal) the driver services, and last the uninstall registration.
 */
#ifndef UNINSTALL_ENGINE_W32_H
#define UNINSTALL_ENGINE_W32_H

#include "package/core_types.h"

/* Why RemoveInstallation returned: set by every call. */
#define RemoveCompleted   0   /* every pass ran (the result was 1) */
#define RemoveDeclined    1   /* the user answered No to the missing-files question */
#define RemoveFilesInUse  2   /* files are in use; nothing was changed */
#define RemoveWindowOpen  3   /* a product window did not close; removal stopped part way */
extern int RemoveStopReason;

/* Set by every call: 1 when an uninstall left a file in use for the system
 * to delete at the next restart, and when a file could not be deleted at
 * all ("UnistalErr3" was shown). */
extern int RemoveLeftForRestart;
extern int RemoveFailedFiles;

#define UNINSTALL_CAPTION_SIZE 128   /* "UninstallTitle" and its NUL */

/* The caption of every message in uninstall mode; set by uninstall mode from
 * "UninstallTitle". */
extern char UninstallCaption[UNINSTALL_CAPTION_SIZE];

/* The UninstallLogFile's path (at most 127 characters): set by uninstall
 * mode from "/U:", or by the uninstaller registration once it has written
 * the file; empty until then, and the engine then deletes no log file. */
extern char LogPath[FOLDER_TEXT_SIZE];

/*
 * Remove the installation whose log starts at SetupScript + LogStart, in
 * full removal when Shift and Ctrl are held.  Returns 1 when every pass
 * ran, 0 when it stopped (RemoveStopReason says why; the engine has shown
 * its message).
 * What was removed before a stop stays removed.  Under full removal the
 * letters of S and Q records are rewritten to F in the buffer.
 */
int RemoveInstallation(void);

/*
 * List the entries of a folder into the FileList by the listing rules
 * (pattern: the folder followed by "\*.*").  Returns 0 when the search
 * cannot start (no such folder), 1 when the folder is empty (names
 * beginning with "." do not count), 2 when it holds entries.
 */
int ListDirectoryEntries(const char *pattern);

#endif
