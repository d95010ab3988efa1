/*
 * directories_w32.h -- the folders of an item's path and the shell links of
 * shortcut items, each logged as it is made.
 */
#ifndef DIRECTORIES_W32_H
#define DIRECTORIES_W32_H

#include <windows.h>

#include <stdint.h>

/*
 * Make every level of path's folder (the path up to and including its last
 * backslash) exist, creating the missing ones from the drive root down and
 * logging each created level as a "D" record (no trailing backslash).  A
 * path ending in a backslash is a folder whose own level counts too.
 * Returns 1 when every level exists afterwards; 0 when the path has fewer
 * than three characters (no message), when a level could not be created
 * ("MsgErrCreateDir" with that level shown, owner page) or when the log had
 * no room for a level's record (LogFullStop set).  Levels created before a
 * failure stay, and so do their records.
 */
int CreatePathDirectories(HWND page, const char *path);

/*
 * Save a shell link at linkPath pointing at target (which need not exist),
 * with an empty description; add nominalLength to BytesDone and log a "P"
 * record.  Returns 1, or 0 after "MsgErrShortcut" with linkPath (owner
 * page), or with LogFullStop set when the log had no room for the record
 * (nothing saved then).
 */
int CreateShortcut(HWND page, const char *target, uint32_t nominalLength, const char *linkPath);

#endif
