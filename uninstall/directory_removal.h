/*
 * directory_removal.h -- the order in which the uninstall engine removes
 * the directories of D records, over any file system: the caller passes
 * the calls.
 *
 * Nested empty folders go innermost first, in one pass: the D records are
 * taken longest value first (a folder's path is always longer than its
 * parent's, whatever order the log holds them in), so each folder is
 * looked at once, after every logged folder inside it.  A chain of n
 * levels costs what n folders side by side cost.  A second pass in log
 * order then reports each logged folder that is still there and holds
 * something, so the reports come in log order, as the log names them.
 */
#ifndef DIRECTORY_REMOVAL_H
#define DIRECTORY_REMOVAL_H

#include "package/core_types.h"

/* The calls the removal makes; ctx is the caller's. */
struct DirectoryOps {
    void *ctx;
    int (*exists)(void *ctx, const char *folder);   /* 1 when a file or folder of that path exists */
    int (*list)(void *ctx, const char *folder);     /* 0 no such folder, 1 empty, 2 holds entries (listed for report) */
    int (*remove)(void *ctx, const char *folder);   /* 1 when the empty folder was removed */
    void (*report)(void *ctx, const char *folder);  /* the folder holds what list listed last */
};

/* D records that are sorted by length; further ones are still handled by
 * the second pass, in log order.  A record is at least 4 bytes. */
#define DIRECTORY_RECORDS_MAX (SCRIPT_BUFFER_SIZE / 4)

/*
 * Remove the directories of the D records among the records from
 * `records` (the first byte after the "MS" line; lines that are no
 * complete record, and values longer than 511 characters, are passed
 * over).  Pass 1, longest value first: a folder that exists and lists
 * empty is removed.  Pass 2, log order: a folder that still exists is
 * removed when it lists empty (its removal failed before, or it emptied
 * since) and reported when it holds entries.
 */
void RemoveLoggedDirectories(const char *records, const DirectoryOps *ops);

#endif
