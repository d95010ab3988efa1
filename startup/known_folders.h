/*
 * known_folders.h -- the folders start-up resolves and the paths every
 * later step reads: the KnownFolders and the PackagePath.  (AutoMode and
 * the BannerCaption are wizard state: wizard/wizard_state.h.)
 *
 * Each folder text is at most 127 characters and ends in a backslash
 * (the Program Files folder is empty when its registry key cannot be
 * opened; the target folder may be empty).
 */
#ifndef KNOWN_FOLDERS_H
#define KNOWN_FOLDERS_H

#include "package/core_types.h"

extern char WindowsFolder[FOLDER_TEXT_SIZE];      /* GetWindowsDirectoryA, one trailing backslash */
extern char SystemFolder[FOLDER_TEXT_SIZE];       /* GetSystemDirectoryA + a backslash */
extern char ProgramsFolder[FOLDER_TEXT_SIZE];     /* the program-menu folder + a backslash ("\" if unreadable) */
extern char ProgramFilesFolder[FOLDER_TEXT_SIZE]; /* "ProgramFilesDir" + a backslash; empty if the key is missing */
extern char TargetFolder[FOLDER_TEXT_SIZE];       /* set by the directory page or the upgrade check */
extern char PackagePath[PATH_TEXT_SIZE];          /* the running executable's full path */

/*
 * How a folder text is finished.  Every folder text ends in its backslash
 * within 127 characters; one that cannot take its backslash is never used
 * as if it had one.
 */
#define BackslashAlways   1   /* System, Programs, Program Files: appended in every case */
#define BackslashIfAbsent 0   /* Windows: appended only when the text lacks one (a drive's root) */

/* 1 when text, finished by rule, fits a folder text (127 characters with its
 * backslash).  Under BackslashAlways a text that already ends in a backslash
 * and could take a second one only by passing 127 characters fits as it is. */
int FolderTextFits(const char *text, int rule);

/*
 * The folder text for value, the folder as the system or the registry gave
 * it (empty when it could not be read), into folder (FOLDER_TEXT_SIZE
 * bytes).  value finished by rule when it fits; otherwise shortForm, the
 * same folder's short path (NULL or empty when it has none), finished the
 * same way; otherwise "\", the text of a folder that cannot be read.
 * Returns 1 when folder holds value or its short form, 0 for "\" from a
 * value that did not fit.  An empty value under BackslashAlways gives "\"
 * and 1: that is what an unreadable program-menu folder is.
 */
int MakeFolderText(const char *value, const char *shortForm, int rule, char *folder);

/* Resolve the Windows, System, Programs and Program Files folders (start-up). */
void ResolveKnownFolders(void);

/* The two halves of ResolveKnownFolders, for start-up, which reads the
 * PackagePath between them: the Windows and System folders, then the
 * Programs and Program Files folders from the registry. */
void ResolveWindowsFolders(void);
void ResolveProgramFolders(void);

/* 1 when GetVersionExA reports the NT platform; everything else is 95/98. */
int IsWindowsNT(void);

#endif
