/*
 * folder_test.h -- the directory page's decision on the folder typed or
 * chosen: which folder is tested, what becomes the target folder, and when
 * a folder that does not exist yet is accepted.
 *
 * Portable: the file system is asked through a FolderProbe, which the
 * Win32 page (wizard/directory_page_w32.cpp) answers by creating a test
 * file, and a test answers from a table.
 */
#ifndef FOLDER_TEST_H
#define FOLDER_TEST_H

#include "package/core_types.h"

#define FOLDER_FIELD_LIMIT 111   /* characters of a folder the test takes; a longer one is refused */
#define TEST_FILE_NAMES    100   /* "UMBA.TST", then "UMBA1.TST" to "UMBA99.TST" */
#define TEST_NAME_SIZE     16    /* a test file name, its backslash and its NUL */

/* What a FolderProbe found. */
#define FolderMissing  0   /* no such folder (nor anything of that name) */
#define FolderWritable 1   /* a test file could be created in it, and was deleted */
#define FolderRefused  2   /* it exists, or cannot be told apart, but takes no file */

/*
 * Try the folder (an absolute path without its trailing backslash; "C:" for
 * a drive's root): FolderWritable, FolderMissing or FolderRefused.
 */
typedef int (*FolderProbe)(void *ctx, const char *folder);

/*
 * The n-th test file name, its backslash first: "\UMBA.TST" for 0,
 * "\UMBA1.TST" ... "\UMBA99.TST" for 1 to 99.  The probe tries them in
 * order and takes the first that does not exist yet, so a file of the
 * user's with such a name is never replaced or deleted.  Returns 0 for n
 * outside 0..99.
 */
int TestFileName(int n, char *out, size_t size);

/*
 * 1 when the folder test takes a text of that length: at most 111
 * characters once one trailing backslash is removed.  The field holds no
 * more (EM_LIMITTEXT); a longer folder from the browse dialog or "/D=" is
 * refused, never cut into the name of another folder.
 */
int FolderFieldTakes(const char *field);

/*
 * Decide the target folder for the field's text.  A text FolderFieldTakes
 * refuses is refused without a probe; one trailing backslash is removed.  A folder that is not
 * an absolute path (a drive's root "C:" or a share "\\server\share" first)
 * is refused without a probe: relative to the current folder, or to the
 * current drive ("\Acme", "C:Acme"), it would make the item paths, the log
 * and the uninstall command name other files once the program runs from
 * elsewhere.  An absolute folder is probed:
 *   - FolderWritable: the target folder is that folder with one trailing
 *     backslash ("C:" gives "C:\").
 *   - FolderMissing: the folder is accepted when every level behind its
 *     root is a valid folder name and its nearest existing parent probes
 *     FolderWritable; the copy sequence creates the missing levels.  A
 *     parent that is missing too is passed over on the way up; the root
 *     missing, or any parent refused, refuses.
 *   - FolderRefused: refused.
 * Returns 1 with target (size bytes) set, 0 when refused (target
 * unchanged).
 */
int DecideTargetFolder(const char *field, FolderProbe probe, void *ctx, char *target, size_t size);

/*
 * The length of folder's root: 2 for "C:" followed by a backslash or the
 * end, the length of "\\server\share" for a share; 0 when folder is not an
 * absolute path.
 */
size_t FolderRootLength(const char *folder);

/*
 * 1 when name (length characters) can name a folder to be created: 1 to
 * 255 characters, no control character and none of < > : " / \ | ? *, not
 * ending in a blank or a period (the system would drop them and make
 * another name), and not a device name (CON, PRN, AUX, NUL, COM1 to COM9,
 * LPT1 to LPT9, in any case, alone or before a period).
 */
int IsValidFolderName(const char *name, size_t length);

#endif
