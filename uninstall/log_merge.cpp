/*
 * log_merge.cpp -- carry an earlier log's records into the stored text.
 *
 * The test for "already named" looks back over every record written so
 * far: the log holds at most a few thousand records, and this runs once
 * per installation.
 */
#include "uninstall/log_merge.h"

#include <string.h>

#include "uninstall/log.h"
#include "uninstall/removal_plan.h"

/* The kind of thing a record letter names. */
static char RecordKind(char letter)
{
    switch (letter) {
    case 'F': case 'P': case 'C': case 'S': case 'Q':
        return 'F';
    case 'n':
        return 'N';
    default:
        return letter;
    }
}

static char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* The record at a (a complete record) has a value of length n that equals
 * value without regard to ASCII case. */
static int SameValue(const char *a, const char *value, size_t n)
{
    if (CompleteRecordLength(a) != n + 4)
        return 0;
    for (size_t i = 0; i < n; i++)
        if (LowerAscii(a[2 + i]) != LowerAscii(value[i]))
            return 0;
    return 1;
}

/* 1 when a record from records up to end names what record names. */
static int AlreadyNamed(const char *records, const char *end, const char *record)
{
    size_t n = CompleteRecordLength(record) - 4;
    char kind = RecordKind(record[0]);
    for (const char *at = FindLogRecord(records); at != NULL && at < end;
         at = FindLogRecord(at + CompleteRecordLength(at)))
        if (RecordKind(at[0]) == kind && SameValue(at, record + 2, n))
            return 1;
    return 0;
}

/* Append len bytes at *used; 0 when they and a NUL do not fit. */
static int Put(char *out, size_t outSize, size_t *used, const char *piece, size_t len)
{
    if (*used + len + 1 > outSize)
        return 0;
    memcpy(out + *used, piece, len);
    *used += len;
    out[*used] = 0;
    return 1;
}

/* Where this run's text ends: before a U record that is its last record. */
static size_t TextWithoutLastU(const char *text, size_t logStart)
{
    size_t length = strlen(text);
    const char *last = NULL;
    for (const char *at = FindLogRecord(text + logStart); at != NULL;
         at = FindLogRecord(at + CompleteRecordLength(at)))
        last = at;
    if (last != NULL && last[0] == 'U' && last + CompleteRecordLength(last) == text + length)
        return (size_t)(last - text);
    return length;
}

long MergeEarlierLog(const char *text, size_t logStart, const char *earlierRecords,
                     const char *uValue, char *out, size_t outSize)
{
    size_t used = 0;
    if (outSize == 0)
        return -1;
    out[0] = 0;
    size_t mine = TextWithoutLastU(text, logStart);
    if (logStart > mine)
        logStart = mine;
    if (!Put(out, outSize, &used, text, mine))
        goto full;
    for (const char *at = FindLogRecord(earlierRecords); at != NULL;
         at = FindLogRecord(at + CompleteRecordLength(at))) {
        if (at[0] == 'U' || at[1] != '=' || !RecordValueFits(at, LOG_VALUE_SIZE) ||
            AlreadyNamed(out + logStart, out + used, at))
            continue;
        if (!Put(out, outSize, &used, at, CompleteRecordLength(at)))
            goto full;
    }
    if (!Put(out, outSize, &used, "U=", 2) || !Put(out, outSize, &used, uValue, strlen(uValue)) ||
        !Put(out, outSize, &used, "\r\n", 2))
        goto full;
    return (long)used;
full:
    out[0] = 0;
    return -1;
}

int IsUninstallLogName(const char *path)
{
    const char *slash = strrchr(path, '\\');
    const char *name = slash != NULL ? slash + 1 : path;
    if (SameTextIgnoringCase(name, "Unsu.su"))
        return 1;
    return strlen(name) == 9 && name[4] >= '0' && name[4] <= '9' && name[5] >= '0' && name[5] <= '9' &&
           SameTextIgnoringCase(name + 6, ".su") && LowerAscii(name[0]) == 'u' &&
           LowerAscii(name[1]) == 'n' && LowerAscii(name[2]) == 's' && LowerAscii(name[3]) == 'u';
}
