/*
 * directory_removal.cpp -- remove logged directories innermost first, then
 * report the ones that hold something.
 *
 * The sort is a counting sort by value length (at most 511), stable, over
 * the offsets of the D records: linear in the log, and it needs no memory
 * beyond two fixed tables.
 */
#include "uninstall/directory_removal.h"

#include <string.h>

#include "uninstall/log.h"
#include "uninstall/removal_plan.h"

#define LENGTHS (LOG_VALUE_SIZE)   /* value lengths 0 .. 511 */

static uint32_t SortedOffsets[DIRECTORY_RECORDS_MAX];
static uint32_t LengthStart[LENGTHS];

/* The next complete D record at or after at whose value fits, or NULL. */
static const char *NextDirectoryRecord(const char *at)
{
    for (at = FindLogRecord(at); at != NULL; at = FindLogRecord(at + CompleteRecordLength(at)))
        if (at[0] == 'D' && RecordValueFits(at, LOG_VALUE_SIZE))
            return at;
    return NULL;
}

static size_t ValueLength(const char *record)
{
    return CompleteRecordLength(record) - 4;   /* letter, "=", CR LF */
}

/* Sort the D records' offsets, longest value first; returns the count. */
static size_t SortByLength(const char *records)
{
    size_t count = 0;
    memset(LengthStart, 0, sizeof LengthStart);
    for (const char *at = NextDirectoryRecord(records); at != NULL && count < DIRECTORY_RECORDS_MAX;
         at = NextDirectoryRecord(at + CompleteRecordLength(at))) {
        LengthStart[ValueLength(at)]++;
        count++;
    }
    /* Longest first: each length's slots start after every longer one's. */
    uint32_t next = 0;
    for (size_t length = LENGTHS; length-- > 0;) {
        uint32_t n = LengthStart[length];
        LengthStart[length] = next;
        next += n;
    }
    size_t placed = 0;
    for (const char *at = NextDirectoryRecord(records); at != NULL && placed < count;
         at = NextDirectoryRecord(at + CompleteRecordLength(at)), placed++)
        SortedOffsets[LengthStart[ValueLength(at)]++] = (uint32_t)(at - records);
    return count;
}

void RemoveLoggedDirectories(const char *records, const DirectoryOps *ops)
{
    char letter;
    char folder[LOG_VALUE_SIZE];
    size_t count = SortByLength(records);
    for (size_t i = 0; i < count; i++) {
        NextLogRecord(records + SortedOffsets[i], &letter, folder, sizeof folder);
        if (ops->exists(ops->ctx, folder) && ops->list(ops->ctx, folder) == 1)
            ops->remove(ops->ctx, folder);   /* a folder in use, or of "." entries only, stays */
    }
    for (const char *at = NextDirectoryRecord(records); at != NULL;
         at = NextDirectoryRecord(at + CompleteRecordLength(at))) {
        NextLogRecord(at, &letter, folder, sizeof folder);
        if (!ops->exists(ops->ctx, folder))
            continue;
        switch (ops->list(ops->ctx, folder)) {
        case 1:
            ops->remove(ops->ctx, folder);   /* result not tested */
            break;
        case 2:
            ops->report(ops->ctx, folder);
            break;
        default:
            break;
        }
    }
}
