/*
 * log.cpp -- append, find and walk the installation log.
 *
 * The log lives in the SetupScript right behind the script text, so a
 * stored log file carries the product's texts with it.  Records are only
 * ever appended; the one change made to an existing record is the
 * uninstaller's rewrite of a letter in place.
 */
#include "uninstall/log.h"

#include <string.h>

#include "package/script.h"

size_t LogStart;

/* Append len bytes of piece at the end of the text, or nothing at all. */
static int AppendWhole(const char *piece, size_t len)
{
    size_t used = strnlen(SetupScript, SCRIPT_BUFFER_SIZE);
    if (used + len + 1 > SCRIPT_BUFFER_SIZE)
        return 0;
    memcpy(SetupScript + used, piece, len);
    SetupScript[used + len] = 0;
    return 1;
}

int AppendLogMarker(void)
{
    LogStart = 0;
    if (!AppendWhole("\r\nMS\r\n", 6))
        return 0;
    LogStart = strlen(SetupScript);
    return 1;
}

int AppendLogRecord(char letter, const char *value)
{
    char record[LOG_VALUE_SIZE + 4];
    size_t len = strlen(value);
    if (len >= LOG_VALUE_SIZE)
        return 0;   /* a reader could not hold it whole */
    record[0] = letter;
    record[1] = '=';
    memcpy(record + 2, value, len);
    record[len + 2] = '\r';
    record[len + 3] = '\n';
    return AppendWhole(record, len + 4);
}

size_t LogRoomLeft(void)
{
    size_t used = strnlen(SetupScript, SCRIPT_BUFFER_SIZE);
    return used + 1 >= SCRIPT_BUFFER_SIZE ? 0 : SCRIPT_BUFFER_SIZE - 1 - used;
}

long FindLogStart(const char *text)
{
    const char *line = text;
    for (;;) {
        if (strncmp(line, "MS\r\n", 4) == 0)
            return (long)(line + 4 - text);
        const char *lf = strchr(line, '\n');
        if (lf == NULL)
            return -1;
        line = lf + 1;
    }
}

size_t CompleteRecordLength(const char *at)
{
    size_t n = strcspn(at, "\r\n");   /* up to the first CR, LF or the NUL */
    if (n < 2 || at[n] != '\r' || at[n + 1] != '\n')
        return 0;
    return n + 2;
}

const char *FindLogRecord(const char *at)
{
    while (at != NULL && *at != 0) {
        if (CompleteRecordLength(at) > 0)
            return at;
        const char *lf = strchr(at, '\n');
        at = lf != NULL ? lf + 1 : NULL;
    }
    return NULL;
}

const char *NextLogRecord(const char *at, char *letter, char *value, size_t valueSize)
{
    const char *record = FindLogRecord(at);
    if (record == NULL)
        return NULL;
    size_t length = CompleteRecordLength(record);
    *letter = record[0];
    if (valueSize > 0) {
        size_t n = length - 4;   /* the value: behind letter and "=", before CR LF */
        size_t keep = n < valueSize - 1 ? n : valueSize - 1;
        memcpy(value, record + 2, keep);
        value[keep] = 0;
    }
    return record + length;
}
