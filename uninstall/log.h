/*
 * log.h -- the installation log: records behind the "MS" line of the
 * SetupScript.
 *
 * A LogRecord is one line: its RecordLetter, "=", the value (a path or a
 * registry or service name, at most 511 characters, no CR or LF), CR LF.
 * The letters: D directory, F file, C version-compared system file, S and Q
 * system files of one platform, P shortcut, R X Y registry keys, N n driver
 * service, V static VxD, U the uninstaller's registration (always last).
 */
#ifndef LOG_H
#define LOG_H

#include "package/core_types.h"

#define LOG_VALUE_SIZE 512   /* a record's value and its NUL, as readers copy it */

/* Offset in the SetupScript of the first byte after the "MS" line. */
extern size_t LogStart;

/*
 * Append CR LF "MS" CR LF at the end of the text in the SetupScript and set
 * LogStart behind it.  Returns 1, or 0 when the six bytes and the NUL do not
 * fit; the buffer is then unchanged and LogStart 0.
 */
int AppendLogMarker(void);

/*
 * Append the record letter "=" value CR LF at the end of the text.  Returns
 * 1, or 0 when the record and the NUL would not fit in the buffer: nothing
 * is written then, so the log never holds a partial record.
 */
int AppendLogRecord(char letter, const char *value);

/* Room left for records: the bytes that may still be appended before the
 * NUL would no longer fit. */
size_t LogRoomLeft(void);

/*
 * The offset of the byte after the first line of text that is exactly
 * "MS" CR LF, or -1 when there is none (the text holds no log).
 */
long FindLogStart(const char *text);

/*
 * Walk the records: at is a record's first byte (start at text + LogStart).
 * Stores its letter and its value (cut to valueSize - 1 characters) and
 * returns the first byte of the next record, or NULL when at is the end.
 */
const char *NextLogRecord(const char *at, char *letter, char *value, size_t valueSize);

#endif
