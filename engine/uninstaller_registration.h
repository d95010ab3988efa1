/*
 * uninstaller_registration.h -- the names the uninstaller registration is
 * made of: the log file's path, the uninstall command and the registration
 * key.  Portable: the existence test is the caller's, so the name search
 * runs over any set of files.
 */
#ifndef UNINSTALLER_REGISTRATION_H
#define UNINSTALLER_REGISTRATION_H

#include "package/core_types.h"

#define UNINSTALL_LOG_PATH_SIZE FOLDER_TEXT_SIZE   /* the longest log path uninstall mode takes ("/U:"), with its NUL */
#define UNINSTALL_COMMAND_SIZE  512                /* the uninstall command, as a log record's value holds it, with its NUL */
#define UNINSTALL_KEY_SIZE      (64 + TITLE_TEXT_SIZE)   /* the registration key's path, with its NUL */
#define LAST_NUMBERED_LOG_NAME  98                 /* Unsu01.su .. Unsu98.su */

/* Results of BuildUninstallLogPath. */
#define LogNameFound   1   /* out holds a path that does not exist yet */
#define LogNamesTaken  0   /* "Unsu.su" and every numbered name exist: nothing is overwritten */
#define LogNameTooLong 2   /* no free name in the folder fits UNINSTALL_LOG_PATH_SIZE */

/* Tells whether a file or folder of that path exists; ctx is the caller's. */
typedef int (*PathExistsFn)(void *ctx, const char *path);

/*
 * The UninstallLogFile's path in folder (ending in a backslash): folder +
 * "Unsu.su" when no such file exists, otherwise the first of "Unsu01.su" to
 * "Unsu98.su" that does not exist.  When all 99 exist, the last one is an
 * earlier installation's log: it is never chosen, and the result is
 * LogNamesTaken.  A free name whose path would be longer than uninstall mode
 * takes after "/U:" (127 characters) gives LogNameTooLong: the registered
 * command could never remove the installation.  out has
 * UNINSTALL_LOG_PATH_SIZE bytes; it is empty unless the result is
 * LogNameFound.
 */
int FindFreeLogName(const char *folder, PathExistsFn exists, void *ctx, char *out);

/*
 * The log folder is the target folder when it is not empty, else the
 * Windows folder.  When no free name in the target folder fits
 * (LogNameTooLong), the log goes into the Windows folder instead, where the
 * path is short enough for the uninstall command.  Results as
 * FindFreeLogName.
 */
int BuildUninstallLogPath(const char *targetFolder, const char *windowsFolder,
                          PathExistsFn exists, void *ctx, char *out);

/*
 * The uninstall command: the uninstaller's path, " /U:" and the log path
 * ("%s /U:%s").  The log path stays unquoted: uninstall mode takes
 * everything after "/U:" as the path, and installed-copy detection reads it
 * from three characters after the first "/".  The uninstaller's path is put
 * in double quotes when it holds a blank: the system starts the command by
 * splitting it at blanks, and "C:\My Windows\Unsu.exe" unquoted would first
 * start a program "C:\My.exe" if one exists.  A path without blanks (the
 * usual Windows folder) is written as it stands.  Returns 1, or 0 when the
 * command does not fit out (size bytes; out is then empty).
 */
int BuildUninstallCommand(const char *uninstallerPath, const char *logPath, char *out, size_t size);

/*
 * The silent uninstall command, registered as "QuietUninstallString" for
 * deployment tools: as BuildUninstallCommand, with "/S" before "/U:"
 * ("%s /S /U:%s").  Returns 1, or 0 when it does not fit out (out is then
 * empty).
 */
int BuildQuietUninstallCommand(const char *uninstallerPath, const char *logPath, char *out, size_t size);

/*
 * The registration key under HKEY_LOCAL_MACHINE:
 * "Software\Microsoft\Windows\CurrentVersion\Uninstall\" followed by the
 * UninstallKeyName (title with every space removed).  Returns 1, or 0 when
 * the name is empty (a Title of blanks only would name the Uninstall key
 * itself, which holds every product's registration) or does not fit out
 * (size bytes; out is then empty).
 */
int BuildUninstallKeyPath(const char *title, char *out, size_t size);

#endif
