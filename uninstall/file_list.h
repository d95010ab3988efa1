/*
 * file_list.h -- the FileList the uninstall engine shows in its messages,
 * and the listing rules of a directory's entries.
 *
 * One list serves in turn for the missing files, the files in use and each
 * directory listing: every use empties it first.  Each entry is a path or a
 * name followed by CR LF.  The list holds at most FILE_LIST_SIZE bytes with
 * its NUL; an entry that no longer fits ends the list with "..." CR LF
 * (once), and every later entry is dropped, so a message still tells the
 * user that there was more.
 */
#ifndef FILE_LIST_H
#define FILE_LIST_H

#include "package/core_types.h"

#define FILE_LIST_SIZE      10000  /* the list and its NUL */
#define LISTING_MAX_NAMES   10     /* names a directory listing shows before "..." */

/* The list; written by the engine's passes, shown by its messages. */
extern char FileList[FILE_LIST_SIZE];

/* Empty the list (and allow a new "..." end). */
void ResetFileList(void);

/*
 * Append entry and CR LF.  Returns 1 when it was added, 0 when the list was
 * full: the list then ends with "..." CR LF, written the first time only.
 * Room for that end is always kept, so nothing is written past the list.
 */
int AddToFileList(const char *entry);

/* End the list with "..." CR LF unless it already ends so. */
void EndFileList(void);

/* 1 when the list has been ended with "..." (entries were dropped or a
 * listing had more names). */
int FileListEnded(void);

/*
 * One entry of a directory search, by the listing rules: a name beginning
 * with "." is passed over and not counted; once LISTING_MAX_NAMES names are
 * counted, the next counted name ends the list with "..." instead.  counted
 * is the count so far.  Returns 1 to go on searching, 0 to end the search.
 */
int AddListingEntry(const char *name, int *counted);

/* What a listing reports: 2 when at least one name was counted, else 1
 * (an empty folder; entries beginning with "." do not count). */
int ListingResult(int counted);

#endif
