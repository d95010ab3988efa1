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
 * The record rule: the length of the record whose line starts at at, its
 * CR LF included, or 0 when that line is no complete record.  A complete
 * record is a line as the installer writes it: the letter, one more byte
 * (the "="), the value without CR or LF, then CR and LF.  A line that a
 * damaged log file cut short (the stream ended, or the text ran into the
 * end of the buffer) lacks its CR LF, and its value may be the front of a
 * longer path ("C:\P\keep.txt" of "C:\P\keep.txt.old"): it is no record.
 * So is a line whose first CR is not followed by LF, or one too short to
 * hold a letter and its "=".
 */
size_t CompleteRecordLength(const char *at);

/*
 * The first complete record at or after at, which is the start of a line:
 * every line that is no complete record is passed over.  NULL when the
 * text ends first.
 */
const char *FindLogRecord(const char *at);

/*
 * Walk the records: at is where to look (start at text + LogStart), lines
 * that are no complete record are passed over (FindLogRecord).  Stores the
 * next record's letter and its value (cut to valueSize - 1 characters) and
 * returns the first byte after it, or NULL when no record is left.
 */
const char *NextLogRecord(const char *at, char *letter, char *value, size_t valueSize);

#endif
