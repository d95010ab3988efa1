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
