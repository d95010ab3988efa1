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

#endif
