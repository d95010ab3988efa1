/*
 * installed_copy.h -- the text work of installed-copy detection: the two
 * forms of a registration's "UninstallString", the file records of an
 * installed log that locate the upgrade file, and the paths built from them.
 *
 * Nothing here touches a file or the registry; installed_copy_w32.cpp reads
 * the registration and the log and asks the system whether the paths these
 * build exist.
 *
 * Format notes.  "UninstallString" has one of two forms:
 *   - current: the uninstaller's path, a blank, "/U:" and the path of the
 *     stored log file, which holds the installation's script and log,
 *     imploded;
 *   - older, without any "/": the path of an older setup package whose
 *     first segment (between its first and second markers) holds the script,
 *     the "MS" line and the records as plain text.
 */
#ifndef INSTALLED_COPY_H
#define INSTALLED_COPY_H

#include "package/core_types.h"

#define UNINSTALL_STRING_SIZE 256   /* the registry value as read, NUL included */
#define INSTALLED_FOLDER_SIZE 256   /* the installed folder: 255 characters and the NUL */
#define UPGRADE_PATH_SIZE     (512 + 128)   /* a record's folder (511) and the UpgradeFileName (127), NUL */

/* Results of ParseUninstallString. */
#define UninstallStringUnusable 0   /* names no file: empty, or nothing after "/U:" */
#define UninstallStringCurrent  1   /* path is the stored log file's */
#define UninstallStringOlder    2   /* path is an older setup package's */

/*
 * Tell the form of an "UninstallString" value and write the path of the file
 * to read into path (size bytes).  With a "/" the log file's path is the
 * text three characters after the first "/" (after "/U:"); a value that ends
 * before that names no log.  Without a "/" the whole value is the package's
 * path.  A path that does not fit path is unusable too: cut short it would
 * name some other file.  path is emptied unless the result is a form.
 */
int ParseUninstallString(const char *value, char *path, size_t size);

/*
 * The value of the first F record of an installed log: text is the whole
 * NUL-terminated text (script, "MS" line, records).  Walks the lines behind
 * the first "MS" line; the first line whose first character is "F" and that
 * is a complete record (the letter, one more character, the value, then the
 * CR LF that ends the line, as the installer always writes it) gives its
 * value from its third character up to that CR.  A line that starts with
 * "F" but is not complete (the text ends inside it, or a CR inside it is
 * not followed by LF) is no record and is passed over.  Returns 1 with the
 * value in value (size bytes), or 0 when the text holds no "MS" line, no
 * such record, or the value does not fit (value is emptied then).
 */
int FirstFileRecord(const char *text, char *value, size_t size);

/*
 * The value of the first complete F record (as FirstFileRecord reads them)
 * whose value ends in a backslash and upgradeFileName, its own folders
 * included ("C:\Prog\bin\app.exe" names "app.exe" and "bin\app.exe", not
 * "p.exe"), letters compared without regard to case.  That is the upgrade
 * file's path, for an installation whose first F record lies in another
 * folder.  Returns 1 with the value in value (size bytes), or 0 (value
 * emptied) when there is no such record, the name is empty or the value
 * does not fit.
 */
int FileRecordNaming(const char *text, const char *upgradeFileName, char *value, size_t size);

/*
 * The upgrade file's path: recordValue cut right after its last backslash
 * (the backslash stays), then upgradeFileName.  Returns 1, or 0 (out
 * emptied) when the value holds no backslash, the name is empty, or the
 * path does not fit out (size bytes).
 */
int BuildUpgradeFilePath(const char *recordValue, const char *upgradeFileName,
                         char *out, size_t size);

/*
 * The installed folder: upgradePath cut right after its last backslash.
 * When the UpgradeFileName holds a backslash this is the folder that holds
 * the upgrade file, not the record's folder.  Returns 1, or 0 (out emptied)
 * when there is no backslash or the folder does not fit out.
 */
int UpgradeFileFolder(const char *upgradePath, char *out, size_t size);

/*
 * The path whose file must open for writing: folder (the installed folder
 * from UpgradeFileFolder) followed by the UpgradeFileName's last part, the
 * text behind its last backslash.  That is the upgrade file that was found,
 * also when the name reaches into a subfolder, which folder already ends
 * in.  Returns 1, or 0 (out emptied) when it does not fit out.
 */
int BuildLockCheckPath(const char *folder, const char *upgradeFileName, char *out, size_t size);

/*
 * 1 when folder fits the TargetFolder (FOLDER_TEXT_SIZE bytes, so at most
 * 127 characters).  A longer installed folder is not taken: cut to fit it
 * would name another folder.
 */
int FolderFitsTarget(const char *folder);

/*
 * The welcome page's upgrade precondition, from FindInstalledCopy's result
 * found (installed_copy_w32.h).  With "Upgrade" Y (ifInstalled 0) the
 * installed copy is required; with the A form (ifInstalled 1) one that is
 * found is upgraded exactly so, and without one the package installs
 * fresh.  Sets *upgradeOn (1: an upgrade, into the installed folder;
 * 0: a fresh install) and returns the key of the refusal's text, or NULL
 * when the wizard may go on.  A copy that is there but locked is refused
 * in both forms: installing fresh beside it would leave two copies.
 */
const char *DecideUpgrade(int ifInstalled, int found, int *upgradeOn);

#endif
