/*
 * installed_copy_w32.h -- find the installation an upgrade package is
 * meant to upgrade, through its uninstall registration and its log.
 */
#ifndef INSTALLED_COPY_W32_H
#define INSTALLED_COPY_W32_H

#include <stddef.h>

#define NoInstalledCopy     0   /* nothing registered, or its log or the upgrade file not found */
#define InstalledCopyLocked 1   /* the upgrade file exists but cannot be opened for writing */
#define InstalledCopyFound  2   /* the target folder now is the installed folder */

/* Look for the installed copy; shows no message.  The TargetFolder changes
 * only with InstalledCopyFound. */
int FindInstalledCopy(void);

/*
 * The folder of the installed copy whose registration the Title names: the
 * folder of its log's first F record, or of upgradeFileName when that name
 * reaches into a subfolder.  Returns 1 with the folder (ending in a
 * backslash, at most 255 characters) in folder (folderSize bytes), or 0
 * (folder emptied) when there is no registration, its log or package cannot
 * be read whole, the log has no F record, or the upgrade file is not there.
 */
int ReadInstalledFolder(const char *upgradeFileName, char *folder, size_t folderSize);

/*
 * The stored log of the installation whose registration the Title names,
 * in the current form ("/U:" and a log file): its whole text, expanded
 * into the detection's buffer (valid until the next detection), with the
 * log file's path in logPath (size bytes).  NULL, logPath emptied, when
 * there is no registration, it is of the older form, or its log cannot be
 * read whole or holds no "MS" line.
 */
const char *ReadRegisteredLog(char *logPath, size_t size);

/* The sum (uninstall/log_sum.h) of the log file ReadRegisteredLog read
 * last, of the bytes it expanded; empty when it could not be read whole. */
extern char InstalledLogSum[];

#endif
